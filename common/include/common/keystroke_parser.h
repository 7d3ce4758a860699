#pragma once
// The keystroke language, parsed into actions before anything is sent: one
// unit at a time (a character, a braced key, a modifier with the unit after
// it, a group in parentheses). Pure: no clock, no display.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KeyAction {
    enum class Kind : std::uint8_t {
        ModifierDown,  // code: the virtual key of Shift, Control or Alt
        ModifierUp,
        Key,         // code: virtual key, pressed and released `number` times
        Character,   // character, typed `number` times
        Pause,       // number: milliseconds
        Value,       // code: kKeyDate..kKeySecond; number: the offset when hasNumber
        Activate,    // text: the exact title of the window to bring forward
        FormatDate,  // text: a strftime format for the local time
    };
    Kind kind = Kind::Key;
    std::uint8_t code = 0;
    char32_t character = 0;
    std::int32_t number = 0;
    bool hasNumber = false;
    std::string text;

    bool operator==(const KeyAction&) const = default;
};

// What a unit returns.
inline constexpr int kUnitSent = 1;
inline constexpr int kUnitEndOfText = 0;
inline constexpr int kUnitMissingBrace = -16;

// Parses the unit at `pos`, appends its actions and moves `pos` past it.
// Returns kUnitSent, kUnitEndOfText at the end of the text, or
// kUnitMissingBrace (and `pos` at the end) for a brace that is never closed.
// Nesting of modifiers and groups is kept on the heap, so no text exhausts
// the stack.
int ParseKeystrokeUnit(std::string_view text, std::size_t& pos, std::vector<KeyAction>& out);

struct KeystrokeUnit {
    std::vector<KeyAction> actions;
    int result = kUnitEndOfText;
};

// Every unit of the text up to and including the first that does not return
// kUnitSent.
std::vector<KeystrokeUnit> ParseKeystrokes(std::string_view text);
