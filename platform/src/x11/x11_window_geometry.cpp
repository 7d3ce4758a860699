// Window position and size: the outer rectangle (the window manager's frame
// included), moving and sizing through the window manager, and the screen.
//
// A window manager may not give a window the exact size asked for: it keeps
// to the window's size hints (minimum, maximum, a terminal's character grid).
// The wait after a request ends when the window has the size the hints allow.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "platform/diagnostics.h"
#include "platform/window_control.h"
#include "x11_connection.h"
#include "x11_properties.h"
#include "x11_window_wait.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

constexpr std::uint32_t kSourcePager = 2;  // requests from a pager are obeyed
constexpr std::uint32_t kNorthWestGravity = 1;
constexpr std::uint32_t kMoveResizeAll = 0xFu << 8;  // x, y, width and height given
constexpr int kSourceShift = 12;

// WM_NORMAL_HINTS: the fields and flags we keep to.
enum SizeHint : std::size_t {
    kFlags = 0,
    kMinWidth = 5,
    kMinHeight = 6,
    kMaxWidth = 7,
    kMaxHeight = 8,
    kWidthInc = 9,
    kHeightInc = 10,
    kBaseWidth = 15,
    kBaseHeight = 16,
    kSizeHintFields = 18,
};
constexpr std::uint32_t kHasMinSize = 16;
constexpr std::uint32_t kHasMaxSize = 32;
constexpr std::uint32_t kHasResizeInc = 64;
constexpr std::uint32_t kHasBaseSize = 256;

struct Frame {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};

Frame FrameOf(Connection& c, HWND window) {
    std::vector<std::uint32_t> f =
        x11::Cardinals(c, window, c.Atom().netFrameExtents, XCB_ATOM_CARDINAL);
    f.resize(4, 0);  // left, right, top, bottom
    return {static_cast<std::int32_t>(f[0]), static_cast<std::int32_t>(f[1]),
            static_cast<std::int32_t>(f[2]), static_cast<std::int32_t>(f[3])};
}

std::optional<RECT> OuterRect(Connection& c, HWND window) {
    auto geometryCookie = xcb_get_geometry(c.Xcb(), window);
    auto originCookie = xcb_translate_coordinates(c.Xcb(), window, c.Root(), 0, 0);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry =
        c.Await(xcb_get_geometry_reply, geometryCookie, &error);
    std::free(error);
    error = nullptr;
    Reply<xcb_translate_coordinates_reply_t> origin =
        c.Await(xcb_translate_coordinates_reply, originCookie, &error);
    std::free(error);
    if (!geometry || !origin) return std::nullopt;
    const Frame frame = FrameOf(c, window);
    RECT r;
    r.left = origin->dst_x - frame.left;
    r.top = origin->dst_y - frame.top;
    r.right = origin->dst_x + geometry->width + frame.right;
    r.bottom = origin->dst_y + geometry->height + frame.bottom;
    return r;
}

// One side of the client area as the size hints allow it (ICCCM 4.1.2.3).
std::int32_t Allowed(const std::vector<std::uint32_t>& hints, std::int32_t asked, SizeHint minField,
                     SizeHint maxField, SizeHint incField, SizeHint baseField) {
    const std::uint32_t flags = hints[kFlags];
    const auto field = [&](SizeHint f) { return static_cast<std::int32_t>(hints[f]); };
    // The base size stands in for a missing minimum, and the other way round.
    const std::int32_t base = (flags & kHasBaseSize)  ? field(baseField)
                              : (flags & kHasMinSize) ? field(minField)
                                                      : 0;
    const std::int32_t minimum = (flags & kHasMinSize)    ? field(minField)
                                 : (flags & kHasBaseSize) ? field(baseField)
                                                          : 1;
    std::int32_t size = std::max(asked, std::max(minimum, 1));
    if ((flags & kHasMaxSize) && field(maxField) > 0) size = std::min(size, field(maxField));
    const std::int32_t step = (flags & kHasResizeInc) ? field(incField) : 0;
    if (step > 1 && size > base) size = base + (size - base) / step * step;
    return std::max(size, minimum);
}

// The client size the window manager will settle on for the asked size.
POINT SettledClientSize(Connection& c, HWND window, std::int32_t width, std::int32_t height) {
    std::vector<std::uint32_t> hints =
        x11::Cardinals(c, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (hints.size() < kSizeHintFields) return POINT{width, height};
    return POINT{Allowed(hints, width, kMinWidth, kMaxWidth, kWidthInc, kBaseWidth),
                 Allowed(hints, height, kMinHeight, kMaxHeight, kHeightInc, kBaseHeight)};
}

bool RequestGeometry(Connection& c, HWND window, const RECT& outer, std::uint32_t width,
                     std::uint32_t height) {
    if (x11::WindowManagerRunning(c)) {
        // North-west gravity: (x, y) is where the frame's corner goes.
        const std::uint32_t flags =
            kNorthWestGravity | kMoveResizeAll | (kSourcePager << kSourceShift);
        return x11::SendClientMessage(c, window, c.Root(), c.Atom().netMoveResizeWindow,
                                      {flags, static_cast<std::uint32_t>(outer.left),
                                       static_cast<std::uint32_t>(outer.top), width, height});
    }
    const std::uint32_t values[] = {static_cast<std::uint32_t>(outer.left),
                                    static_cast<std::uint32_t>(outer.top), width, height};
    return c.Check(xcb_configure_window_checked(c.Xcb(), window,
                                                XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                                    XCB_CONFIG_WINDOW_WIDTH |
                                                    XCB_CONFIG_WINDOW_HEIGHT,
                                                values));
}

}  // namespace

std::optional<RECT> GetWindowRect(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return std::nullopt;
    return OuterRect(*c, window);
}

bool SetWindowRect(HWND window, const RECT& outer) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow || !OuterRect(*c, window)) return false;
    const Frame frame = FrameOf(*c, window);
    const std::int32_t width = std::max(1, outer.right - outer.left - frame.left - frame.right);
    const std::int32_t height = std::max(1, outer.bottom - outer.top - frame.top - frame.bottom);
    if (!RequestGeometry(*c, window, outer, static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height)))
        return false;
    const POINT settled = SettledClientSize(*c, window, width, height);
    RECT expected = outer;
    expected.right = outer.left + settled.x + frame.left + frame.right;
    expected.bottom = outer.top + settled.y + frame.top + frame.bottom;
    const bool carriedOut = x11::AwaitChange(lock, *c, window, [&] {
        const std::optional<RECT> r = OuterRect(*c, window);
        return r && (*r == outer || *r == expected);
    });
    if (!carriedOut && x11::Exists(*c, window))
        ReportProblem("The window manager did not give window " + std::to_string(window) +
                      " the rectangle (" + std::to_string(outer.left) + "," +
                      std::to_string(outer.top) + ")-(" + std::to_string(outer.right) + "," +
                      std::to_string(outer.bottom) + ") within " +
                      std::to_string(x11::kWindowManagerLimit.count()) + " ms");
    return true;
}

std::optional<POINT> ScreenSize() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return std::nullopt;
    Reply<xcb_get_geometry_reply_t> root =
        c->Await(xcb_get_geometry_reply, xcb_get_geometry(c->Xcb(), c->Root()));
    if (!root) return std::nullopt;
    return POINT{root->width, root->height};
}

}  // namespace platform
