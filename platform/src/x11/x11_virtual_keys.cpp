#include "x11_virtual_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>

namespace platform::x11 {
namespace {

struct VirtualKeyEntry {
    std::uint8_t virtualKey;
    xcb_keysym_t keysym;
};

constexpr VirtualKeyEntry kTable[] = {
    {3, XKB_KEY_Break},        {8, XKB_KEY_BackSpace},    {9, XKB_KEY_Tab},          {12, XKB_KEY_Clear},
    {13, XKB_KEY_Return},      {16, XKB_KEY_Shift_L},     {17, XKB_KEY_Control_L},   {18, XKB_KEY_Alt_L},
    {19, XKB_KEY_Pause},       {20, XKB_KEY_Caps_Lock},   {27, XKB_KEY_Escape},      {32, XKB_KEY_space},
    {33, XKB_KEY_Prior},       {34, XKB_KEY_Next},        {35, XKB_KEY_End},         {36, XKB_KEY_Home},
    {37, XKB_KEY_Left},        {38, XKB_KEY_Up},          {39, XKB_KEY_Right},       {40, XKB_KEY_Down},
    {41, XKB_KEY_Select},      {42, XKB_KEY_Print},       {43, XKB_KEY_Execute},     {44, XKB_KEY_Print},
    {45, XKB_KEY_Insert},      {46, XKB_KEY_Delete},      {47, XKB_KEY_Help},        {91, XKB_KEY_Super_L},
    {92, XKB_KEY_Super_R},     {93, XKB_KEY_Menu},        {106, XKB_KEY_KP_Multiply}, {107, XKB_KEY_KP_Add},
    {108, XKB_KEY_KP_Separator}, {109, XKB_KEY_KP_Subtract}, {110, XKB_KEY_KP_Decimal}, {111, XKB_KEY_KP_Divide},
    {144, XKB_KEY_Num_Lock},   {145, XKB_KEY_Scroll_Lock}, {160, XKB_KEY_Shift_L},   {161, XKB_KEY_Shift_R},
    {162, XKB_KEY_Control_L},  {163, XKB_KEY_Control_R},  {164, XKB_KEY_Alt_L},      {165, XKB_KEY_Alt_R},
    {186, XKB_KEY_semicolon},  {187, XKB_KEY_equal},      {188, XKB_KEY_comma},      {189, XKB_KEY_minus},
    {190, XKB_KEY_period},     {191, XKB_KEY_slash},      {192, XKB_KEY_grave},      {219, XKB_KEY_bracketleft},
    {220, XKB_KEY_backslash},  {221, XKB_KEY_bracketright}, {222, XKB_KEY_apostrophe},
};

constexpr std::array<xcb_keysym_t, 256> BuildMap() {
    std::array<xcb_keysym_t, 256> map{};
    for (const VirtualKeyEntry& e : kTable) map[e.virtualKey] = e.keysym;
    for (int i = 0; i < 10; ++i) {
        map[static_cast<std::size_t>('0' + i)] = static_cast<xcb_keysym_t>(XKB_KEY_0 + i);
        map[static_cast<std::size_t>(96 + i)] = static_cast<xcb_keysym_t>(XKB_KEY_KP_0 + i);
    }
    for (int i = 0; i < 26; ++i) map[static_cast<std::size_t>('A' + i)] = static_cast<xcb_keysym_t>(XKB_KEY_a + i);
    for (int i = 0; i < 24; ++i) map[static_cast<std::size_t>(112 + i)] = static_cast<xcb_keysym_t>(XKB_KEY_F1 + i);
    return map;
}

constexpr std::array<xcb_keysym_t, 256> kMap = BuildMap();

}  // namespace

xcb_keysym_t KeysymForVirtualKey(std::uint8_t virtualKey) { return kMap[virtualKey]; }

bool IsNumLockDependent(std::uint8_t virtualKey) {
    return (virtualKey >= 96 && virtualKey <= 105) || virtualKey == 110;
}

}  // namespace platform::x11
