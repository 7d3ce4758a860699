#include "x11_connection.h"

#include "x11_xkb.h"
#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>

#include "platform/diagnostics.h"

namespace platform::x11 {

void FreeDeleter::operator()(void* p) const { std::free(p); }

struct ConnectionHolder {
    std::unique_ptr<Connection> connection;
    // The DISPLAY value that last failed, so that the failure is reported once.
    std::optional<std::string> failedDisplay;
    bool reportedLoss = false;
};

namespace {

std::mutex& GlobalMutex() {
    static std::mutex mutex;
    return mutex;
}

ConnectionHolder& Holder() {
    static ConnectionHolder holder;
    return holder;
}

xcb_atom_t Intern(xcb_connection_t* xcb, xcb_intern_atom_cookie_t cookie) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(xcb, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

std::unique_lock<std::mutex> Connection::Lock() { return std::unique_lock(GlobalMutex()); }

Connection* Connection::Get() {
    ConnectionHolder& holder = Holder();
    if (holder.connection) {
        if (holder.connection->Healthy()) return holder.connection.get();
        if (!holder.reportedLoss) {
            ReportProblem("X display connection lost: keystrokes and window lookups do nothing");
            holder.reportedLoss = true;
        }
        return nullptr;
    }
    const std::string display = DisplayName();
    if (holder.failedDisplay == display) return nullptr;
    int screen = 0;
    xcb_connection_t* xcb = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        holder.failedDisplay = display;
        ReportProblem("No X display (DISPLAY=\"" + display +
                      "\"): keystrokes are not sent and window lookups find nothing");
        return nullptr;
    }
    holder.connection.reset(new Connection(xcb, screen));
    return holder.connection.get();
}

Connection::Connection(xcb_connection_t* xcb, int screen) : m_xcb(xcb), m_screen(screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem > 0) m_root = it.data->root;
    InternAtoms();
    InitExtensions();
}

Connection::~Connection() { xcb_disconnect(m_xcb); }

void Connection::InternAtoms() {
    auto ask = [this](const char* name) {
        return xcb_intern_atom(m_xcb, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    };
    // All requests first, then all replies: one round trip.
    auto stacking = ask("_NET_CLIENT_LIST_STACKING");
    auto clients = ask("_NET_CLIENT_LIST");
    auto name = ask("_NET_WM_NAME");
    auto active = ask("_NET_ACTIVE_WINDOW");
    auto check = ask("_NET_SUPPORTING_WM_CHECK");
    auto utf8 = ask("UTF8_STRING");
    auto state = ask("WM_STATE");
    auto protocols = ask("WM_PROTOCOLS");
    auto ping = ask("_NET_WM_PING");
    m_atoms.netClientListStacking = Intern(m_xcb, stacking);
    m_atoms.netClientList = Intern(m_xcb, clients);
    m_atoms.netWmName = Intern(m_xcb, name);
    m_atoms.netActiveWindow = Intern(m_xcb, active);
    m_atoms.netSupportingWmCheck = Intern(m_xcb, check);
    m_atoms.utf8String = Intern(m_xcb, utf8);
    m_atoms.wmState = Intern(m_xcb, state);
    m_atoms.wmProtocols = Intern(m_xcb, protocols);
    m_atoms.netWmPing = Intern(m_xcb, ping);
}

void Connection::InitExtensions() {
    auto xkb = xcb_xkb_use_extension(m_xcb, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    auto xtest = xcb_test_get_version(m_xcb, 2, 2);
    Reply<xcb_xkb_use_extension_reply_t> xkbReply(xcb_xkb_use_extension_reply(m_xcb, xkb, nullptr));
    Reply<xcb_test_get_version_reply_t> xtestReply(xcb_test_get_version_reply(m_xcb, xtest, nullptr));
    m_hasXkb = xkbReply && xkbReply->supported;
    m_hasXTest = xtestReply != nullptr;
    if (!m_hasXTest) ReportProblem("The X display has no XTest extension: keystrokes cannot be sent");
}

void Connection::Sync() {
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
}

bool Connection::Healthy() const { return xcb_connection_has_error(m_xcb) == 0; }

}  // namespace platform::x11
