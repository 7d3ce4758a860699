#pragma once
// Hot keys as people write them: "ctrl+alt+F5", "shift+#186" for a key
// without a name. The key is a Windows virtual-key code, the modifiers the
// task's bits (shift 1, ctrl 2, alt 4, ext 8).
#include <cstdint>
#include <string>
#include <string_view>

namespace schedule_text {

// False when the modifiers hold bits without a name.
bool FormatHotKey(std::uint16_t code, std::uint16_t modifiers, std::string& text);
bool ParseHotKey(std::string_view text, std::uint16_t& code, std::uint16_t& modifiers,
                 std::string& error);

}  // namespace schedule_text
