/*
 * Converts a virtual-key code plus modifier bits to text such as "ctrl+alt+F5", and back again.
 * Both directions share the same name tables. KeyName and KeyCode try, in order, the named keys,
 * then letters and digits, then F1 to F24, then "#" followed by the decimal code. Modifiers are
 * written in table order and joined with "+". When parsing, each "+"-separated part before the
 * last is taken as a modifier and the rest as the key.
 */
#include "hot_key_text.h"

#include <charconv>
#include <cstdio>

namespace schedule_text {
namespace {

struct Name {
    std::uint16_t value;
    std::string_view name;
};

// Each modifier is a single bit, and kKnownModifiers is the union of all four.
constexpr Name kModifiers[] = {{1, "shift"}, {2, "ctrl"}, {4, "alt"}, {8, "ext"}};
constexpr std::uint16_t kKnownModifiers = 0xF;
constexpr Name kKeys[] = {
    {0x08, "backspace"}, {0x09, "tab"},      {0x0D, "enter"}, {0x1B, "esc"},    {0x20, "space"},
    {0x21, "pageup"},    {0x22, "pagedown"}, {0x23, "end"},   {0x24, "home"},   {0x25, "left"},
    {0x26, "up"},        {0x27, "right"},    {0x28, "down"},  {0x2D, "insert"}, {0x2E, "delete"}};
constexpr std::uint16_t kFirstFunctionKey = 0x70;  // F1
// F1 to F24 are the codes from kFirstFunctionKey up to kFirstFunctionKey + 23.
constexpr int kFunctionKeys = 24;
constexpr char kCodeMark = '#';

std::string KeyName(std::uint16_t code) {
    for (const Name& key : kKeys)
        if (key.value == code) return std::string(key.name);
    // Letter and digit keys use their upper-case character code as the key code, so code 'Q' is
    // named "Q".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    if (code >= kFirstFunctionKey && code < kFirstFunctionKey + kFunctionKeys)
        return "F" + std::to_string(code - kFirstFunctionKey + 1);
    // Any other code is written as "#" plus its decimal value, such as "#186", so it can be read
    // back.
    return kCodeMark + std::to_string(code);
}

bool KeyCode(std::string_view name, std::uint16_t& code) {
    for (const Name& key : kKeys)
        if (key.name == name) {
            code = key.value;
            return true;
        }
    if (name.size() == 1 &&
        ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'A' && name[0] <= 'Z'))) {
        code = static_cast<std::uint16_t>(name[0]);
        return true;
    }
    // A lower-case letter is taken as its upper-case key, so "a" and "A" give the same code.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        code = static_cast<std::uint16_t>(name[0] - 'a' + 'A');
        return true;
    }
    int number = 0;
    // A lone "F" has already been read as the letter key above, so the function form needs at
    // least one character after the F.
    const bool function = name.size() > 1 && (name[0] == 'F' || name[0] == 'f');
    if (!function && (name.empty() || name[0] != kCodeMark)) return false;
    const auto [end, errorCode] =
        std::from_chars(name.data() + 1, name.data() + name.size(), number);
    // Everything after the first character must be a number, so "F5x" and "Fred" fail here. "F5"
    // becomes kFirstFunctionKey + 4.
    if (errorCode != std::errc() || end != name.data() + name.size()) return false;
    if (function && (number < 1 || number > kFunctionKeys)) return false;
    // from_chars accepts a minus sign for int, hence the lower bound: "#-1" is refused.
    if (!function && (number < 0 || number > UINT16_MAX)) return false;
    code = static_cast<std::uint16_t>(function ? kFirstFunctionKey + number - 1 : number);
    return true;
}

}  // namespace

bool FormatHotKey(std::uint16_t code, std::uint16_t modifiers, std::string& text) {
    // Unknown bits are refused before the text is touched, so on false the caller's text is
    // unchanged.
    if ((modifiers & ~kKnownModifiers) != 0) return false;
    text.clear();
    // Modifiers come out in table order whatever the bit order, so the value 6 always gives
    // "ctrl+alt+".
    for (const Name& modifier : kModifiers)
        if ((modifiers & modifier.value) != 0) text += std::string(modifier.name) + "+";
    text += KeyName(code);
    return true;
}

bool ParseHotKey(std::string_view text, std::uint16_t& code, std::uint16_t& modifiers,
                 std::string& error) {
    modifiers = 0;
    std::string_view rest = text;
    for (std::size_t plus = rest.find('+');
         plus != std::string_view::npos && plus + 1 < rest.size(); plus = rest.find('+')) {
        const std::string_view part = rest.substr(0, plus);
        bool known = false;
        for (const Name& modifier : kModifiers)
            if (part == modifier.name) {
                // A repeated modifier is simply ORed in again, so "ctrl+ctrl+a" equals "ctrl+a".
                // Names match exactly, so "Ctrl" is an unknown modifier.
                modifiers = static_cast<std::uint16_t>(modifiers | modifier.value);
                known = true;
            }
        if (!known) {
            error = "unknown modifier \"" + std::string(part) + "\" in hot key \"" +
                    std::string(text) + "\": use shift, ctrl, alt, ext";
            return false;
        }
        rest.remove_prefix(plus + 1);
    }
    if (!KeyCode(rest, code)) {
        error = "unknown key \"" + std::string(rest) + "\" in hot key \"" + std::string(text) +
                "\": use a letter, a digit, F1 to F24, a key name like enter or #code";
        return false;
    }
    return true;
}

}  // namespace schedule_text
