// Top-level windows on X11: the window manager's client list (stacking order)
// and the root window's other children, their titles, states and owners, all
// read with pipelined requests.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_set>

#include "platform/display.h"
#include "x11_connection.h"
#include "x11_properties.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

// Titles longer than this are cut anyway by the callers; 1 KiB holds 255
// characters of UTF-8.
constexpr std::uint32_t kTitleLongs = 256;
// Windows read per round trip while enumerating.
constexpr std::size_t kBatch = 256;

std::string TextOf(const Connection& c, const xcb_get_property_reply_t* reply) {
    return x11::PropertyText(reply, c.Atom().compoundText);
}

// _NET_WM_NAME (UTF-8) when set; WM_NAME in its own encoding otherwise.
std::string TitleOf(const Connection& c, const xcb_get_property_reply_t* netName,
                    const xcb_get_property_reply_t* wmName) {
    std::string title = TextOf(c, netName);
    return title.empty() ? TextOf(c, wmName) : title;
}

HWND OwnerOf(const Connection& c, const xcb_get_property_reply_t* transientFor) {
    std::vector<xcb_window_t> owner = x11::WindowsOf(transientFor);
    if (owner.empty() || owner[0] == c.Root()) return kNoWindow;
    return owner[0];
}

struct TitleCookies {
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t wmName;
    xcb_get_property_cookie_t transientFor;
};

TitleCookies AskTitleAndOwner(const Connection& c, xcb_window_t window) {
    return {x11::AskProperty(c, window, c.Atom().netWmName, c.Atom().utf8String, kTitleLongs),
            x11::AskProperty(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleLongs),
            x11::AskProperty(c, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)};
}

// False when the window has gone (its property requests failed).
bool TakeTitleAndOwner(Connection& c, const TitleCookies& cookies, TopLevelWindow& out) {
    auto netName = x11::TakeProperty(c, cookies.netName);
    auto wmName = x11::TakeProperty(c, cookies.wmName);
    auto transient = x11::TakeProperty(c, cookies.transientFor);
    if (!wmName) return false;
    out.title = TitleOf(c, netName.get(), wmName.get());
    out.owner = OwnerOf(c, transient.get());
    return true;
}

// The managed windows, top first. Without a window manager: none.
std::vector<xcb_window_t> ManagedWindows(Connection& c, xcb_get_property_cookie_t stacking,
                                         xcb_get_property_cookie_t clients) {
    auto stackingReply = x11::TakeProperty(c, stacking);
    auto clientsReply = x11::TakeProperty(c, clients);
    std::vector<xcb_window_t> managed = x11::WindowsOf(stackingReply.get());
    if (managed.empty()) managed = x11::WindowsOf(clientsReply.get());
    std::reverse(managed.begin(), managed.end());  // the properties list bottom first
    return managed;
}

std::vector<xcb_window_t> RootChildren(Connection& c, xcb_query_tree_cookie_t tree) {
    Reply<xcb_query_tree_reply_t> reply = c.Await(xcb_query_tree_reply, tree);
    if (!reply) return {};
    xcb_window_t* children = xcb_query_tree_children(reply.get());
    std::vector<xcb_window_t> out(children, children + xcb_query_tree_children_length(reply.get()));
    std::reverse(out.begin(), out.end());
    return out;
}

// Managed windows are shown or minimised: visible.
std::vector<TopLevelWindow> ReadManaged(Connection& c, const std::vector<xcb_window_t>& windows,
                                        bool) {
    std::vector<TitleCookies> pending;
    pending.reserve(windows.size());
    for (xcb_window_t w : windows) pending.push_back(AskTitleAndOwner(c, w));
    // One round trip: the replies before it then arrive in a few large reads.
    c.Sync();
    std::vector<TopLevelWindow> out;
    out.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        TopLevelWindow window{windows[i], {}, true, kNoWindow};
        if (TakeTitleAndOwner(c, pending[i], window)) out.push_back(std::move(window));
    }
    return out;
}

// Windows the window manager does not manage. With a manager, the mapped ones
// are its own (frames, helpers) or pop-ups (menus, tips) and are left out;
// the unmapped ones are programs' hidden windows, listed as invisible.
// Without a manager every window is the program's own, visible when mapped.
std::vector<TopLevelWindow> ReadUnmanaged(Connection& c, const std::vector<xcb_window_t>& windows,
                                          bool managerRuns) {
    struct Pending {
        TitleCookies title;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t w : windows)
        pending.push_back({AskTitleAndOwner(c, w), xcb_get_window_attributes(c.Xcb(), w)});
    c.Sync();
    std::vector<TopLevelWindow> out;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        TopLevelWindow window{windows[i], {}, false, kNoWindow};
        const bool alive = TakeTitleAndOwner(c, pending[i].title, window);
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_window_attributes_reply_t> attributes =
            c.Await(xcb_get_window_attributes_reply, pending[i].attributes, &error);
        std::free(error);
        if (!alive || !attributes) continue;
        window.visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        if (managerRuns && (window.visible || attributes->override_redirect)) continue;
        out.push_back(std::move(window));
    }
    return out;
}

// An owner the user cannot see (a toolkit's hidden group leader, say) does
// not make a window owned: it is a top-level window like any other.
void ForgetHiddenOwners(std::vector<TopLevelWindow>& windows,
                        const std::unordered_set<xcb_window_t>& shown) {
    for (TopLevelWindow& window : windows)
        if (window.owner != kNoWindow && shown.count(window.owner) == 0) window.owner = kNoWindow;
}

}  // namespace

void EnumTopLevelWindows(const std::function<bool(const TopLevelWindow&)>& visit) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return;
    xcb_connection_t* xcb = c->Xcb();
    auto stacking = x11::AskProperty(*c, c->Root(), c->Atom().netClientListStacking,
                                     XCB_ATOM_WINDOW, UINT32_MAX / 4);
    auto clients =
        x11::AskProperty(*c, c->Root(), c->Atom().netClientList, XCB_ATOM_WINDOW, UINT32_MAX / 4);
    auto tree = xcb_query_tree(xcb, c->Root());
    const std::vector<xcb_window_t> managed = ManagedWindows(*c, stacking, clients);
    std::vector<xcb_window_t> children = RootChildren(*c, tree);
    const bool managerRuns = !managed.empty() || x11::WindowManagerRunning(*c);
    const std::unordered_set<xcb_window_t> managedSet(managed.begin(), managed.end());
    std::erase_if(children, [&](xcb_window_t w) { return managedSet.count(w) != 0; });

    // In batches, so that a search that ends early reads little; each batch
    // is one round trip.
    auto visitAll = [&](const std::vector<xcb_window_t>& windows, auto read) {
        for (std::size_t start = 0; start < windows.size(); start += kBatch) {
            const std::size_t end = std::min(windows.size(), start + kBatch);
            const std::vector<xcb_window_t> batch(
                windows.begin() + static_cast<std::ptrdiff_t>(start),
                windows.begin() + static_cast<std::ptrdiff_t>(end));
            std::vector<TopLevelWindow> found = read(*c, batch, managerRuns);
            if (managerRuns) ForgetHiddenOwners(found, managedSet);
            for (const TopLevelWindow& window : found)
                if (!visit(window)) return false;
        }
        return true;
    };
    if (visitAll(managed, ReadManaged)) visitAll(children, ReadUnmanaged);
}

std::vector<TopLevelWindow> ListTopLevelWindows() {
    std::vector<TopLevelWindow> out;
    EnumTopLevelWindows([&](const TopLevelWindow& window) {
        out.push_back(window);
        return true;
    });
    return out;
}

std::optional<std::string> ReadWindowTitle(HWND window) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return std::nullopt;
    TopLevelWindow out;
    if (!TakeTitleAndOwner(*c, AskTitleAndOwner(*c, window), out)) return std::nullopt;
    return out.title;
}

}  // namespace platform
