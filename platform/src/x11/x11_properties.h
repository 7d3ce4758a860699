#pragma once
// Reading window properties through the shared connection, every reply
// waited for within the connection's limits.
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "x11_connection.h"

namespace platform::x11 {

xcb_get_property_cookie_t AskProperty(const Connection& c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t longs);
// Null when the window or the server has gone.
Reply<xcb_get_property_reply_t> TakeProperty(Connection& c, xcb_get_property_cookie_t cookie);

// The windows a WINDOW property lists.
std::vector<xcb_window_t> WindowsOf(const xcb_get_property_reply_t* reply);

// The 32-bit items of a property; empty when the window or property is missing.
std::vector<std::uint32_t> Cardinals(Connection& c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type);

// The text of a title property as UTF-8: STRING is Latin-1, COMPOUND_TEXT
// (the atom the connection interned) is converted, anything else is taken
// as UTF-8. Empty for a missing or non-text property.
std::string PropertyText(const xcb_get_property_reply_t* reply, xcb_atom_t compoundText);

// Whether an EWMH window manager runs on the display.
bool WindowManagerRunning(Connection& c);

}  // namespace platform::x11
