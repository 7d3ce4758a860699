#include "x11_properties.h"

#include <cstdlib>
#include <string_view>

#include "x11_compound_text.h"

namespace platform::x11 {

// Enough for every list property the backend reads.
constexpr std::uint32_t kListLongs = 64;

xcb_get_property_cookie_t AskProperty(const Connection& c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(c.Xcb(), 0, window, property, type, 0, longs);
}

Reply<xcb_get_property_reply_t> TakeProperty(Connection& c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply = c.Await(xcb_get_property_reply, cookie, &error);
    std::free(error);
    return reply;
}

std::vector<xcb_window_t> WindowsOf(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) return {};
    auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<xcb_window_t>(data, data + count);
}

std::vector<std::uint32_t> Cardinals(Connection& c, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply =
        TakeProperty(c, AskProperty(c, window, property, type, kListLongs));
    if (!reply || reply->format != 32) return {};
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

std::string PropertyText(const xcb_get_property_reply_t* reply, xcb_atom_t compoundText) {
    if (!reply || reply->format != 8) return {};
    const std::string_view bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                                 static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    if (reply->type == XCB_ATOM_STRING) return Latin1ToUtf8(bytes);
    if (reply->type == compoundText) return CompoundTextToUtf8(bytes);
    return SanitizeUtf8(bytes);  // UTF8_STRING, and what some clients write
}

bool WindowManagerRunning(Connection& c) {
    return !Cardinals(c, c.Root(), c.Atom().netSupportingWmCheck, XCB_ATOM_WINDOW).empty();
}

}  // namespace platform::x11
