#include "common/special_keys.h"

#include <array>

#include "common/text_case.h"

namespace {

constexpr std::array<SENDKEYINFO, 76> kSpecialKeys = {{
    {"Backspace", "{bksp}", "bksp", 8},
    {"Break", "{break}", "break", 3},
    {"Caps Lock", "{capslock}", "capslock", 20},
    {"Clear", "{clear}", "clear", 12},
    {"Delete", "{delete}", "delete", 46},
    {"Down", "{down}", "down", 40},
    {"End", "{end}", "end", 35},
    {"Enter", "~", "enter", 13},
    {"Escape", "{esc}", "esc", 27},
    {"Help", "{help}", "help", 47},
    {"Home", "{home}", "home", 36},
    {"Insert", "{insert}", "insert", 45},
    {"Left", "{left}", "left", 37},
    {"Num Lock", "{numlock}", "numlock", 144},
    {"Page Down", "{pgdn}", "pgdn", 34},
    {"Page Up", "{pgup}", "pgup", 33},
    {"Print Screen", "{prtsc}", "prtsc", 44},
    {"Pause", "{pause}", "pause", 19},
    {"Right", "{right}", "right", 39},
    {"Tab", "{tab}", "tab", 9},
    {"Up", "{up}", "up", 38},
    {"Scroll", "{scroll}", "scroll", 145},
    {"F1", "{f1}", "F1", 112},
    {"F2", "{f2}", "F2", 113},
    {"F3", "{f3}", "F3", 114},
    {"F4", "{f4}", "F4", 115},
    {"F5", "{f5}", "F5", 116},
    {"F6", "{f6}", "F6", 117},
    {"F7", "{f7}", "F7", 118},
    {"F8", "{f8}", "F8", 119},
    {"F9", "{f9}", "F9", 120},
    {"F10", "{f10}", "F10", 121},
    {"F11", "{f11}", "F11", 122},
    {"F12", "{f12}", "F12", 123},
    {"F13", "{f13}", "F13", 124},
    {"F14", "{f14}", "F14", 125},
    {"F15", "{f15}", "F15", 126},
    {"F16", "{f16}", "F16", 127},
    {"F17", "{f17}", "F17", 128},
    {"F18", "{f18}", "F18", 129},
    {"F19", "{f19}", "F19", 130},
    {"F20", "{f20}", "F20", 131},
    {"F21", "{f21}", "F21", 132},
    {"F22", "{f22}", "F22", 133},
    {"F23", "{f23}", "F23", 134},
    {"F24", "{f24}", "F24", 135},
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
    {"Num 0", "{numpad0}", "numpad0", 96},
    {"Num 1", "{numpad1}", "numpad1", 97},
    {"Num 2", "{numpad2}", "numpad2", 98},
    {"Num 3", "{numpad3}", "numpad3", 99},
    {"Num 4", "{numpad4}", "numpad4", 100},
    {"Num 5", "{numpad5}", "numpad5", 101},
    {"Num 6", "{numpad6}", "numpad6", 102},
    {"Num 7", "{numpad7}", "numpad7", 103},
    {"Num 8", "{numpad8}", "numpad8", 104},
    {"Num 9", "{numpad9}", "numpad9", 105},
    {"Multiply *", "{multiply}", "multiply", 106},
    {"Add +", "{add}", "add", 107},
    {"Separator", "{separator}", "separator", 108},
    {"Subtract -", "{subtract}", "subtract", 109},
    {"Decimal .", "{decimal}", "decimal", 110},
    {"Divide /", "{divide}", "divide", 111},
    {"Custom Date", "{fdate \"%m/%d/%y\"}", "fdate", kKeyFormatDate},
    {"Left Windows", "{lwin}", "lwin", 91},
    {"Right Windows", "{rwin}", "rwin", 92},
    {"Apps", "{apps}", "apps", 93},
}};

}  // namespace

int GetSpecialSendKeysArraySize() { return static_cast<int>(kSpecialKeys.size()); }

bool GetSpecialSendKeysArrayElement(unsigned int index, SENDKEYINFO* out) {
    if (out == nullptr || index >= kSpecialKeys.size()) return false;
    *out = kSpecialKeys[index];
    return true;
}

const SENDKEYINFO* FindSpecialKey(std::string_view name) {
    for (const SENDKEYINFO& key : kSpecialKeys)
        if (EqualsNoCase(name, key.pszKeyword)) return &key;
    return nullptr;
}
