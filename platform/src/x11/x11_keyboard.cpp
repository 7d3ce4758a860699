// Synthetic keys on X11: XTest events, the core keymap to find keys, XKB for
// the lock state, and a few spare keycodes bound on demand to the symbols the
// keymap lacks.
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/keyboard.h"
#include "platform/stop_request.h"
#include "platform/thread_display.h"
#include "x11_connection.h"
#include "x11_properties.h"
#include "x11_virtual_keys.h"
#include "x11_xkb.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

struct KeyPosition {
    xcb_keycode_t keycode = 0;
    int level = 0;  // 0 plain, 1 with Shift
};

// A keycode without symbols that we bind to one symbol while we need it.
struct SpareSlot {
    xcb_keycode_t keycode = 0;
    xcb_keysym_t keysym = XCB_NO_SYMBOL;
    std::uint64_t lastUse = 0;
};

bool IsKeypadKeysym(xcb_keysym_t sym) {
    return sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal;
}

class X11Keyboard final : public Keyboard {
  public:
    X11Keyboard() {
        // The connection's storage must outlive this object, which restores
        // the spare keycodes when the process ends.
        auto lock = Connection::Lock();
        Connection::Get();
    }
    ~X11Keyboard() override { RestoreSpareKeycodes(); }

    bool Available() override {
        auto lock = Connection::Lock();
        return Ready() != nullptr;
    }

    bool SendVirtualKey(std::uint8_t virtualKey, bool down) override {
        auto lock = Connection::Lock();
        Connection* c = Ready();
        if (!c) return false;
        xcb_keysym_t sym = x11::KeysymForVirtualKey(virtualKey);
        if (sym == XCB_NO_SYMBOL) return false;
        KeyPosition key;
        if (!FindOrBind(*c, sym, key)) return false;
        const bool toggleNumLock =
            down && vk::IsNumLockDependent(virtualKey) && key.level == 1 && !LockOn(*c, kVkNumLock);
        if (toggleNumLock) TapKeysym(*c, XKB_KEY_Num_Lock);
        FakeKey(*c, key.keycode, down);
        if (toggleNumLock) TapKeysym(*c, XKB_KEY_Num_Lock);
        if (vk::IsShift(virtualKey)) m_shiftDown += down ? 1 : -1;
        if (m_shiftDown < 0) m_shiftDown = 0;
        xcb_flush(c->Xcb());
        return true;
    }

    bool TypeCharacter(char32_t ch) override {
        auto lock = Connection::Lock();
        Connection* c = Ready();
        if (!c) return false;
        KeyPosition key;
        if (!FindCharacter(*c, ch, key)) return false;
        const bool wrapShift = key.level == 1 && m_shiftDown == 0;
        KeyPosition shift;
        if (wrapShift && !FindOrBind(*c, XKB_KEY_Shift_L, shift)) return false;
        if (wrapShift) FakeKey(*c, shift.keycode, true);
        FakeKey(*c, key.keycode, true);
        FakeKey(*c, key.keycode, false);
        if (wrapShift) FakeKey(*c, shift.keycode, false);
        xcb_flush(c->Xcb());
        return true;
    }

    bool IsLockOn(std::uint8_t virtualKey) override {
        auto lock = Connection::Lock();
        Connection* c = Ready();
        return c && LockOn(*c, virtualKey);
    }

    void Flush() override {
        auto lock = Connection::Lock();
        if (Connection* c = Ready()) c->Sync();
    }

  private:
    // The connection with a loaded keymap, or null.
    Connection* Ready() {
        Connection* c = Connection::Get();
        if (!c || !c->HasXTest()) return nullptr;
        if (c->Generation() != m_generation) ForgetServer(c->Generation());
        DrainEvents(*c);
        if (!m_loaded) LoadKeymap(*c);
        return c;
    }

    // A new connection (to a server started again, say) knows nothing of the
    // keymap or the keycodes lent out on the old one.
    void ForgetServer(std::uint64_t generation) {
        m_generation = generation;
        m_loaded = false;
        m_slots.clear();
        m_ownChanges = 0;
    }

    // Keymap changes by others make ours stale; our own are already known.
    void DrainEvents(Connection& c) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c.Xcb())) {
            NoteMappingChange(event);
            std::free(event);
        }
    }

    void NoteMappingChange(const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7F) != XCB_MAPPING_NOTIFY) return;
        auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        if (mapping->request == XCB_MAPPING_KEYBOARD && m_ownChanges > 0)
            --m_ownChanges;
        else
            m_loaded = false;
    }

    // The top-level client of the focused window that answers _NET_WM_PING,
    // or none.
    xcb_window_t PingableFocusClient(Connection& c) {
        Reply<xcb_get_input_focus_reply_t> focus =
            c.Await(xcb_get_input_focus_reply, xcb_get_input_focus(c.Xcb()));
        xcb_window_t window = focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
        for (int depth = 0;
             depth < 8 && window != XCB_WINDOW_NONE && window != c.Root() && window > 1; ++depth) {
            auto protocols =
                xcb_get_property(c.Xcb(), 0, window, c.Atom().wmProtocols, XCB_ATOM_ATOM, 0, 32);
            auto tree = xcb_query_tree(c.Xcb(), window);
            Reply<xcb_get_property_reply_t> list = x11::TakeProperty(c, protocols);
            Reply<xcb_query_tree_reply_t> parent = c.Await(xcb_query_tree_reply, tree);
            if (list && list->format == 32) {
                auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
                const int count = xcb_get_property_value_length(list.get()) / 4;
                for (int i = 0; i < count; ++i)
                    if (atoms[i] == c.Atom().netWmPing) return window;
            }
            window = parent ? parent->parent : xcb_window_t{XCB_WINDOW_NONE};
        }
        return XCB_WINDOW_NONE;
    }

    // A client decodes a key with the keymap current when it reads the event,
    // so a spare key may change meaning only once the receiver has read every
    // key sent so far: ask it for a ping answer, which it sends after reading
    // them. Receivers that do not answer pings get a short grace period.
    void SettleReceiver(Connection& c) {
        using namespace std::chrono;
        const xcb_window_t client = PingableFocusClient(c);
        if (client == XCB_WINDOW_NONE) {
            c.Sync();
            std::this_thread::sleep_for(milliseconds(50));
            return;
        }
        const std::uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const std::uint32_t quiet = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c.Xcb(), c.Root(), XCB_CW_EVENT_MASK, &listen);
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = client;
        ping.type = c.Atom().wmProtocols;
        ping.data.data32[0] = c.Atom().netWmPing;
        ping.data.data32[1] = ++m_pingToken;
        ping.data.data32[2] = client;
        xcb_send_event(c.Xcb(), 0, client, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&ping));
        xcb_flush(c.Xcb());
        const auto deadline = steady_clock::now() + seconds(2);
        bool answered = false;
        while (!answered && steady_clock::now() < deadline && c.Healthy() && !StopRequested()) {
            xcb_generic_event_t* event = xcb_poll_for_event(c.Xcb());
            if (!event) {
                std::this_thread::sleep_for(microseconds(200));
                continue;
            }
            NoteMappingChange(event);
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                answered = answer->type == c.Atom().wmProtocols &&
                           answer->data.data32[0] == c.Atom().netWmPing &&
                           answer->data.data32[1] == m_pingToken;
            }
            std::free(event);
        }
        xcb_change_window_attributes(c.Xcb(), c.Root(), XCB_CW_EVENT_MASK, &quiet);
        DrainEvents(c);
    }

    void LoadKeymap(Connection& c) {
        const xcb_setup_t* setup = xcb_get_setup(c.Xcb());
        m_minKeycode = setup->min_keycode;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto mapCookie = xcb_get_keyboard_mapping(c.Xcb(), m_minKeycode, count);
        auto modCookie = xcb_get_modifier_mapping(c.Xcb());
        Reply<xcb_get_keyboard_mapping_reply_t> map =
            c.Await(xcb_get_keyboard_mapping_reply, mapCookie);
        Reply<xcb_get_modifier_mapping_reply_t> mods =
            c.Await(xcb_get_modifier_mapping_reply, modCookie);
        if (!map || !mods) return;
        m_byKeysym.clear();
        m_byChar.clear();
        std::vector<xcb_keycode_t> modifierKeycodes(
            xcb_get_modifier_mapping_keycodes(mods.get()),
            xcb_get_modifier_mapping_keycodes(mods.get()) +
                xcb_get_modifier_mapping_keycodes_length(mods.get()));
        const int perKeycode = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        std::vector<xcb_keycode_t> empty;
        for (int i = 0; i < count; ++i) {
            const auto keycode = static_cast<xcb_keycode_t>(m_minKeycode + i);
            const xcb_keysym_t* row = syms + i * perKeycode;
            bool any = false;
            for (int level = 0; level < perKeycode; ++level)
                any = any || row[level] != XCB_NO_SYMBOL;
            if (!any) {
                bool isModifier = false;
                for (xcb_keycode_t m : modifierKeycodes) isModifier = isModifier || m == keycode;
                if (!isModifier) empty.push_back(keycode);
                continue;
            }
            xcb_keysym_t plain = row[0];
            xcb_keysym_t shifted = perKeycode > 1 ? row[1] : XCB_NO_SYMBOL;
            if (shifted == XCB_NO_SYMBOL) shifted = xkb_keysym_to_upper(plain);
            Learn(keycode, 0, plain);
            if (shifted != plain) Learn(keycode, 1, shifted);
        }
        // The Num Lock modifier is whichever modifier holds the Num Lock key.
        m_numLockMask = 0;
        auto numLock = m_byKeysym.find(XKB_KEY_Num_Lock);
        const int perModifier = mods->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && numLock != m_byKeysym.end(); ++mod)
            for (int k = 0; k < perModifier; ++k)
                if (modifierKeycodes[static_cast<std::size_t>(mod * perModifier + k)] ==
                    numLock->second.keycode)
                    m_numLockMask = static_cast<std::uint16_t>(1u << mod);
        ResetSpareSlots(empty);
        m_loaded = true;
    }

    void Learn(xcb_keycode_t keycode, int level, xcb_keysym_t sym) {
        if (sym == XCB_NO_SYMBOL) return;
        m_byKeysym.try_emplace(sym, KeyPosition{keycode, level});
        if (IsKeypadKeysym(sym)) return;  // characters come from the main block
        char32_t ch = xkb_keysym_to_utf32(sym);
        if (ch != 0) m_byChar.try_emplace(ch, KeyPosition{keycode, level});
    }

    // After a reload our bound slots are ordinary keys of the keymap; they stay
    // ours, and the empty keycodes join them.
    void ResetSpareSlots(const std::vector<xcb_keycode_t>& empty) {
        for (xcb_keycode_t keycode : empty) {
            bool known = false;
            for (SpareSlot& slot : m_slots) {
                if (slot.keycode == keycode) {
                    slot.keysym = XCB_NO_SYMBOL;
                    known = true;
                }
            }
            if (!known) m_slots.push_back({keycode, XCB_NO_SYMBOL, 0});
        }
    }

    bool FindCharacter(Connection& c, char32_t ch, KeyPosition& out) {
        switch (ch) {
            case U'\r':
            case U'\n':
                return FindOrBind(c, XKB_KEY_Return, out);
            case U'\t':
                return FindOrBind(c, XKB_KEY_Tab, out);
            case U'\b':
                return FindOrBind(c, XKB_KEY_BackSpace, out);
            case 0x1B:
                return FindOrBind(c, XKB_KEY_Escape, out);
            default:
                break;
        }
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch > 0x10FFFF) return false;
        auto found = m_byChar.find(ch);
        if (found != m_byChar.end()) {
            out = found->second;
            return true;
        }
        xcb_keysym_t sym = xkb_utf32_to_keysym(ch);
        return sym != XCB_NO_SYMBOL && FindOrBind(c, sym, out);
    }

    bool FindOrBind(Connection& c, xcb_keysym_t sym, KeyPosition& out) {
        auto found = m_byKeysym.find(sym);
        if (found != m_byKeysym.end()) {
            out = found->second;
            for (SpareSlot& slot : m_slots)
                if (slot.keycode == out.keycode) slot.lastUse = ++m_clock;
            return true;
        }
        SpareSlot* slot = PickSlot();
        if (!slot) {
            ReportProblem("No spare keycode left to type a key the keymap lacks");
            return false;
        }
        if (slot->keysym != XCB_NO_SYMBOL) {
            // One settling covers every key sent up to now, and the least
            // recently used slot goes first: most rebinds need none.
            if (slot->lastUse > m_settledClock) {
                SettleReceiver(c);
                m_settledClock = m_clock;
            }
            m_byKeysym.erase(slot->keysym);
        }
        const xcb_keysym_t both[2] = {sym, sym};
        xcb_change_keyboard_mapping(c.Xcb(), 1, slot->keycode, 2, both);
        ++m_ownChanges;
        slot->keysym = sym;
        slot->lastUse = ++m_clock;
        out = KeyPosition{slot->keycode, 0};
        m_byKeysym[sym] = out;
        return true;
    }

    // A free slot, else the one used longest ago.
    SpareSlot* PickSlot() {
        SpareSlot* best = nullptr;
        for (SpareSlot& slot : m_slots) {
            if (slot.keysym == XCB_NO_SYMBOL) return &slot;
            if (!best || slot.lastUse < best->lastUse) best = &slot;
        }
        return best;
    }

    void FakeKey(Connection& c, xcb_keycode_t keycode, bool down) {
        xcb_test_fake_input(c.Xcb(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, c.Root(), 0, 0, 0);
    }

    void TapKeysym(Connection& c, xcb_keysym_t sym) {
        KeyPosition key;
        if (!FindOrBind(c, sym, key)) return;
        FakeKey(c, key.keycode, true);
        FakeKey(c, key.keycode, false);
    }

    bool LockOn(Connection& c, std::uint8_t virtualKey) {
        if (!c.HasXkb()) return false;
        if (virtualKey == kVkScroll) return NamedIndicatorOn(c, c.Atom().scrollLockIndicator);
        Reply<xcb_xkb_get_state_reply_t> state =
            c.Await(xcb_xkb_get_state_reply, xcb_xkb_get_state(c.Xcb(), XCB_XKB_ID_USE_CORE_KBD));
        if (!state) return false;
        if (virtualKey == kVkCapital) return (state->lockedMods & XCB_MOD_MASK_LOCK) != 0;
        if (virtualKey == kVkNumLock)
            return m_numLockMask != 0 && (state->lockedMods & m_numLockMask) != 0;
        return false;
    }

    bool NamedIndicatorOn(Connection& c, xcb_atom_t name) {
        if (name == XCB_ATOM_NONE) return false;
        auto cookie = xcb_xkb_get_named_indicator(c.Xcb(), XCB_XKB_ID_USE_CORE_KBD,
                                                  XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                                  XCB_XKB_ID_DFLT_XI_ID, name);
        Reply<xcb_xkb_get_named_indicator_reply_t> reply =
            c.Await(xcb_xkb_get_named_indicator_reply, cookie);
        return reply && reply->found && reply->on;
    }

    void RestoreSpareKeycodes() {
        auto lock = Connection::Lock();
        Connection* c = Connection::Get();
        if (!c || c->Generation() != m_generation) return;
        bool bound = false;
        for (const SpareSlot& slot : m_slots) bound = bound || slot.keysym != XCB_NO_SYMBOL;
        if (!bound) return;
        SettleReceiver(*c);
        const xcb_keysym_t none[2] = {XCB_NO_SYMBOL, XCB_NO_SYMBOL};
        for (SpareSlot& slot : m_slots)
            if (slot.keysym != XCB_NO_SYMBOL)
                xcb_change_keyboard_mapping(c->Xcb(), 1, slot.keycode, 2, none);
        c->Sync();
    }

    bool m_loaded = false;
    std::uint64_t m_generation = 0;
    xcb_keycode_t m_minKeycode = 0;
    std::unordered_map<xcb_keysym_t, KeyPosition> m_byKeysym;
    std::unordered_map<char32_t, KeyPosition> m_byChar;
    std::vector<SpareSlot> m_slots;
    std::uint64_t m_clock = 0;
    std::uint64_t m_settledClock = 0;
    std::uint32_t m_pingToken = 0;
    int m_ownChanges = 0;
    int m_shiftDown = 0;
    std::uint16_t m_numLockMask = 0;
};

}  // namespace

namespace {

// The keyboard of a thread with a display of its own: its keymap and spare
// keys belong to that display.
thread_local std::unique_ptr<X11Keyboard> t_threadKeyboard;

}  // namespace

Keyboard& SystemKeyboard() {
    static X11Keyboard keyboard;
    if (!ThreadDisplay()) return keyboard;
    if (!t_threadKeyboard) t_threadKeyboard = std::make_unique<X11Keyboard>();
    return *t_threadKeyboard;
}

void x11::DropThreadKeyboard() {
    t_threadKeyboard.reset();
}

}  // namespace platform
