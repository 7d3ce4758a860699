// A window that records every key, character and mouse click it receives.
//
//   vesk_probe --title TITLE --out FILE [--dialog TITLE] [--hidden] [--keep-open]
//              [--no-focus] [--hidden-owner] [--resize-step W H] [--name-type compound|string]
//              [--colour RRGGBB] [--no-ping]
//
// Writes one line per event to FILE and flushes it at once:
//   ready                      the windows exist (and are mapped unless hidden)
//   key [ctrl+][alt+][shift+][super+]NAME   a key press, NAME its keysym name
//   text UTF8                  the character a key press typed (no Ctrl/Alt)
//   button N X Y               a mouse button press in window coordinates
//   close requested            asked to close while --keep-open (it stays,
//                              as a program that asks to save would)
// --dialog also opens a second window owned by the first (WM_TRANSIENT_FOR);
// --hidden creates the window without ever mapping it. The windows carry
// the probe's process id (_NET_WM_PID).
// --no-focus says the window never takes the keyboard focus (WM_HINTS input
// False, no WM_TAKE_FOCUS); --hidden-owner makes the window transient for an
// unmapped window, as toolkits do for dialogs without a parent;
// --resize-step gives the window a size grid, as terminals have (base and
// minimum 4x4), and keeps its size on it; --name-type sets only WM_NAME, of that type, with the
// title's bytes as they are; --colour RRGGBB fills the window with that colour;
// --no-ping leaves _NET_WM_PING out of WM_PROTOCOLS.
#include <unistd.h>
#include <xcb/xcb.h>
// xcb/xkb.h names a structure member "explicit", a C++ keyword.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// ParseOptions fills this; each field keeps its default unless its flag appears, and a repeated
// flag takes the last value.
struct Options {
    std::string title;
    std::string out;
    std::string dialog;
    bool hidden = false;
    bool keepOpen = false;
    bool noFocus = false;
    bool noPing = false;
    bool hiddenOwner = false;
    std::uint32_t stepWidth = 0, stepHeight = 0;
    std::string nameType;
    std::uint32_t background = 0;  // a 0xRRGGBB pixel value; 0: the screen's white
};

// Returns false on any unknown argument, on a flag whose value is missing, or when --title or
// --out is absent. Numbers go through strtoul, so text that is not a number gives 0. --colour is
// read in base 16, so ff8000 gives 0xFF8000.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--title" && value(o.title)) continue;
        if (arg == "--out" && value(o.out)) continue;
        if (arg == "--dialog" && value(o.dialog)) continue;
        if (arg == "--hidden") {
            o.hidden = true;
            continue;
        }
        if (arg == "--keep-open") {
            o.keepOpen = true;
            continue;
        }
        if (arg == "--no-ping") {
            o.noPing = true;
            continue;
        }
        if (arg == "--no-focus" || arg == "--hidden-owner") {
            (arg == "--no-focus" ? o.noFocus : o.hiddenOwner) = true;
            continue;
        }
        std::string width, height;
        // Both values must follow; with only a width left, that argument is consumed and the flag
        // then falls through to the final return false.
        if (arg == "--resize-step" && value(width) && value(height)) {
            o.stepWidth = static_cast<std::uint32_t>(std::strtoul(width.c_str(), nullptr, 10));
            o.stepHeight = static_cast<std::uint32_t>(std::strtoul(height.c_str(), nullptr, 10));
            continue;
        }
        if (arg == "--name-type" && value(o.nameType)) continue;
        std::string colour;
        if (arg == "--colour" && value(colour)) {
            o.background = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
            continue;
        }
        return false;
    }
    return !o.title.empty() && !o.out.empty();
}

// Interns with only_if_exists 0, so the server creates the atom if needed; this waits for the
// reply, and a failed request yields XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Owns the event file and the XKB objects, creates the windows in Start, then turns each X event
// into at most one or two lines of the file in Run.
class Probe {
  public:
    // The file is opened here but a failure to open it is reported by Start. Each atom is interned
    // once, with a round trip each, and m_screen is the first screen.
    Probe(xcb_connection_t* c, const Options& o) : m_c(c), m_options(o) {
        m_out = std::fopen(o.out.c_str(), "w");
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_protocols = Atom(c, "WM_PROTOCOLS");
        m_delete = Atom(c, "WM_DELETE_WINDOW");
        m_ping = Atom(c, "_NET_WM_PING");
        m_netName = Atom(c, "_NET_WM_NAME");
        m_utf8 = Atom(c, "UTF8_STRING");
        m_pid = Atom(c, "_NET_WM_PID");
    }
    ~Probe() {
        if (m_out) std::fclose(m_out);
        xkb_state_unref(m_state);
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }

    // XKB is set up and the keymap loaded before any window exists, so the first key press can
    // already be named. Keymap events are selected before the load, so a change that lands after
    // it is still reported. A hidden window never gets a MapNotify, so ready is written here;
    // otherwise Handle writes it once every window is mapped.
    bool Start() {
        if (!m_out) return Failed("cannot write the event file");
        std::uint8_t firstXkbEvent = 0;
        if (!xkb_x11_setup_xkb_extension(
                m_c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstXkbEvent, nullptr))
            return Failed("the server has no usable XKB extension");
        m_firstXkbEvent = firstXkbEvent;
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        SelectKeymapEvents();
        if (!LoadKeymap()) return Failed("cannot read the keymap");
        xcb_window_t leader = XCB_WINDOW_NONE;
        // This owner window gets an empty title and is never mapped.
        if (m_options.hiddenOwner) leader = CreateWindow("", XCB_WINDOW_NONE);
        m_main = CreateWindow(m_options.title, leader);
        if (!m_options.dialog.empty()) m_dialog = CreateWindow(m_options.dialog, m_main);
        if (m_options.hidden) {
            Line("ready");
        } else {
            xcb_map_window(m_c, m_main);
            if (m_dialog) xcb_map_window(m_c, m_dialog);
        }
        xcb_flush(m_c);
        return true;
    }

    // Ends with 0 when Handle says to stop, which is a close request without --keep-open, and with
    // 1 when xcb_wait_for_event returns null because the connection broke.
    int Run() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
            bool more = Handle(event);
            std::free(event);
            if (!more) return 0;
        }
        Failed("lost the connection to the display");
        return 1;
    }

  private:
    // Returns false so a caller can report and fail in one return statement.
    static bool Failed(const char* why) {
        std::fprintf(stderr, "vesk_probe: %s\n", why);
        return false;
    }

    xcb_window_t CreateWindow(const std::string& title, xcb_window_t owner) {
        xcb_window_t w = xcb_generate_id(m_c);
        // XCB takes the values in the order of their mask bits, so the back pixel comes before the
        // event mask. Structure notify brings the MapNotify and ConfigureNotify events that Handle
        // uses.
        const std::uint32_t values[] = {
            // On a 24-bit true-colour screen (the test server's) a pixel value
            // is 0xRRGGBB.
            m_options.background ? m_options.background : m_screen->white_pixel,
            XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_screen->root, 0, 0, 320, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        SetTitle(w, title);
        const auto pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, m_pid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        const xcb_atom_t protocols[] = {m_delete, m_ping};
        // With --no-ping the count of 1 keeps only WM_DELETE_WINDOW, the first entry.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, m_protocols, XCB_ATOM_ATOM, 32,
                            m_options.noPing ? 1 : 2, protocols);
        // InputHint: whether the window accepts the focus.
        const std::uint32_t hints[9] = {1, m_options.noFocus ? 0u : 1u, 0, 0, 0, 0, 0, 0, 0};
        // The first word is the flags, where 1 marks only the input field, which is the second
        // word.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            9, hints);
        if (m_options.stepWidth > 0) SetSizeGrid(w);
        if (owner != XCB_WINDOW_NONE)
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &owner);
        return w;
    }

    // With no --name-type, _NET_WM_NAME as UTF8_STRING and WM_NAME as STRING both carry the title.
    // compound sets only WM_NAME, typed COMPOUND_TEXT, and any other value sets only WM_NAME,
    // typed STRING. Both cases write the title's bytes unchanged.
    void SetTitle(xcb_window_t w, const std::string& title) {
        auto length = static_cast<std::uint32_t>(title.size());
        xcb_atom_t type = XCB_ATOM_STRING;
        if (m_options.nameType == "compound") type = Atom(m_c, "COMPOUND_TEXT");
        if (m_options.nameType.empty())
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, m_netName, m_utf8, 8, length,
                                title.data());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, type, 8, length,
                            title.data());
    }

    // WM_NORMAL_HINTS: minimum, increments and base size.
    void SetSizeGrid(xcb_window_t w) {
        constexpr std::uint32_t kMinSize = 16, kResizeInc = 64, kBaseSize = 256, kBase = 4;
        std::uint32_t hints[18] = {};
        // The flag bits are PMinSize, PResizeInc and PBaseSize. Words 5 and 6 are the minimum, 9
        // and 10 the increments and 15 and 16 the base size; all other words stay 0.
        hints[0] = kMinSize | kResizeInc | kBaseSize;
        hints[5] = hints[6] = kBase;
        hints[9] = m_options.stepWidth;
        hints[10] = m_options.stepHeight;
        hints[15] = hints[16] = kBase;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }

    void SelectKeymapEvents() {
        const auto events = static_cast<std::uint16_t>(XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                                       XCB_XKB_EVENT_TYPE_MAP_NOTIFY);
        const auto parts = static_cast<std::uint16_t>(
            XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
            XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
            XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP);
        // Selects the two event kinds on the core keyboard and, for map notifications, the listed
        // keymap parts; nothing is cleared.
        xcb_xkb_select_events(m_c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts,
                              nullptr);
    }

    // On failure the old keymap and state stay in use. On success both are replaced, and the new
    // state starts with no modifiers, which Key sets from each event anyway.
    bool LoadKeymap() {
        std::int32_t device = xkb_x11_get_core_keyboard_device_id(m_c);
        xkb_keymap* keymap =
            xkb_x11_keymap_new_from_device(m_context, m_c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap) return false;
        xkb_state_unref(m_state);
        xkb_keymap_unref(m_keymap);
        m_keymap = keymap;
        m_state = xkb_state_new(keymap);
        return m_state != nullptr;
    }

    bool Handle(xcb_generic_event_t* event) {
        // The top bit marks events that another client sent with SendEvent; masking it lets those
        // be handled as ordinary events.
        const std::uint8_t type = event->response_type & 0x7F;
        // Every XKB event arrives with the extension's single base code, so any of them, like a
        // core MappingNotify, reloads the keymap.
        if (type == m_firstXkbEvent || type == XCB_MAPPING_NOTIFY) {
            LoadKeymap();
        } else if (type == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (map->window == m_main) m_mainMapped = true;
            if (map->window == m_dialog) m_dialogMapped = true;
            // m_ready keeps the ready line to one, even if a window is mapped again later.
            if (m_mainMapped && (m_dialog == XCB_WINDOW_NONE || m_dialogMapped) && !m_ready) {
                m_ready = true;
                Line("ready");
            }
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            KeepToSizeGrid(reinterpret_cast<xcb_configure_notify_event_t*>(event));
        } else if (type == XCB_KEY_PRESS) {
            Key(reinterpret_cast<xcb_key_press_event_t*>(event));
        } else if (type == XCB_BUTTON_PRESS) {
            auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            // detail is the button number, and the coordinates are relative to the window that got
            // the press.
            Line("button " + std::to_string(button->detail) + " " +
                 std::to_string(button->event_x) + " " + std::to_string(button->event_y));
        } else if (type == XCB_CLIENT_MESSAGE) {
            return ClientMessage(reinterpret_cast<xcb_client_message_event_t*>(event));
        }
        return true;
    }

    // As a terminal does: a size off the grid is cut down to it by the
    // program itself.
    void KeepToSizeGrid(const xcb_configure_notify_event_t* configure) {
        constexpr std::uint32_t kBase = 4;
        // Only the main window is kept to the grid, and only when --resize-step was given.
        if (m_options.stepWidth == 0 || configure->window != m_main) return;
        auto snap = [&](std::uint32_t size, std::uint32_t step) {
            // With base 4 and step 8, a width of 101 becomes 4 + 97 / 8 * 8 = 100, and any size up
            // to 4 becomes 4.
            return size <= kBase ? kBase : kBase + (size - kBase) / step * step;
        };
        const std::uint32_t size[] = {snap(configure->width, m_options.stepWidth),
                                      snap(configure->height, m_options.stepHeight)};
        // A size already on the grid sends nothing, which also ends the round of ConfigureNotify
        // events that the resize itself causes.
        if (size[0] == configure->width && size[1] == configure->height) return;
        xcb_configure_window(m_c, m_main, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(m_c);
    }

    bool ClientMessage(xcb_client_message_event_t* message) {
        if (message->type != m_protocols) return true;
        if (message->data.data32[0] == m_delete) {
            // Without --keep-open, a close request makes Run return 0; with it, the line is
            // written and the window stays.
            if (!m_options.keepOpen) return false;
            Line("close requested");
        }
        if (message->data.data32[0] == m_ping) {
            // The ping is answered by sending the same message back to the root window with its
            // window field set to the root, as EWMH asks.
            message->window = m_screen->root;
            xcb_send_event(
                m_c, 0, m_screen->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(message));
            xcb_flush(m_c);
        }
        return true;
    }

    void Key(const xcb_key_press_event_t* key) {
        const std::uint16_t state = key->state;
        // The low eight state bits are passed as depressed modifiers, and bits 13 and 14, the XKB
        // group, as the locked layout. The keysym is then the one this event's modifiers and group
        // select.
        xkb_state_update_mask(m_state, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3u);
        xkb_keysym_t sym = xkb_state_key_get_one_sym(m_state, key->detail);
        char name[64] = "";
        xkb_keysym_get_name(sym, name, sizeof name);
        const bool ctrl = (state & XCB_MOD_MASK_CONTROL) != 0;
        const bool alt = (state & XCB_MOD_MASK_1) != 0;
        // Prefixes come in a fixed order: ctrl, alt for Mod1, shift, then super for Mod4. A
        // Ctrl+Shift press therefore gives key ctrl+shift+NAME.
        std::string line = "key ";
        if (ctrl) line += "ctrl+";
        if (alt) line += "alt+";
        if (state & XCB_MOD_MASK_SHIFT) line += "shift+";
        if (state & XCB_MOD_MASK_4) line += "super+";
        Line(line + name);
        char text[16] = "";
        xkb_state_key_get_utf8(m_state, key->detail, text, sizeof text);
        const auto first = static_cast<unsigned char>(text[0]);
        // A text line needs a printable first byte, so an empty result, a control character or DEL
        // gives none; Shift alone does not suppress it.
        if (!ctrl && !alt && first >= 0x20 && first != 0x7F) Line(std::string("text ") + text);
    }

    // Flushing after every line lets a reader that polls the file see each event as soon as it
    // happens.
    void Line(const std::string& text) {
        std::fprintf(m_out, "%s\n", text.c_str());
        std::fflush(m_out);
    }

    xcb_connection_t* m_c;
    Options m_options;
    std::FILE* m_out = nullptr;
    xcb_screen_t* m_screen = nullptr;
    // Interned once in the constructor; used as property names and types and compared with client
    // messages.
    xcb_atom_t m_protocols, m_delete, m_ping, m_netName, m_utf8, m_pid;
    // The event code of the XKB extension's events, as reported at setup.
    std::uint8_t m_firstXkbEvent = 0;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    xcb_window_t m_main = XCB_WINDOW_NONE;
    xcb_window_t m_dialog = XCB_WINDOW_NONE;
    bool m_mainMapped = false;
    bool m_dialogMapped = false;
    bool m_ready = false;
};

}  // namespace

// Exits 2 on a usage error, 1 when the display cannot be opened or the probe fails to start, and
// otherwise with Run's result.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: vesk_probe --title TITLE --out FILE [--dialog TITLE] [--hidden] [--keep-open]\n"
            "                  [--no-focus] [--hidden-owner] [--resize-step W H] [--name-type "
            "compound|string]\n");
        return 2;
    }
    // With a null display name, xcb_connect uses the DISPLAY environment variable; the connection
    // it returns must still be checked for an error.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "vesk_probe: cannot open the display\n");
        return 1;
    }
    int rc = 1;
    {
        // The enclosing block destroys the probe, closing the file and freeing the XKB objects,
        // before the connection is closed.
        Probe probe(c, options);
        if (probe.Start()) rc = probe.Run();
    }
    xcb_disconnect(c);
    return rc;
}
