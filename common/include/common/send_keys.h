#pragma once
// Typing keystroke texts into the foreground window:
//   + ^ %      Shift, Control, Alt held for the next unit
//   ( ... )    a group: the units up to the next ")"
//   ~          Enter
//   {x}        the character x itself ("{+}", "{{}", "{}}")
//   {name n}   a special key (special_keys.h) pressed n times, or a date,
//              time, pause, window activation; an unknown name types its
//              first character
// Anything else is typed as the character it is.
#include "common/special_keys.h"

// Types the text; the result of the last unit: 1, 0 when the text ran out,
// -16 for a brace never closed (which ends the text). Caps Lock is off while
// the text is typed and restored afterwards. Without a display nothing is
// typed (the error log says so once) and the result is the same.
int SendKeys(const char* keys);

// Sends the unit at *cursor and moves the cursor past it; the unit's result.
int StuffOneKey(char** cursor);

// A non-zero `ms` becomes the pause between keystrokes; 0 goes back to the
// setting "KeyDelay" (section "System", default 1). True when the delay had
// been set up before this call (by an earlier call or by SendKeys).
bool SetSendKeysDelay(unsigned int ms);

// Waits `ms` milliseconds; 0 returns at once.
void Pause(unsigned int ms);

// Switches Caps Lock, Num Lock or Scroll Lock (by virtual key) on or off,
// pressing the key only when its state differs.
void SetLockKey(int virtualKey, bool on);
bool GetCapsLock();
void SetCapsLock(int on);
