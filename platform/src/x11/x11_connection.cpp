#include "x11_connection.h"

#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/thread_display.h"
#include "x11_xkb.h"

namespace platform::x11 {

void FreeDeleter::operator()(void* p) const {
    std::free(p);
}

struct ConnectionHolder {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<Connection> connection;
    // The DISPLAY value that last failed, so that the failure is reported once.
    std::optional<std::string> failedDisplay;
    bool reportedLoss = false;
    // When the connection was lost or the last attempt failed.
    std::optional<Clock::time_point> givenUpAt;
    // Connections given up for a new one: callers may still hold one across
    // a short unlocked sleep, so each is freed only after kRetiredLifetime.
    std::vector<std::pair<Clock::time_point, std::unique_ptr<Connection>>> retired;

    // Whether a display given up may be tried again now.
    bool MayRetry() const;
    // True while the unhealthy connection is kept (reported once); false
    // when it was retired to make room for a new one.
    bool KeepGivenUp();
    void Retire();
};

namespace {

// Longer than any wait that sleeps with the lock released while it holds a
// connection (window manager, activation and ping limits).
constexpr std::chrono::minutes kRetiredLifetime{5};

std::atomic<std::int64_t> g_reconnectIntervalMs{0};
std::atomic<std::uint64_t> g_generations{0};

std::mutex& GlobalMutex() {
    static std::mutex mutex;
    return mutex;
}

// The process's connection, or this thread's while it has a display of its
// own; used under the global lock either way.
ConnectionHolder& Holder() {
    static ConnectionHolder holder;
    thread_local ConnectionHolder threadHolder;
    return ThreadDisplay() ? threadHolder : holder;
}

}  // namespace

bool ConnectionHolder::MayRetry() const {
    const std::int64_t interval = g_reconnectIntervalMs.load();
    return interval > 0 && givenUpAt &&
           Clock::now() - *givenUpAt >= std::chrono::milliseconds(interval);
}

bool ConnectionHolder::KeepGivenUp() {
    if (!reportedLoss && !connection->m_unresponsive)
        ReportProblem("X display connection lost: keystrokes and window lookups do nothing");
    reportedLoss = true;
    if (!givenUpAt) givenUpAt = Clock::now();
    if (!MayRetry()) return true;
    Retire();
    return false;
}

void ConnectionHolder::Retire() {
    const auto now = Clock::now();
    std::erase_if(retired, [&](const auto& r) { return now - r.first > kRetiredLifetime; });
    retired.emplace_back(now, std::move(connection));
}

std::string DisplayName() {
    if (std::optional<std::string> own = ThreadDisplay()) return *own;
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

void DropThreadConnection() {
    if (!ThreadDisplay()) return;
    auto lock = Connection::Lock();
    Holder() = ConnectionHolder{};
}

std::unique_lock<std::mutex> Connection::Lock() {
    return std::unique_lock(GlobalMutex());
}

Connection* Connection::Get() {
    ConnectionHolder& holder = Holder();
    if (holder.connection) {
        if (holder.connection->Healthy()) return holder.connection.get();
        if (holder.KeepGivenUp()) return nullptr;
    }
    const std::string display = DisplayName();
    if (holder.failedDisplay == display && !holder.MayRetry()) return nullptr;
    int screen = 0;
    std::string reason = "no display is named";
    xcb_connection_t* xcb =
        display.empty() ? nullptr : ConnectWithinLimits(display, &screen, reason);
    if (!xcb) {
        if (holder.failedDisplay != display)
            ReportProblem("No X display (DISPLAY=\"" + display + "\": " + reason +
                          "): keystrokes are not sent and window lookups find nothing");
        holder.failedDisplay = display;
        holder.givenUpAt = ConnectionHolder::Clock::now();
        return nullptr;
    }
    if (holder.givenUpAt)
        ReportProblem("Connected to the X display again (DISPLAY=\"" + display + "\")");
    holder.connection.reset(new Connection(xcb, screen));
    holder.failedDisplay.reset();
    holder.givenUpAt.reset();
    holder.reportedLoss = false;
    // The server may stop answering during the first requests too.
    if (!holder.connection->Healthy()) return Get();
    return holder.connection.get();
}

Connection::Connection(xcb_connection_t* xcb, int screen)
    : m_xcb(xcb), m_screen(screen), m_generation(++g_generations) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem > 0) m_root = it.data->root;
    m_atoms = InternAtoms(*this);
    InitExtensions();
}

Connection::~Connection() {
    xcb_disconnect(m_xcb);
}

void Connection::InitExtensions() {
    auto xkb = xcb_xkb_use_extension(m_xcb, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    auto xtest = xcb_test_get_version(m_xcb, 2, 2);
    Reply<xcb_xkb_use_extension_reply_t> xkbReply = Await(xcb_xkb_use_extension_reply, xkb);
    Reply<xcb_test_get_version_reply_t> xtestReply = Await(xcb_test_get_version_reply, xtest);
    m_hasXkb = xkbReply && xkbReply->supported;
    m_hasXTest = xtestReply != nullptr;
    if (!m_hasXTest && Healthy())
        ReportProblem("The X display has no XTest extension: keystrokes cannot be sent");
}

void* Connection::AwaitSequence(unsigned int sequence, xcb_generic_error_t** error) {
    void* reply = nullptr;
    xcb_generic_error_t* failure = nullptr;
    WaitEnd end = WaitEnd::Broken;
    if (Healthy()) {
        end = AwaitReply(m_xcb, sequence, &reply, &failure);
    } else {
        xcb_discard_reply(m_xcb, sequence);
    }
    if (end == WaitEnd::TimedOut && !m_unresponsive) {
        m_unresponsive = true;
        ReportProblem(
            "The X server did not answer within " + std::to_string(kServerAnswerLimit.count()) +
            " ms: it is given up, keystrokes are not sent and window lookups find nothing");
    }
    if (error)
        *error = failure;
    else
        std::free(failure);
    return reply;
}

bool Connection::Check(xcb_void_cookie_t cookie) {
    // The error of a checked request is known once a later request has been
    // answered.
    if (!Sync()) {
        xcb_discard_reply(m_xcb, cookie.sequence);
        return false;
    }
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(m_xcb, cookie.sequence, &reply, &error)) return false;
    std::free(reply);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

bool Connection::Sync() {
    return Await(xcb_get_input_focus_reply, xcb_get_input_focus(m_xcb)) != nullptr;
}

bool Connection::Healthy() const {
    return !m_unresponsive && xcb_connection_has_error(m_xcb) == 0;
}

}  // namespace platform::x11

namespace platform {

void SetDisplayReconnectInterval(std::chrono::milliseconds interval) {
    x11::g_reconnectIntervalMs = interval.count();
}

}  // namespace platform
