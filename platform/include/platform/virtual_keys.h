#pragma once
// Windows virtual-key codes: the suite's stored key language (keystroke
// texts, the special-key table, hot keys of schedules) names keys by them.
// The one definition of each code; the X11 backend maps them to keysyms
// (platform/src/x11/x11_virtual_keys.cpp) and the common library's
// special-key table names them.
#include <cstdint>

namespace platform::vk {

inline constexpr std::uint8_t kCancel = 3;  // Break
inline constexpr std::uint8_t kBack = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kClear = 12;
inline constexpr std::uint8_t kReturn = 13;
inline constexpr std::uint8_t kShift = 16;
inline constexpr std::uint8_t kControl = 17;
inline constexpr std::uint8_t kMenu = 18;  // Alt
inline constexpr std::uint8_t kPause = 19;
inline constexpr std::uint8_t kCapital = 20;  // Caps Lock
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kSpace = 32;
inline constexpr std::uint8_t kPrior = 33;  // Page Up
inline constexpr std::uint8_t kNext = 34;   // Page Down
inline constexpr std::uint8_t kEnd = 35;
inline constexpr std::uint8_t kHome = 36;
inline constexpr std::uint8_t kLeft = 37;
inline constexpr std::uint8_t kUp = 38;
inline constexpr std::uint8_t kRight = 39;
inline constexpr std::uint8_t kDown = 40;
inline constexpr std::uint8_t kSelect = 41;
inline constexpr std::uint8_t kPrint = 42;
inline constexpr std::uint8_t kExecute = 43;
inline constexpr std::uint8_t kSnapshot = 44;  // Print Screen
inline constexpr std::uint8_t kInsert = 45;
inline constexpr std::uint8_t kDelete = 46;
inline constexpr std::uint8_t kHelp = 47;
inline constexpr std::uint8_t kDigit0 = '0';   // '0'..'9'
inline constexpr std::uint8_t kLetterA = 'A';  // 'A'..'Z'
inline constexpr std::uint8_t kLeftWindows = 91;
inline constexpr std::uint8_t kRightWindows = 92;
inline constexpr std::uint8_t kApps = 93;
inline constexpr std::uint8_t kNumpad0 = 96;  // ..kNumpad0 + 9
inline constexpr std::uint8_t kMultiply = 106;
inline constexpr std::uint8_t kAdd = 107;
inline constexpr std::uint8_t kSeparator = 108;
inline constexpr std::uint8_t kSubtract = 109;
inline constexpr std::uint8_t kDecimal = 110;
inline constexpr std::uint8_t kDivide = 111;
inline constexpr std::uint8_t kF1 = 112;  // ..kF1 + 23 (F24)
inline constexpr std::uint8_t kNumLock = 144;
inline constexpr std::uint8_t kScroll = 145;  // Scroll Lock
inline constexpr std::uint8_t kLeftShift = 160;
inline constexpr std::uint8_t kRightShift = 161;
inline constexpr std::uint8_t kLeftControl = 162;
inline constexpr std::uint8_t kRightControl = 163;
inline constexpr std::uint8_t kLeftMenu = 164;
inline constexpr std::uint8_t kRightMenu = 165;
inline constexpr std::uint8_t kOem1 = 186;  // ;:
inline constexpr std::uint8_t kOemPlus = 187;
inline constexpr std::uint8_t kOemComma = 188;
inline constexpr std::uint8_t kOemMinus = 189;
inline constexpr std::uint8_t kOemPeriod = 190;
inline constexpr std::uint8_t kOem2 = 191;  // /?
inline constexpr std::uint8_t kOem3 = 192;  // `~
inline constexpr std::uint8_t kOem4 = 219;  // [{
inline constexpr std::uint8_t kOem5 = 220;  // \|
inline constexpr std::uint8_t kOem6 = 221;  // ]}
inline constexpr std::uint8_t kOem7 = 222;  // '"

inline constexpr int kDigitCount = 10;
inline constexpr int kLetterCount = 26;
inline constexpr int kFunctionKeyCount = 24;

// Keypad keys whose symbol depends on the Num Lock state.
constexpr bool IsNumLockDependent(std::uint8_t code) {
    return (code >= kNumpad0 && code < kNumpad0 + kDigitCount) || code == kDecimal;
}

constexpr bool IsShift(std::uint8_t code) {
    return code == kShift || code == kLeftShift || code == kRightShift;
}

}  // namespace platform::vk
