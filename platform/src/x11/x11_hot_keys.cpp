// Hot keys as passive key grabs on the root window. The grabs belong to a
// connection of their own: the server sends the presses there, and a grab
// ends with that connection, so a process that dies leaves no key taken.
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <map>

#include "platform/hot_keys.h"
#include "x11_connection.h"
#include "x11_virtual_keys.h"

namespace platform {

namespace {

using x11::Reply;

// One modifier row per bit of the core modifier mask.
constexpr int kModifierRows = 8;
constexpr std::uint8_t kEventTypeMask = 0x7F;
// The bits of the core modifier mask (the rest are mouse buttons).
constexpr std::uint16_t kKeyModifierBits = 0xFF;

struct Grab {
    xcb_keycode_t keycode = 0;
    std::uint16_t mask = 0;
};

// A reply on a side connection, waited for within the usual limits.
template <class R>
Reply<R> AwaitOn(xcb_connection_t* xcb, unsigned int sequence) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool answered = x11::AwaitReply(xcb, sequence, &reply, &error) == x11::WaitEnd::Answered;
    std::free(error);
    if (!answered) {
        std::free(reply);
        return nullptr;
    }
    return Reply<R>(static_cast<R*>(reply));
}

}  // namespace

struct HotKeys::State {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::string failure;  // why there is no connection or keymap
    xcb_keycode_t minKeycode = 0;
    int keycodeCount = 0;
    int symsPerKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;
    std::vector<xcb_keycode_t> modifierKeycodes;
    int keycodesPerModifier = 0;
    std::uint16_t lockMasks[3] = {};  // Caps, Num and Scroll Lock
    std::uint16_t ignoredMask = 0;    // the lock masks together
    std::map<int, Grab> grabs;

    ~State() {
        if (xcb) xcb_disconnect(xcb);
    }

    bool Open() {
        xcb = x11::ConnectWithinLimits(x11::DisplayName(), nullptr, failure);
        if (!xcb) return false;
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        root = xcb_setup_roots_iterator(setup).data->root;
        minKeycode = setup->min_keycode;
        keycodeCount = setup->max_keycode - setup->min_keycode + 1;
        if (!LoadKeymap()) {
            failure = "the X server did not tell its keyboard map";
            return false;
        }
        lockMasks[0] = XCB_MOD_MASK_LOCK;
        lockMasks[1] = ModifierMaskOf(XKB_KEY_Num_Lock);
        lockMasks[2] = ModifierMaskOf(XKB_KEY_Scroll_Lock);
        for (std::uint16_t mask : lockMasks)
            ignoredMask = static_cast<std::uint16_t>(ignoredMask | mask);
        return true;
    }

    bool LoadKeymap() {
        const auto mapCookie =
            xcb_get_keyboard_mapping(xcb, minKeycode, static_cast<std::uint8_t>(keycodeCount));
        const auto modCookie = xcb_get_modifier_mapping(xcb);
        auto map = AwaitOn<xcb_get_keyboard_mapping_reply_t>(xcb, mapCookie.sequence);
        auto mods = AwaitOn<xcb_get_modifier_mapping_reply_t>(xcb, modCookie.sequence);
        if (!map || !mods) return false;
        symsPerKeycode = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        keysyms.assign(syms, syms + keycodeCount * symsPerKeycode);
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mods.get());
        modifierKeycodes.assign(keys, keys + xcb_get_modifier_mapping_keycodes_length(mods.get()));
        keycodesPerModifier = mods->keycodes_per_modifier;
        return true;
    }

    bool KeycodeHas(int index, xcb_keysym_t sym) const {
        for (int level = 0; level < symsPerKeycode; ++level)
            if (keysyms[static_cast<std::size_t>(index * symsPerKeycode + level)] == sym)
                return true;
        return false;
    }

    // The first keycode whose unshifted symbol is `sym`, else any keycode
    // that has it; 0 when none.
    xcb_keycode_t KeycodeFor(xcb_keysym_t sym) const {
        if (sym == XCB_NO_SYMBOL || symsPerKeycode == 0) return 0;
        for (int i = 0; i < keycodeCount; ++i)
            if (keysyms[static_cast<std::size_t>(i * symsPerKeycode)] == sym)
                return static_cast<xcb_keycode_t>(minKeycode + i);
        for (int i = 0; i < keycodeCount; ++i)
            if (KeycodeHas(i, sym)) return static_cast<xcb_keycode_t>(minKeycode + i);
        return 0;
    }

    // The modifier bit of the row that holds a key with this symbol; 0 when
    // no modifier does.
    std::uint16_t ModifierMaskOf(xcb_keysym_t sym) const {
        for (int row = 0; row < kModifierRows; ++row)
            for (int k = 0; k < keycodesPerModifier; ++k) {
                const xcb_keycode_t keycode =
                    modifierKeycodes[static_cast<std::size_t>(row * keycodesPerModifier + k)];
                if (keycode != 0 && KeycodeHas(keycode - minKeycode, sym))
                    return static_cast<std::uint16_t>(1u << row);
            }
        return 0;
    }

    // The core modifier mask for the hot-key bits; false when a bit has no
    // modifier on this keyboard.
    bool MaskFor(std::uint16_t modifiers, std::uint16_t& mask) const {
        struct Bit {
            std::uint16_t bit;
            std::uint16_t mask;
        };
        std::uint16_t alt = ModifierMaskOf(XKB_KEY_Alt_L);
        if (alt == 0) alt = ModifierMaskOf(XKB_KEY_Meta_L);
        const Bit bits[] = {{kHotKeyShift, XCB_MOD_MASK_SHIFT},
                            {kHotKeyControl, XCB_MOD_MASK_CONTROL},
                            {kHotKeyAlt, alt},
                            {kHotKeySuper, ModifierMaskOf(XKB_KEY_Super_L)}};
        mask = 0;
        for (const Bit& b : bits) {
            if (!(modifiers & b.bit)) continue;
            if (b.mask == 0) return false;
            mask = static_cast<std::uint16_t>(mask | b.mask);
        }
        return true;
    }

    // Every combination of the lock modifiers, none first.
    std::vector<std::uint16_t> LockVariants() const {
        std::vector<std::uint16_t> variants{0};
        for (std::uint16_t lock : lockMasks) {
            if (lock == 0) continue;
            const std::size_t count = variants.size();
            for (std::size_t i = 0; i < count; ++i)
                variants.push_back(static_cast<std::uint16_t>(variants[i] | lock));
        }
        return variants;
    }

    void Ungrab(const Grab& grab) {
        for (std::uint16_t lock : LockVariants())
            xcb_ungrab_key(xcb, grab.keycode, root, static_cast<std::uint16_t>(grab.mask | lock));
        xcb_flush(xcb);
    }

    // Grabs every lock variant; false (and none kept) when the server
    // refused one, as it does for a key another client holds.
    bool TryGrab(const Grab& grab, std::string& reason) {
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint16_t lock : LockVariants())
            cookies.push_back(
                xcb_grab_key_checked(xcb, 1, root, static_cast<std::uint16_t>(grab.mask | lock),
                                     grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // The checks have their answers once a later request has one.
        if (!AwaitOn<xcb_get_input_focus_reply_t>(xcb, xcb_get_input_focus(xcb).sequence)) {
            reason = "the X server did not answer";
            return false;
        }
        bool refused = false;
        for (const xcb_void_cookie_t& cookie : cookies) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(xcb, cookie.sequence, &reply, &error) && error) refused = true;
            std::free(reply);
            std::free(error);
        }
        if (!refused) return true;
        Ungrab(grab);
        reason = "another program holds the key";
        return false;
    }
};

HotKeys::HotKeys() = default;

HotKeys::~HotKeys() = default;

bool HotKeys::Register(int id, std::uint16_t virtualKey, std::uint16_t modifiers,
                       std::string& reason) {
    Unregister(id);
    if (!m_state) {
        m_state = std::make_unique<State>();
        m_state->Open();
    }
    State& s = *m_state;
    if (!s.xcb || xcb_connection_has_error(s.xcb)) {
        reason = s.failure.empty() ? "the X display went away" : s.failure;
        return false;
    }
    Grab grab;
    grab.keycode =
        virtualKey <= 0xFF
            ? s.KeycodeFor(x11::KeysymForVirtualKey(static_cast<std::uint8_t>(virtualKey)))
            : 0;
    if (grab.keycode == 0) {
        reason = "no key on this keyboard has virtual-key code " + std::to_string(virtualKey);
        return false;
    }
    if (!s.MaskFor(modifiers, grab.mask)) {
        reason = "this keyboard lacks one of the key's modifiers";
        return false;
    }
    if (!s.TryGrab(grab, reason)) return false;
    s.grabs[id] = grab;
    return true;
}

void HotKeys::Unregister(int id) {
    if (!m_state) return;
    const auto found = m_state->grabs.find(id);
    if (found == m_state->grabs.end()) return;
    const Grab grab = found->second;
    m_state->grabs.erase(found);
    // Two ids may share one key; its grab stays while one of them holds it.
    for (const auto& [other, held] : m_state->grabs)
        if (held.keycode == grab.keycode && held.mask == grab.mask) return;
    m_state->Ungrab(grab);
}

std::vector<int> HotKeys::TakePresses() {
    std::vector<int> pressed;
    if (!m_state || !m_state->xcb) return pressed;
    State& s = *m_state;
    while (xcb_generic_event_t* event = xcb_poll_for_event(s.xcb)) {
        if ((event->response_type & kEventTypeMask) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const auto mask =
                static_cast<std::uint16_t>(press->state & ~s.ignoredMask & kKeyModifierBits);
            for (const auto& [id, grab] : s.grabs)
                if (grab.keycode == press->detail && grab.mask == mask) pressed.push_back(id);
        }
        std::free(event);
    }
    return pressed;
}

}  // namespace platform
