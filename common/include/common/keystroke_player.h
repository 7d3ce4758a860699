#pragma once
// Plays parsed keystroke actions through a keyboard. The clock, the waiting
// and window activation are given from outside so that tests can fix them.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "common/keystroke_parser.h"
#include "platform/keyboard.h"

struct KeystrokeHooks {
    std::function<std::tm()> localTime;                      // now, local time
    std::function<void(unsigned int ms)> pause;              // waits
    std::function<void(const std::string& title)> activate;  // brings a window forward
};

// The real clock, Pause and activation by exact title.
KeystrokeHooks SystemKeystrokeHooks();

class KeystrokePlayer {
  public:
    KeystrokePlayer(platform::Keyboard& keyboard, unsigned int keyDelay, KeystrokeHooks hooks)
        : m_keyboard(keyboard), m_keyDelay(keyDelay), m_hooks(std::move(hooks)) {}

    void Play(const std::vector<KeyAction>& actions);

  private:
    void TypeText(const std::string& text);

    platform::Keyboard& m_keyboard;
    unsigned int m_keyDelay;
    KeystrokeHooks m_hooks;
};

// The text a date, time or date-part action types at the moment `now`.
std::string ValueText(const KeyAction& action, const std::tm& now);
// strftime of `format` at `now`; empty when the result does not fit in a
// generous buffer.
std::string FormatDateText(const std::string& format, const std::tm& now);
