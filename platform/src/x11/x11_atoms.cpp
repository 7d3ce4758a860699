/*
 * Interns every atom the X11 backend uses in one round trip. A table pairs each atom name with a
 * pointer to the Atoms field it fills. All intern requests are sent first, and only then are the
 * replies collected, in the same order. only_if_exists is 0, so the server creates any atom it
 * does not yet know. A missing reply leaves its field at XCB_ATOM_NONE.
 */
#include "x11_atoms.h"

#include <iterator>
#include <string_view>

#include "x11_connection.h"

namespace platform::x11 {

Atoms InternAtoms(Connection& c) {
    Atoms atoms;
    const struct {
        std::string_view name;
        xcb_atom_t Atoms::*slot;
    } kNames[] = {
        {"_NET_CLIENT_LIST_STACKING", &Atoms::netClientListStacking},
        {"_NET_CLIENT_LIST", &Atoms::netClientList},
        {"_NET_WM_NAME", &Atoms::netWmName},
        {"_NET_ACTIVE_WINDOW", &Atoms::netActiveWindow},
        {"_NET_SUPPORTING_WM_CHECK", &Atoms::netSupportingWmCheck},
        {"UTF8_STRING", &Atoms::utf8String},
        {"COMPOUND_TEXT", &Atoms::compoundText},
        {"WM_STATE", &Atoms::wmState},
        {"WM_PROTOCOLS", &Atoms::wmProtocols},
        {"WM_TAKE_FOCUS", &Atoms::wmTakeFocus},
        {"_NET_WM_PING", &Atoms::netWmPing},
        {"WM_DELETE_WINDOW", &Atoms::wmDeleteWindow},
        {"_NET_CLOSE_WINDOW", &Atoms::netCloseWindow},
        {"_NET_WM_STATE", &Atoms::netWmState},
        {"_NET_WM_STATE_MAXIMIZED_VERT", &Atoms::netWmStateMaximizedVert},
        {"_NET_WM_STATE_MAXIMIZED_HORZ", &Atoms::netWmStateMaximizedHorz},
        {"_NET_WM_STATE_HIDDEN", &Atoms::netWmStateHidden},
        {"WM_CHANGE_STATE", &Atoms::wmChangeState},
        {"_NET_MOVERESIZE_WINDOW", &Atoms::netMoveResizeWindow},
        {"_NET_FRAME_EXTENTS", &Atoms::netFrameExtents},
        {"_NET_REQUEST_FRAME_EXTENTS", &Atoms::netRequestFrameExtents},
        {"_NET_WM_PID", &Atoms::netWmPid},
        {"Scroll Lock", &Atoms::scrollLockIndicator},
    };
    // One cookie per table row; std::size keeps this array and both loops in step with the table.
    xcb_intern_atom_cookie_t cookies[std::size(kNames)];
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        cookies[i] = xcb_intern_atom(c.Xcb(), 0, static_cast<std::uint16_t>(kNames[i].name.size()),
                                     kNames[i].name.data());
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        Reply<xcb_intern_atom_reply_t> reply = c.Await(xcb_intern_atom_reply, cookies[i]);
        // Writes through the pointer-to-member, so the row for "WM_STATE" sets atoms.wmState.
        atoms.*kNames[i].slot = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

}  // namespace platform::x11
