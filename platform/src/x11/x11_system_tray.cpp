// The system tray on X11: a tray announces itself by owning the selection
// _NET_SYSTEM_TRAY_S<screen>, and gives it up when it exits.
#include <xcb/xcb.h>

#include <string>

#include "platform/display.h"
#include "x11_connection.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

// The selection's atom; none when no client has ever named it (so no tray
// has run on this display).
xcb_atom_t ExistingAtom(xcb_connection_t* xcb, const std::string& name) {
    auto cookie = xcb_intern_atom(xcb, 1, static_cast<std::uint16_t>(name.size()), name.c_str());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(xcb, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

bool SystemTrayExists() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return false;
    xcb_connection_t* xcb = c->Xcb();
    const xcb_atom_t selection = ExistingAtom(xcb, "_NET_SYSTEM_TRAY_S" + std::to_string(c->Screen()));
    if (selection == XCB_ATOM_NONE) return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace platform
