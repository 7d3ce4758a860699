/*
 * Holds the fixed table of named keys that braced send-keys names resolve to, and the lookups into
 * it. Each row pairs a keyword with either a virtual-key code or one of the kKey pseudo-codes that
 * ParseNamedKey treats as delay, date, time or window commands. Each row also carries two further
 * strings that this file never reads. FindSpecialKey serves the parser, and the size and element
 * accessors let callers list the rows in table order.
 */
#include "common/special_keys.h"

#include <array>

#include "common/text_case.h"
#include "platform/virtual_keys.h"

namespace {

namespace vk = platform::vk;

// F(1) is kF1 and F(24) is kF1 + 23, so the function keys need consecutive codes.
constexpr std::uint8_t F(int n) {
    return static_cast<std::uint8_t>(vk::kF1 + n - 1);
}
// Numpad(0) is kNumpad0 and Numpad(9) is kNumpad0 + 9, which again needs consecutive codes.
constexpr std::uint8_t Numpad(int n) {
    return static_cast<std::uint8_t>(vk::kNumpad0 + n);
}

// The declared size of 76 must match the number of rows, since fewer initialisers would leave
// zero-filled rows at the end. Rows are searched in order, so a keyword repeated further down
// would never be found.
constexpr std::array<SENDKEYINFO, 76> kSpecialKeys = {{
    {"Backspace", "{bksp}", "bksp", vk::kBack},
    {"Break", "{break}", "break", vk::kCancel},
    {"Caps Lock", "{capslock}", "capslock", vk::kCapital},
    {"Clear", "{clear}", "clear", vk::kClear},
    {"Delete", "{delete}", "delete", vk::kDelete},
    {"Down", "{down}", "down", vk::kDown},
    {"End", "{end}", "end", vk::kEnd},
    {"Enter", "~", "enter", vk::kReturn},
    {"Escape", "{esc}", "esc", vk::kEscape},
    {"Help", "{help}", "help", vk::kHelp},
    {"Home", "{home}", "home", vk::kHome},
    {"Insert", "{insert}", "insert", vk::kInsert},
    {"Left", "{left}", "left", vk::kLeft},
    {"Num Lock", "{numlock}", "numlock", vk::kNumLock},
    {"Page Down", "{pgdn}", "pgdn", vk::kNext},
    {"Page Up", "{pgup}", "pgup", vk::kPrior},
    {"Print Screen", "{prtsc}", "prtsc", vk::kSnapshot},
    {"Pause", "{pause}", "pause", vk::kPause},
    {"Right", "{right}", "right", vk::kRight},
    {"Tab", "{tab}", "tab", vk::kTab},
    {"Up", "{up}", "up", vk::kUp},
    {"Scroll", "{scroll}", "scroll", vk::kScroll},
    {"F1", "{f1}", "F1", F(1)},
    {"F2", "{f2}", "F2", F(2)},
    {"F3", "{f3}", "F3", F(3)},
    {"F4", "{f4}", "F4", F(4)},
    {"F5", "{f5}", "F5", F(5)},
    {"F6", "{f6}", "F6", F(6)},
    {"F7", "{f7}", "F7", F(7)},
    {"F8", "{f8}", "F8", F(8)},
    {"F9", "{f9}", "F9", F(9)},
    {"F10", "{f10}", "F10", F(10)},
    {"F11", "{f11}", "F11", F(11)},
    {"F12", "{f12}", "F12", F(12)},
    {"F13", "{f13}", "F13", F(13)},
    {"F14", "{f14}", "F14", F(14)},
    {"F15", "{f15}", "F15", F(15)},
    {"F16", "{f16}", "F16", F(16)},
    {"F17", "{f17}", "F17", F(17)},
    {"F18", "{f18}", "F18", F(18)},
    {"F19", "{f19}", "F19", F(19)},
    {"F20", "{f20}", "F20", F(20)},
    {"F21", "{f21}", "F21", F(21)},
    {"F22", "{f22}", "F22", F(22)},
    {"F23", "{f23}", "F23", F(23)},
    {"F24", "{f24}", "F24", F(24)},
    {"Delay", "{delay 500}", "delay", kKeyDelay},
    {"Date", "{date}", "date", kKeyDate},
    {"Time", "{time}", "time", kKeyTime},
    {"Day", "{day}", "day", kKeyDay},
    {"Month", "{month}", "month", kKeyMonth},
    {"Year", "{year}", "year", kKeyYear},
    {"Hour", "{hour}", "hour", kKeyHour},
    {"Minute", "{minute}", "minute", kKeyMinute},
    {"Second", "{second}", "second", kKeySecond},
    {"Activate Window", "{activate \"window title\"}", "activate", kKeyActivate},
    {"Num 0", "{numpad0}", "numpad0", Numpad(0)},
    {"Num 1", "{numpad1}", "numpad1", Numpad(1)},
    {"Num 2", "{numpad2}", "numpad2", Numpad(2)},
    {"Num 3", "{numpad3}", "numpad3", Numpad(3)},
    {"Num 4", "{numpad4}", "numpad4", Numpad(4)},
    {"Num 5", "{numpad5}", "numpad5", Numpad(5)},
    {"Num 6", "{numpad6}", "numpad6", Numpad(6)},
    {"Num 7", "{numpad7}", "numpad7", Numpad(7)},
    {"Num 8", "{numpad8}", "numpad8", Numpad(8)},
    {"Num 9", "{numpad9}", "numpad9", Numpad(9)},
    {"Multiply *", "{multiply}", "multiply", vk::kMultiply},
    {"Add +", "{add}", "add", vk::kAdd},
    {"Separator", "{separator}", "separator", vk::kSeparator},
    {"Subtract -", "{subtract}", "subtract", vk::kSubtract},
    {"Decimal .", "{decimal}", "decimal", vk::kDecimal},
    {"Divide /", "{divide}", "divide", vk::kDivide},
    {"Custom Date", "{fdate \"%m/%d/%y\"}", "fdate", kKeyFormatDate},
    {"Left Windows", "{lwin}", "lwin", vk::kLeftWindows},
    {"Right Windows", "{rwin}", "rwin", vk::kRightWindows},
    {"Apps", "{apps}", "apps", vk::kApps},
}};

}  // namespace

int GetSpecialSendKeysArraySize() {
    return static_cast<int>(kSpecialKeys.size());
}

// Copies one row out by value. Returns false, leaving out untouched, when out is null or the index
// is past the end.
bool GetSpecialSendKeysArrayElement(unsigned int index, SENDKEYINFO* out) {
    if (out == nullptr || index >= kSpecialKeys.size()) return false;
    *out = kSpecialKeys[index];
    return true;
}

// Scans the rows in order, comparing the name with each pszKeyword through EqualsNoCase, and the
// first match wins. A nullptr result marks an unknown name, which the parser then types as its
// first character.
const SENDKEYINFO* FindSpecialKey(std::string_view name) {
    for (const SENDKEYINFO& key : kSpecialKeys)
        if (EqualsNoCase(name, key.pszKeyword)) return &key;
    return nullptr;
}
