// The watched window list: a connection of its own that selects property
// and structure changes on the root window and property changes on every
// top-level window, and a cache of their titles, owners and map states.
// Events are read when a caller looks, without waiting: nothing runs while
// nobody asks, no thread has to be stopped, and the server keeps what
// happened meanwhile queued. Only what the events name is read again.
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/stop_request.h"
#include "platform/window_watch.h"
#include "x11_connection.h"
#include "x11_properties.h"

namespace platform {
namespace {

using std::chrono::steady_clock;
using x11::Reply;

constexpr std::uint8_t kEventTypeMask = 0x7F;
// As the window list reads them: 1 KiB of title, and whole window lists.
constexpr std::uint32_t kTitleLongs = 256;
constexpr std::uint32_t kListLongs = UINT32_MAX / 4;
constexpr std::uint32_t kRootEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr std::uint32_t kWindowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

std::atomic<unsigned long long> g_windowReads{0};

struct WatchAtoms {
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
};

// What the cache knows of one window.
struct Known {
    std::string title;
    HWND owner = kNoWindow;
    bool mapped = false;
    bool overrideRedirect = false;
};

// A reply on the watch's connection within the usual limits; null when the
// request failed (the window has gone) or the server did not answer (then
// `lost` is set).
template <class R>
Reply<R> AwaitOn(xcb_connection_t* xcb, unsigned int sequence, bool& lost) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const x11::WaitEnd end = x11::AwaitReply(xcb, sequence, &reply, &error);
    std::free(error);
    if (end != x11::WaitEnd::Answered) lost = true;
    return Reply<R>(static_cast<R*>(reply));
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* xcb, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(xcb, 0, window, property, type, 0, longs);
}

std::vector<xcb_window_t> WindowsIn(const xcb_get_property_reply_t* reply) {
    std::vector<xcb_window_t> windows = x11::WindowsOf(reply);
    std::reverse(windows.begin(), windows.end());  // the properties list bottom first
    return windows;
}

class Watch {
  public:
    void Visit(const std::function<bool(const TopLevelWindow&)>& visit, WatchRead read) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!Ready()) return;
        if ((read == WatchRead::Settled && !Settle()) || !Drain() || !Refresh()) {
            Lose();
            return;
        }
        for (const TopLevelWindow& window : m_view)
            if (!visit(window)) return;
    }

  private:
    // Connected, or connected now; false while the retry interval runs.
    bool Ready() {
        if (m_xcb) return true;
        const auto now = steady_clock::now();
        if (now < m_nextAttempt) return false;
        m_nextAttempt = now + kWindowWatchRetry;
        std::string reason = "no display is named";
        const std::string display = x11::DisplayName();
        int screen = 0;
        m_xcb = display.empty() ? nullptr : x11::ConnectWithinLimits(display, &screen, reason);
        if (m_xcb && !Prepare(screen))
            reason = "the X server did not answer, or has no such screen";
        if (!m_xcb) {
            if (!m_reported) ReportProblem("Window triggers see no windows: " + reason);
            m_reported = true;
            return false;
        }
        m_reported = false;
        return true;
    }

    // The root window, the atoms and the root's events; false (connection
    // closed) when the server does not answer.
    bool Prepare(int screen) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem <= 0) {
            Close();
            return false;
        }
        m_root = it.data->root;
        xcb_change_window_attributes(m_xcb, m_root, XCB_CW_EVENT_MASK, &kRootEvents);
        const char* names[] = {"_NET_CLIENT_LIST",
                               "_NET_CLIENT_LIST_STACKING",
                               "_NET_SUPPORTING_WM_CHECK",
                               "_NET_WM_NAME",
                               "UTF8_STRING",
                               "COMPOUND_TEXT"};
        xcb_atom_t* slots[] = {&m_atoms.clientList,        &m_atoms.clientListStacking,
                               &m_atoms.supportingWmCheck, &m_atoms.netWmName,
                               &m_atoms.utf8String,        &m_atoms.compoundText};
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char* name : names)
            cookies.push_back(
                xcb_intern_atom(m_xcb, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
        bool lost = false;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            auto reply = AwaitOn<xcb_intern_atom_reply_t>(m_xcb, cookies[i].sequence, lost);
            if (reply) *slots[i] = reply->atom;
        }
        m_structureStale = true;
        if (lost) Close();
        return !lost;
    }

    // The server went away or stopped answering (a stop request ends the
    // wait too, and is not worth a report).
    void Lose() {
        if (!m_reported && !StopRequested()) {
            ReportProblem("Window triggers lost the X display; it is tried again every " +
                          std::to_string(kWindowWatchRetry.count()) + " s");
            m_reported = true;
        }
        Close();
    }

    // Forgets the connection and everything learned through it.
    void Close() {
        if (!m_xcb) return;
        xcb_disconnect(m_xcb);
        m_xcb = nullptr;
        m_known.clear();
        m_managed.clear();
        m_children.clear();
        m_view.clear();
        m_staleWindows.clear();
        m_nextAttempt = steady_clock::now() + kWindowWatchRetry;
    }

    bool Settle() {
        bool lost = false;
        AwaitOn<xcb_get_input_focus_reply_t>(m_xcb, xcb_get_input_focus(m_xcb).sequence, lost);
        return !lost;
    }

    // Takes every event that has arrived; false when the connection broke.
    bool Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            Take(event);
            std::free(event);
        }
        return xcb_connection_has_error(m_xcb) == 0;
    }

    void Take(const xcb_generic_event_t* event) {
        switch (event->response_type & kEventTypeMask) {
            case XCB_PROPERTY_NOTIFY:
                TakeProperty(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
                break;
            case XCB_CREATE_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_REPARENT_NOTIFY:
                m_structureStale = true;
                break;
            case XCB_MAP_NOTIFY: {
                const auto& map = *reinterpret_cast<const xcb_map_notify_event_t*>(event);
                SetMapped(map.event, map.window, true);
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto& unmap = *reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
                SetMapped(unmap.event, unmap.window, false);
                break;
            }
            default:
                break;  // errors of requests for windows that went, and the rest
        }
    }

    void TakeProperty(const xcb_property_notify_event_t& change) {
        if (change.window == m_root) {
            if (change.atom == m_atoms.clientList || change.atom == m_atoms.clientListStacking ||
                change.atom == m_atoms.supportingWmCheck)
                m_structureStale = true;
            return;
        }
        const bool title = change.atom == XCB_ATOM_WM_NAME || change.atom == m_atoms.netWmName ||
                           change.atom == XCB_ATOM_WM_TRANSIENT_FOR;
        if (title && m_known.count(change.window) != 0) m_staleWindows.insert(change.window);
    }

    void SetMapped(xcb_window_t parent, xcb_window_t window, bool mapped) {
        auto known = m_known.find(window);
        if (parent != m_root || known == m_known.end()) return;
        known->second.mapped = mapped;
        m_viewStale = true;
    }

    // Reads what the events made stale; false when the server did not answer.
    bool Refresh() {
        if (m_structureStale && !ReadStructure()) return false;
        if (!m_staleWindows.empty()) {
            const std::vector<xcb_window_t> stale(m_staleWindows.begin(), m_staleWindows.end());
            m_staleWindows.clear();
            if (!ReadWindows(stale)) return false;
        }
        if (m_viewStale) BuildView();
        return true;
    }

    // The client lists, the root's children and whether a window manager
    // runs; windows new to the cache are marked for reading.
    bool ReadStructure() {
        const auto stacking =
            AskProperty(m_xcb, m_root, m_atoms.clientListStacking, XCB_ATOM_WINDOW, kListLongs);
        const auto clients =
            AskProperty(m_xcb, m_root, m_atoms.clientList, XCB_ATOM_WINDOW, kListLongs);
        const auto check =
            AskProperty(m_xcb, m_root, m_atoms.supportingWmCheck, XCB_ATOM_WINDOW, 1);
        const auto tree = xcb_query_tree(m_xcb, m_root);
        bool lost = false;
        auto stackingReply = AwaitOn<xcb_get_property_reply_t>(m_xcb, stacking.sequence, lost);
        auto clientsReply = AwaitOn<xcb_get_property_reply_t>(m_xcb, clients.sequence, lost);
        auto checkReply = AwaitOn<xcb_get_property_reply_t>(m_xcb, check.sequence, lost);
        auto treeReply = AwaitOn<xcb_query_tree_reply_t>(m_xcb, tree.sequence, lost);
        if (lost) return false;
        m_managed = WindowsIn(stackingReply.get());
        if (m_managed.empty()) m_managed = WindowsIn(clientsReply.get());
        m_managerRuns = !m_managed.empty() || !x11::WindowsOf(checkReply.get()).empty();
        m_children.clear();
        if (treeReply) {
            const xcb_window_t* children = xcb_query_tree_children(treeReply.get());
            m_children.assign(children, children + xcb_query_tree_children_length(treeReply.get()));
            std::reverse(m_children.begin(), m_children.end());
        }
        m_structureStale = false;
        ForgetAndMarkNew();
        return true;
    }

    void ForgetAndMarkNew() {
        std::unordered_set<xcb_window_t> present(m_managed.begin(), m_managed.end());
        present.insert(m_children.begin(), m_children.end());
        std::erase_if(m_known, [&](const auto& entry) { return present.count(entry.first) == 0; });
        std::erase_if(m_staleWindows,
                      [&](xcb_window_t window) { return present.count(window) == 0; });
        for (xcb_window_t window : present)
            if (m_known.count(window) == 0) m_staleWindows.insert(window);
        m_viewStale = true;
    }

    struct Pending {
        xcb_get_property_cookie_t netName;
        xcb_get_property_cookie_t wmName;
        xcb_get_property_cookie_t transientFor;
        xcb_get_window_attributes_cookie_t attributes;
    };

    // Selects the window's events before reading it, so that no change
    // between the read and the selection goes unseen.
    Pending Ask(xcb_window_t window) {
        xcb_change_window_attributes(m_xcb, window, XCB_CW_EVENT_MASK, &kWindowEvents);
        return {
            AskProperty(m_xcb, window, m_atoms.netWmName, m_atoms.utf8String, kTitleLongs),
            AskProperty(m_xcb, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleLongs),
            AskProperty(m_xcb, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
            xcb_get_window_attributes(m_xcb, window)};
    }

    // Nothing when the window has gone.
    std::optional<Known> TakeWindow(const Pending& pending, bool& lost) {
        auto netName = AwaitOn<xcb_get_property_reply_t>(m_xcb, pending.netName.sequence, lost);
        auto wmName = AwaitOn<xcb_get_property_reply_t>(m_xcb, pending.wmName.sequence, lost);
        auto transient =
            AwaitOn<xcb_get_property_reply_t>(m_xcb, pending.transientFor.sequence, lost);
        auto attributes =
            AwaitOn<xcb_get_window_attributes_reply_t>(m_xcb, pending.attributes.sequence, lost);
        if (!wmName || !attributes) return std::nullopt;
        Known known;
        known.title = x11::PropertyText(netName.get(), m_atoms.compoundText);
        if (known.title.empty())
            known.title = x11::PropertyText(wmName.get(), m_atoms.compoundText);
        const std::vector<xcb_window_t> owner = x11::WindowsOf(transient.get());
        if (!owner.empty() && owner[0] != m_root) known.owner = owner[0];
        known.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        known.overrideRedirect = attributes->override_redirect != 0;
        return known;
    }

    // All requests first, then all replies: one round trip for the lot.
    bool ReadWindows(const std::vector<xcb_window_t>& windows) {
        std::vector<Pending> pending;
        pending.reserve(windows.size());
        for (xcb_window_t window : windows) pending.push_back(Ask(window));
        bool lost = false;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            std::optional<Known> known = TakeWindow(pending[i], lost);
            if (known)
                m_known[windows[i]] = std::move(*known);
            else
                m_known.erase(windows[i]);
        }
        g_windowReads += windows.size();
        m_viewStale = true;
        return !lost;
    }

    // The windows as EnumTopLevelWindows lists them: the managed ones, then
    // the program's hidden windows (or, without a window manager, every
    // child of the root); an owner the user cannot see does not count.
    void BuildView() {
        const std::unordered_set<xcb_window_t> managed(m_managed.begin(), m_managed.end());
        auto add = [&](xcb_window_t id, const Known& known, bool visible) {
            HWND owner = known.owner;
            if (m_managerRuns && managed.count(owner) == 0) owner = kNoWindow;
            m_view.push_back({id, known.title, visible, owner});
        };
        m_view.clear();
        for (xcb_window_t window : m_managed)
            if (auto known = m_known.find(window); known != m_known.end())
                add(window, known->second, true);
        for (xcb_window_t window : m_children) {
            auto known = m_known.find(window);
            if (managed.count(window) != 0 || known == m_known.end()) continue;
            const bool visible = known->second.mapped;
            if (m_managerRuns && (visible || known->second.overrideRedirect)) continue;
            add(window, known->second, visible);
        }
        m_viewStale = false;
    }

    std::mutex m_lock;
    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    WatchAtoms m_atoms;
    steady_clock::time_point m_nextAttempt{};
    bool m_reported = false;  // the display's absence or loss was told

    bool m_structureStale = true;
    bool m_viewStale = true;
    std::unordered_set<xcb_window_t> m_staleWindows;
    std::vector<xcb_window_t> m_managed;   // top first
    std::vector<xcb_window_t> m_children;  // of the root, top first
    bool m_managerRuns = false;
    std::unordered_map<xcb_window_t, Known> m_known;
    std::vector<TopLevelWindow> m_view;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

}  // namespace

void VisitWatchedWindows(const std::function<bool(const TopLevelWindow&)>& visit, WatchRead read) {
    TheWatch().Visit(visit, read);
}

unsigned long long WatchedWindowReads() {
    return g_windowReads.load();
}

}  // namespace platform
