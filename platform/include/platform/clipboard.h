#pragma once
// The desktop clipboard's text. On X11: the CLIPBOARD selection (UTF8_STRING,
// else STRING, large texts in INCR pieces). A text that is set outlives the
// program that set it: a small holder process (veskclip) owns the selection
// until another program takes it.
#include <chrono>
#include <functional>
#include <string>

namespace platform {

// The longest the owner of the clipboard may take to answer one step of a
// request (the whole text, or one piece of a large one).
inline constexpr std::chrono::milliseconds kClipboardAnswerLimit{2000};

// The largest text the clipboard reads or holds.
inline constexpr std::size_t kMaxClipboardBytes = std::size_t{64} << 20;

struct ClipboardText {
    bool ok = false;     // false: the clipboard could not be read (see reason)
    std::string text;    // UTF-8; empty when the clipboard holds no text
    std::string reason;  // why it could not be read
};

// Reads the clipboard's text, waiting for its owner at most `limit` per step
// (and never past a stop request).
ClipboardText ReadClipboardText(std::chrono::milliseconds limit = kClipboardAnswerLimit);

// Hands the text to a new holder process and returns once it owns the
// clipboard; false (and the reason) when it could not take it.
bool WriteClipboardText(const std::string& text, std::string& reason);

// The holder's side: takes the clipboard for the text, calls `owned` once it
// has it, and answers requests until another program takes the clipboard,
// the display goes or a stop is requested. False (and the reason) when the
// clipboard could not be taken.
bool HoldClipboardText(const std::string& text, const std::function<void()>& owned,
                       std::string& reason);

}  // namespace platform
