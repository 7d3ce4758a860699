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
xcb_atom_t ExistingAtom(Connection& c, const std::string& name) {
    auto cookie =
        xcb_intern_atom(c.Xcb(), 1, static_cast<std::uint16_t>(name.size()), name.c_str());
    Reply<xcb_intern_atom_reply_t> reply = c.Await(xcb_intern_atom_reply, cookie);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

bool SystemTrayExists() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return false;
    const xcb_atom_t selection =
        ExistingAtom(*c, "_NET_SYSTEM_TRAY_S" + std::to_string(c->Screen()));
    if (selection == XCB_ATOM_NONE) return false;
    Reply<xcb_get_selection_owner_reply_t> owner =
        c->Await(xcb_get_selection_owner_reply, xcb_get_selection_owner(c->Xcb(), selection));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace platform
