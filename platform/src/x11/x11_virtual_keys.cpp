#include "x11_virtual_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>

#include "platform/virtual_keys.h"

namespace platform::x11 {
namespace {

struct VirtualKeyEntry {
    std::uint8_t virtualKey;
    xcb_keysym_t keysym;
};

constexpr VirtualKeyEntry kTable[] = {
    {vk::kCancel, XKB_KEY_Break},
    {vk::kBack, XKB_KEY_BackSpace},
    {vk::kTab, XKB_KEY_Tab},
    {vk::kClear, XKB_KEY_Clear},
    {vk::kReturn, XKB_KEY_Return},
    {vk::kShift, XKB_KEY_Shift_L},
    {vk::kControl, XKB_KEY_Control_L},
    {vk::kMenu, XKB_KEY_Alt_L},
    {vk::kPause, XKB_KEY_Pause},
    {vk::kCapital, XKB_KEY_Caps_Lock},
    {vk::kEscape, XKB_KEY_Escape},
    {vk::kSpace, XKB_KEY_space},
    {vk::kPrior, XKB_KEY_Prior},
    {vk::kNext, XKB_KEY_Next},
    {vk::kEnd, XKB_KEY_End},
    {vk::kHome, XKB_KEY_Home},
    {vk::kLeft, XKB_KEY_Left},
    {vk::kUp, XKB_KEY_Up},
    {vk::kRight, XKB_KEY_Right},
    {vk::kDown, XKB_KEY_Down},
    {vk::kSelect, XKB_KEY_Select},
    {vk::kPrint, XKB_KEY_Print},
    {vk::kExecute, XKB_KEY_Execute},
    {vk::kSnapshot, XKB_KEY_Print},
    {vk::kInsert, XKB_KEY_Insert},
    {vk::kDelete, XKB_KEY_Delete},
    {vk::kHelp, XKB_KEY_Help},
    {vk::kLeftWindows, XKB_KEY_Super_L},
    {vk::kRightWindows, XKB_KEY_Super_R},
    {vk::kApps, XKB_KEY_Menu},
    {vk::kMultiply, XKB_KEY_KP_Multiply},
    {vk::kAdd, XKB_KEY_KP_Add},
    {vk::kSeparator, XKB_KEY_KP_Separator},
    {vk::kSubtract, XKB_KEY_KP_Subtract},
    {vk::kDecimal, XKB_KEY_KP_Decimal},
    {vk::kDivide, XKB_KEY_KP_Divide},
    {vk::kNumLock, XKB_KEY_Num_Lock},
    {vk::kScroll, XKB_KEY_Scroll_Lock},
    {vk::kLeftShift, XKB_KEY_Shift_L},
    {vk::kRightShift, XKB_KEY_Shift_R},
    {vk::kLeftControl, XKB_KEY_Control_L},
    {vk::kRightControl, XKB_KEY_Control_R},
    {vk::kLeftMenu, XKB_KEY_Alt_L},
    {vk::kRightMenu, XKB_KEY_Alt_R},
    {vk::kOem1, XKB_KEY_semicolon},
    {vk::kOemPlus, XKB_KEY_equal},
    {vk::kOemComma, XKB_KEY_comma},
    {vk::kOemMinus, XKB_KEY_minus},
    {vk::kOemPeriod, XKB_KEY_period},
    {vk::kOem2, XKB_KEY_slash},
    {vk::kOem3, XKB_KEY_grave},
    {vk::kOem4, XKB_KEY_bracketleft},
    {vk::kOem5, XKB_KEY_backslash},
    {vk::kOem6, XKB_KEY_bracketright},
    {vk::kOem7, XKB_KEY_apostrophe},
};

constexpr std::array<xcb_keysym_t, 256> BuildMap() {
    std::array<xcb_keysym_t, 256> map{};
    for (const VirtualKeyEntry& e : kTable) map[e.virtualKey] = e.keysym;
    for (int i = 0; i < vk::kDigitCount; ++i) {
        map[static_cast<std::size_t>(vk::kDigit0 + i)] = static_cast<xcb_keysym_t>(XKB_KEY_0 + i);
        map[static_cast<std::size_t>(vk::kNumpad0 + i)] =
            static_cast<xcb_keysym_t>(XKB_KEY_KP_0 + i);
    }
    for (int i = 0; i < vk::kLetterCount; ++i)
        map[static_cast<std::size_t>(vk::kLetterA + i)] = static_cast<xcb_keysym_t>(XKB_KEY_a + i);
    for (int i = 0; i < vk::kFunctionKeyCount; ++i)
        map[static_cast<std::size_t>(vk::kF1 + i)] = static_cast<xcb_keysym_t>(XKB_KEY_F1 + i);
    return map;
}

constexpr std::array<xcb_keysym_t, 256> kMap = BuildMap();

}  // namespace

xcb_keysym_t KeysymForVirtualKey(std::uint8_t virtualKey) {
    return kMap[virtualKey];
}

}  // namespace platform::x11
