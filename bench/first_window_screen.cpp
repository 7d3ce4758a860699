/*
 * Tells when a newly started program's top-level window first shows painted content on an X
 * screen. Open subscribes to root-window events, records the windows already present in m_before
 * and copies the whole screen into m_snapshot. FindWindow then collects new windows as candidates,
 * from _NET_CLIENT_LIST and from map events, and rereads their titles until one matches.
 * WaitPainted repeatedly reads the middle of that window from the root window and compares it with
 * the snapshot. Both waits share Step for stop, program end and deadline, and WaitForEvents for
 * polling; failures record their text through Fail for LastError.
 */
#include "first_window_screen.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/stop_request.h"

namespace bench {
namespace {

// xcb hands each reply to the caller to release with free; Reply ties that to scope, and a failed
// request gives a null Reply that the callers check.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// Waiting for a window, events wake us; waiting for its paint, nothing does.
constexpr auto kEventStep = std::chrono::milliseconds(50);
// A paint sends no event to the root, so WaitPainted rereads the sample about every 2 ms unless
// events wake it sooner.
constexpr auto kPaintStep = std::chrono::milliseconds(2);
// The middle of the window that is compared, at most this many pixels square.
constexpr int kSampleSide = 200;
// Painted once this share (1/n) of the sample differs from the unpainted screen.
constexpr long kPaintedShareDivisor = 4;
// Both the bits per pixel the snapshot needs and the format of the client-list property values.
constexpr std::uint8_t kPixelBits = 32;
// Property reads ask for at most 1024 32-bit words (4096 bytes), so a longer client list or title
// is cut short.
constexpr std::uint32_t kMaxPropertyWords = 1024;
// How long the window manager may take to let go of an ended program's windows.
constexpr auto kEndedClientsWait = std::chrono::seconds(5);

}  // namespace

// Exact texts are tried first, then substrings; an empty `contains` text matches any title, and
// two empty lists match none.
bool TitleMatch::Matches(const std::string& title) const {
    for (const std::string& text : exact)
        if (title == text) return true;
    for (const std::string& text : contains)
        if (title.find(text) != std::string::npos) return true;
    return false;
}

ScreenWatch::~ScreenWatch() {
    if (m_connection) xcb_disconnect(m_connection);
}

// Returns false so that callers can write `return Fail(...)` or use it at the end of a `||`.
bool ScreenWatch::Fail(const std::string& what) {
    m_error = what;
    return false;
}

bool ScreenWatch::Open(std::string* error) {
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error is checked here and
    // the destructor still disconnects it.
    if (xcb_connection_has_error(m_connection)) {
        *error = "cannot connect to the X display";
        return false;
    }
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const std::uint32_t events =
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Subscribing before the windows are listed means a window mapped after that list still
    // reaches DrainEvents as a map event.
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &events);
    m_clientListAtom = Atom("_NET_CLIENT_LIST");
    m_netNameAtom = Atom("_NET_WM_NAME");
    m_utf8Atom = Atom("UTF8_STRING");
    m_pidAtom = Atom("_NET_WM_PID");
    // Runs before m_before and the snapshot are filled, so a window that is still going away is
    // neither recorded as present nor counted in the unpainted look.
    WaitForEndedClients();
    for (xcb_window_t window : ClientList()) m_before.insert(window);
    auto tree = Own(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // Root children are added too, so windows that no window manager lists in _NET_CLIENT_LIST
        // are also counted as already there.
        m_before.insert(children, children + xcb_query_tree_children_length(tree.get()));
    }
    if (!TakeSnapshot()) {
        *error = m_error;
        return false;
    }
    return true;
}

// A program ended a moment ago (the previous round's) may still show its
// window until the window manager lets go of it; the snapshot must not hold it.
void ScreenWatch::WaitForEndedClients() {
    const auto deadline = Clock::now() + kEndedClientsWait;
    while (HasEndedClient() && !platform::StopRequested() && Clock::now() < deadline)
        if (!WaitForEvents(std::min(deadline, Clock::now() + kEventStep))) return;
}

// A listed window counts as ended when its _NET_WM_PID names a process that no longer exists:
// signal 0 only checks, and ESRCH means no such process, while EPERM does not count. Windows
// without a one-word PID are skipped.
bool ScreenWatch::HasEndedClient() {
    for (xcb_window_t window : ClientList()) {
        auto reply = Own(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != sizeof(std::uint32_t)) continue;
        std::uint32_t pid = 0;
        std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    }
    return false;
}

bool ScreenWatch::TakeSnapshot() {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const int count = xcb_setup_pixmap_formats_length(setup);
    const auto format = std::find_if(formats, formats + count, [this](const xcb_format_t& f) {
        return f.depth == m_screen->root_depth;
    });
    // CountDiffering reads every pixel as one 32-bit word, so any other layout is refused.
    if (format == formats + count || format->bits_per_pixel != kPixelBits)
        return Fail("the screen does not keep 32 bits per pixel");
    // At depth 24 the mask is (1 << 24) - 1 = 0xFFFFFF, so the unused top byte never counts as a
    // change; at depth 32 all bits count, and the branch avoids shifting by 32.
    m_pixelMask = m_screen->root_depth >= kPixelBits ? ~0u : (1u << m_screen->root_depth) - 1u;
    // Computed in size_t: for example 1920 × 1080 = 2,073,600 pixels, that is 8,294,400 bytes
    // fetched in one request.
    const std::size_t pixels = std::size_t{m_screen->width_in_pixels} * m_screen->height_in_pixels;
    auto image = Own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, 0, 0,
                      m_screen->width_in_pixels, m_screen->height_in_pixels, ~0u),
        nullptr));
    const auto length =
        image ? static_cast<std::size_t>(xcb_get_image_data_length(image.get())) : 0;
    if (length < pixels * sizeof(std::uint32_t)) return Fail("cannot read the screen");
    m_snapshot.resize(pixels);
    std::memcpy(m_snapshot.data(), xcb_get_image_data(image.get()), pixels * sizeof(std::uint32_t));
    return true;
}

xcb_atom_t ScreenWatch::Atom(const char* name) {
    auto reply = Own(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    // XCB_ATOM_NONE when interning fails; property reads with it then return no value.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<xcb_window_t> ScreenWatch::ClientList() {
    auto reply = Own(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, m_screen->root, m_clientListAtom,
                                                XCB_ATOM_WINDOW, 0, kMaxPropertyWords),
                               nullptr));
    // Empty when no window manager sets _NET_CLIENT_LIST or its format is not 32 bits.
    if (!reply || reply->format != kPixelBits) return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_window_t);
    return {windows, windows + count};
}

// Prefers _NET_WM_NAME as UTF8_STRING and falls back to WM_NAME as STRING; the bytes are taken as
// they are, and the title is empty when neither has a value.
std::string ScreenWatch::TitleOf(xcb_window_t window) {
    for (const auto& [property, type] :
         {std::pair{m_netNameAtom, m_utf8Atom},
          std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_STRING}}}) {
        auto reply = Own(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, property, type, 0, kMaxPropertyWords),
            nullptr));
        if (!reply) continue;
        const int length = xcb_get_property_value_length(reply.get());
        if (length > 0)
            return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                    static_cast<std::size_t>(length)};
    }
    return {};
}

// New windows are watched for title changes: a program may name its window
// only after showing it.
void ScreenWatch::AddCandidate(xcb_window_t window) {
    // Each new window is subscribed once; its property-change events then wake FindWindow so that
    // a later title is read.
    if (m_before.count(window) != 0 || !m_candidates.insert(window).second) return;
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &events);
}

// Top-level windows that map without a window manager are candidates too;
// everything else only wakes the wait (errors of windows gone meanwhile too).
bool ScreenWatch::DrainEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Masking off 0x80 lets events delivered through SendEvent count as well.
        if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            // Only direct children of the root, leaving out override-redirect windows such as
            // menus and tooltips.
            if (map->event == m_screen->root && !map->override_redirect) AddCandidate(map->window);
        }
        std::free(event);
    }
    // True while the connection is sound.
    return !xcb_connection_has_error(m_connection) || Fail("the X connection broke");
}

// Waits for X events, a signal or the step, whichever comes first.
bool ScreenWatch::WaitForEvents(Clock::time_point deadline) {
    // Flushes first so that pending requests, such as new event subscriptions, reach the server
    // before the sleep.
    xcb_flush(m_connection);
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    // Rounded up so that 0.3 ms left waits 1 ms instead of spinning; a deadline already past gives
    // 0. The poll result is ignored because DrainEvents reads whatever arrived.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    ::poll(&fd, 1, static_cast<int>(std::max<long>(0, left.count())));
    return DrainEvents();
}

// One round of a wait: nullopt to go on, else how the wait ends.
std::optional<WaitResult> ScreenWatch::Step(Clock::time_point deadline,
                                            const StillRunning& running) {
    // Order matters: a stop request wins, then a program that ended, then the deadline, so a
    // program that ended after the deadline is reported as failed.
    if (platform::StopRequested()) return WaitResult::kStopped;
    if (!running()) {
        Fail("the program ended before its window was painted");
        return WaitResult::kFailed;
    }
    if (Clock::now() >= deadline) return WaitResult::kTimedOut;
    return std::nullopt;
}

WaitResult ScreenWatch::FindWindow(const TitleMatch& match, Clock::time_point deadline,
                                   const StillRunning& running, xcb_window_t* found) {
    for (;;) {
        // The list is reread each round, so listed windows still become candidates when no map
        // event of theirs reaches the root.
        for (xcb_window_t window : ClientList()) AddCandidate(window);
        for (xcb_window_t window : m_candidates) {
            const std::string title = TitleOf(window);
            // operator[] creates an empty entry the first time, so a window whose first title is
            // empty is not printed.
            if (m_verbose && m_titles[window] != title)
                std::fprintf(stderr, "bench_first_window: window 0x%x is \"%s\"\n", window,
                             title.c_str());
            m_titles[window] = title;
            // Candidates are tried in ascending window id; the first match wins.
            if (match.Matches(title)) {
                *found = window;
                return WaitResult::kDone;
            }
        }
        if (auto end = Step(deadline, running)) return *end;
        if (!WaitForEvents(std::min(deadline, Clock::now() + kEventStep)))
            return WaitResult::kFailed;
    }
}

WaitResult ScreenWatch::WaitPainted(xcb_window_t window, Clock::time_point deadline,
                                    const StillRunning& running) {
    for (;;) {
        Rect rect;
        // Sampling fails while the window is not yet viewable; the loop then keeps waiting.
        if (SampleRect(window, &rect) && LooksPainted(rect)) return WaitResult::kDone;
        if (auto end = Step(deadline, running)) return *end;
        if (!WaitForEvents(std::min(deadline, Clock::now() + kPaintStep)))
            return WaitResult::kFailed;
    }
}

// The middle of the window's part on the screen, once it is viewable.
bool ScreenWatch::SampleRect(xcb_window_t window, Rect* rect) {
    auto attributes = Own(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    auto geometry =
        Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto origin = Own(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0),
        nullptr));
    if (!geometry || !origin) return false;
    // Example: a window at (-100, 50), 800 × 600 on a 1920 × 1080 screen gives left 0, top 50,
    // right 700, bottom 650; the sample is 200 × 200 at x = 0 + (700 - 200) / 2 = 250, y = 50 +
    // (600 - 200) / 2 = 250.
    const int left = std::max(0, int{origin->dst_x});
    const int top = std::max(0, int{origin->dst_y});
    const int right = std::min(int{m_screen->width_in_pixels}, origin->dst_x + geometry->width);
    const int bottom = std::min(int{m_screen->height_in_pixels}, origin->dst_y + geometry->height);
    if (right <= left || bottom <= top) return false;
    rect->width = std::min(kSampleSide, right - left);
    rect->height = std::min(kSampleSide, bottom - top);
    rect->x = left + (right - left - rect->width) / 2;
    rect->y = top + (bottom - top - rect->height) / 2;
    return true;
}

// Read from the root window, so that what is compared is what shows.
bool ScreenWatch::LooksPainted(const Rect& rect) {
    // The root image holds whatever covers the window too, so a window hidden by another compares
    // what is on top.
    auto image = Own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root,
                      static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
                      static_cast<std::uint16_t>(rect.width),
                      static_cast<std::uint16_t>(rect.height), ~0u),
        nullptr));
    // At most kSampleSide squared, 40,000 pixels.
    const long total = long{rect.width} * rect.height;
    if (!image || xcb_get_image_data_length(image.get()) < total * long{sizeof(std::uint32_t)})
        return false;
    const long differing = CountDiffering(rect, xcb_get_image_data(image.get()));
    // Printed only when the count changes, so a 2 ms loop does not flood standard error.
    if (m_verbose && differing != m_lastDiffering)
        std::fprintf(stderr, "bench_first_window: %ld of %ld pixels changed\n", differing, total);
    m_lastDiffering = differing;
    // Example: a 200 × 200 sample is painted once 10,000 or more of its 40,000 pixels differ.
    return differing * kPaintedShareDivisor >= total;
}

// Pixels of `rect` (as `pixels` holds it now) unlike the screen at Open.
long ScreenWatch::CountDiffering(const Rect& rect, const std::uint8_t* pixels) const {
    const auto width = static_cast<std::size_t>(rect.width);
    const std::size_t screenWidth = m_screen->width_in_pixels;
    long differing = 0;
    for (std::size_t row = 0; row < static_cast<std::size_t>(rect.height); ++row) {
        // The fetched image rows are rect.width pixels long, but snapshot rows span the whole
        // screen, so each snapshot row starts at (y + row) × screen width + x.
        const std::uint32_t* before = m_snapshot.data() +
                                      (static_cast<std::size_t>(rect.y) + row) * screenWidth +
                                      static_cast<std::size_t>(rect.x);
        for (std::size_t column = 0; column < width; ++column) {
            std::uint32_t now = 0;
            // memcpy reads each 4-byte pixel without assuming the reply data is aligned.
            std::memcpy(&now, pixels + (row * width + column) * sizeof now, sizeof now);
            // Only the bits in m_pixelMask are compared, so padding bits never count.
            if (((now ^ before[column]) & m_pixelMask) != 0) ++differing;
        }
    }
    return differing;
}

}  // namespace bench
