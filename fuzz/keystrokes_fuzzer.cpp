// Keystroke texts come from macros, schedule files and key files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/keystroke_parser.h"
#include "common/keystroke_player.h"
#include "common/special_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // SendKeys takes a C string
    // A fixed clock, zero in every unset field, so that Value and FormatDate texts depend only on
    // the input.
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 6;
    now.tm_mday = 4;
    now.tm_hour = 13;
    const auto units = ParseKeystrokes(text);
    // Any text, even an empty one, must give at least one unit, and the last unit must not end
    // with kUnitSent.
    if (units.empty() || units.back().result == kUnitSent) std::abort();
    // Presses minus releases; the check after each unit keeps it at zero whenever a unit begins.
    int modifiers = 0;
    for (const KeystrokeUnit& unit : units) {
        for (const KeyAction& action : unit.actions) {
            switch (action.kind) {
                case KeyAction::Kind::ModifierDown:
                    ++modifiers;
                    break;
                case KeyAction::Kind::ModifierUp:
                    --modifiers;
                    break;
                case KeyAction::Kind::Value:
                    (void)ValueText(action, now);
                    break;
                case KeyAction::Kind::FormatDate:
                    // A formatted date may not grow past 64 KiB (65536 bytes), whatever format
                    // text the input holds.
                    if (FormatDateText(action.text, now).size() > 64 * 1024) std::abort();
                    break;
                default:
                    break;
            }
        }
        // Every unit releases what it pressed.
        if (modifiers != 0) std::abort();
    }
    return 0;
}
