// Top-level windows on X11: the window manager's client list (stacking order)
// and the root window's other children, their titles, states and owners, all
// read with pipelined requests.
#include <xcb/xcb.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "platform/display.h"
#include "x11_connection.h"

namespace platform {
namespace {

using x11::Connection;
using x11::Reply;

// Titles longer than this are cut anyway by the callers; 1 KiB holds 255
// characters of UTF-8.
constexpr std::uint32_t kTitleLongs = 256;
// Windows read per round trip while enumerating.
constexpr std::size_t kBatch = 256;

xcb_get_property_cookie_t AskProperty(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(xcb, 0, window, property, type, 0, longs);
}

Reply<xcb_get_property_reply_t> TakeProperty(xcb_connection_t* xcb, xcb_get_property_cookie_t cookie) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(xcb, cookie, nullptr));
}

std::vector<xcb_window_t> WindowsOf(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) return {};
    auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<xcb_window_t>(data, data + count);
}

std::string Latin1ToUtf8(const char* data, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// _NET_WM_NAME is UTF-8; WM_NAME is Latin-1 (STRING) or, from some clients,
// UTF-8 as well.
std::string TitleOf(const Connection& c, const xcb_get_property_reply_t* netName,
                    const xcb_get_property_reply_t* wmName) {
    auto text = [](const xcb_get_property_reply_t* r) {
        return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                           static_cast<std::size_t>(xcb_get_property_value_length(r)));
    };
    if (netName && netName->format == 8 && netName->type == c.Atom().utf8String &&
        xcb_get_property_value_length(netName) > 0)
        return text(netName);
    if (wmName && wmName->format == 8 && xcb_get_property_value_length(wmName) > 0) {
        if (wmName->type == XCB_ATOM_STRING) {
            std::string latin = text(wmName);
            return Latin1ToUtf8(latin.data(), latin.size());
        }
        return text(wmName);
    }
    return {};
}

HWND OwnerOf(const Connection& c, const xcb_get_property_reply_t* transientFor) {
    std::vector<xcb_window_t> owner = WindowsOf(transientFor);
    if (owner.empty() || owner[0] == c.Root()) return kNoWindow;
    return owner[0];
}

struct TitleCookies {
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t wmName;
    xcb_get_property_cookie_t transientFor;
};

TitleCookies AskTitleAndOwner(const Connection& c, xcb_window_t window) {
    xcb_connection_t* xcb = c.Xcb();
    return {AskProperty(xcb, window, c.Atom().netWmName, c.Atom().utf8String, kTitleLongs),
            AskProperty(xcb, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleLongs),
            AskProperty(xcb, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)};
}

// False when the window has gone (its property requests failed).
bool TakeTitleAndOwner(const Connection& c, const TitleCookies& cookies, TopLevelWindow& out) {
    auto netName = TakeProperty(c.Xcb(), cookies.netName);
    auto wmName = TakeProperty(c.Xcb(), cookies.wmName);
    auto transient = TakeProperty(c.Xcb(), cookies.transientFor);
    if (!wmName) return false;
    out.title = TitleOf(c, netName.get(), wmName.get());
    out.owner = OwnerOf(c, transient.get());
    return true;
}

// The managed windows, top first. Without a window manager: none.
std::vector<xcb_window_t> ManagedWindows(const Connection& c, xcb_get_property_cookie_t stacking,
                                         xcb_get_property_cookie_t clients) {
    auto stackingReply = TakeProperty(c.Xcb(), stacking);
    auto clientsReply = TakeProperty(c.Xcb(), clients);
    std::vector<xcb_window_t> managed = WindowsOf(stackingReply.get());
    if (managed.empty()) managed = WindowsOf(clientsReply.get());
    std::reverse(managed.begin(), managed.end());  // the properties list bottom first
    return managed;
}

std::vector<xcb_window_t> RootChildren(const Connection& c, xcb_query_tree_cookie_t tree) {
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c.Xcb(), tree, nullptr));
    if (!reply) return {};
    xcb_window_t* children = xcb_query_tree_children(reply.get());
    std::vector<xcb_window_t> out(children, children + xcb_query_tree_children_length(reply.get()));
    std::reverse(out.begin(), out.end());
    return out;
}

// Waits for one reply sent after all pending requests: the replies before it
// then arrive in a few large reads instead of one wake-up each.
void AwaitAll(const Connection& c) {
    Reply<xcb_get_input_focus_reply_t> last(
        xcb_get_input_focus_reply(c.Xcb(), xcb_get_input_focus(c.Xcb()), nullptr));
}

// Managed windows are mapped or minimised: visible.
std::vector<TopLevelWindow> ReadManaged(const Connection& c, const std::vector<xcb_window_t>& windows) {
    std::vector<TitleCookies> pending;
    pending.reserve(windows.size());
    for (xcb_window_t w : windows) pending.push_back(AskTitleAndOwner(c, w));
    AwaitAll(c);
    std::vector<TopLevelWindow> out;
    out.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        TopLevelWindow window{windows[i], {}, true, kNoWindow};
        if (TakeTitleAndOwner(c, pending[i], window)) out.push_back(std::move(window));
    }
    return out;
}

// Windows the window manager does not manage (its own frames, hidden and
// override-redirect windows): visible when mapped.
std::vector<TopLevelWindow> ReadUnmanaged(const Connection& c, const std::vector<xcb_window_t>& windows) {
    struct Pending {
        TitleCookies title;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t w : windows)
        pending.push_back({AskTitleAndOwner(c, w), xcb_get_window_attributes(c.Xcb(), w)});
    AwaitAll(c);
    std::vector<TopLevelWindow> out;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        TopLevelWindow window{windows[i], {}, false, kNoWindow};
        bool alive = TakeTitleAndOwner(c, pending[i].title, window);
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c.Xcb(), pending[i].attributes, nullptr));
        if (!alive || !attributes) continue;
        window.visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        out.push_back(std::move(window));
    }
    return out;
}

HWND ActiveWindowLocked(const Connection& c) {
    auto reply = TakeProperty(
        c.Xcb(), AskProperty(c.Xcb(), c.Root(), c.Atom().netActiveWindow, XCB_ATOM_WINDOW, 1));
    std::vector<xcb_window_t> active = WindowsOf(reply.get());
    return active.empty() ? kNoWindow : active[0];
}

bool WindowManagerRunning(const Connection& c) {
    auto reply = TakeProperty(
        c.Xcb(), AskProperty(c.Xcb(), c.Root(), c.Atom().netSupportingWmCheck, XCB_ATOM_WINDOW, 1));
    return !WindowsOf(reply.get()).empty();
}

void RequestActivation(const Connection& c, HWND window, bool managed) {
    if (managed) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = c.Atom().netActiveWindow;
        event.data.data32[0] = 2;  // source: a pager, which window managers obey
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c.Xcb(), 0, c.Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c.Xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c.Xcb(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c.Xcb());
}

// With a window manager, active means announced as active and holding the
// input focus (the manager sets the two at different moments).
bool IsFocused(const Connection& c, HWND window, bool managed) {
    if (managed && ActiveWindowLocked(c) != window) return false;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c.Xcb(), xcb_get_input_focus(c.Xcb()), nullptr));
    return focus && focus->focus == window;
}

}  // namespace

bool DisplayNamed() {
    return !x11::DisplayName().empty();
}

bool DisplayAvailable() {
    auto lock = Connection::Lock();
    return Connection::Get() != nullptr;
}

void EnumTopLevelWindows(const std::function<bool(const TopLevelWindow&)>& visit) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c) return;
    xcb_connection_t* xcb = c->Xcb();
    auto stacking = AskProperty(xcb, c->Root(), c->Atom().netClientListStacking, XCB_ATOM_WINDOW, UINT32_MAX / 4);
    auto clients = AskProperty(xcb, c->Root(), c->Atom().netClientList, XCB_ATOM_WINDOW, UINT32_MAX / 4);
    auto tree = xcb_query_tree(xcb, c->Root());
    const std::vector<xcb_window_t> managed = ManagedWindows(*c, stacking, clients);
    std::vector<xcb_window_t> children = RootChildren(*c, tree);
    std::unordered_set<xcb_window_t> managedSet(managed.begin(), managed.end());
    std::erase_if(children, [&](xcb_window_t w) { return managedSet.count(w) != 0; });

    // In batches, so that a search that ends early reads little; each batch
    // is one round trip.
    auto visitAll = [&](const std::vector<xcb_window_t>& windows, auto read) {
        for (std::size_t start = 0; start < windows.size(); start += kBatch) {
            const std::size_t end = std::min(windows.size(), start + kBatch);
            const std::vector<xcb_window_t> batch(windows.begin() + static_cast<std::ptrdiff_t>(start),
                                                  windows.begin() + static_cast<std::ptrdiff_t>(end));
            for (const TopLevelWindow& window : read(*c, batch))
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

HWND ActiveWindow() {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    return c ? ActiveWindowLocked(*c) : kNoWindow;
}

bool ActivateWindow(HWND window) {
    using namespace std::chrono;
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || window == kNoWindow) return false;
    Reply<xcb_get_window_attributes_reply_t> exists(
        xcb_get_window_attributes_reply(c->Xcb(), xcb_get_window_attributes(c->Xcb(), window), nullptr));
    if (!exists) return false;
    const bool managed = WindowManagerRunning(*c);
    RequestActivation(*c, window, managed);
    // The window manager acts asynchronously; keys sent before it has moved
    // the focus would go to the previous window.
    const auto deadline = steady_clock::now() + seconds(2);
    while (!IsFocused(*c, window, managed)) {
        if (steady_clock::now() > deadline || !c->Healthy()) return false;
        lock.unlock();
        std::this_thread::sleep_for(milliseconds(1));
        lock.lock();
    }
    return true;
}

}  // namespace platform
