/*
 * Runs a trayer process as the test's system tray and reads its state over short-lived xcb
 * connections of its own. The constructor spawns trayer with stdin from /dev/null and stdout and
 * stderr in a log file, then waits until the tray selection has an owner and the panel, the
 * client-list window whose _NET_WM_PID is the child's, is listed. Read finds that panel and walks
 * down to the embedded icons; ScreenCentre, SettledCentre and IsViewable locate an icon for
 * clicking. Stop terminates and reaps the child, then waits for the selection to lose its owner.
 */
#include "harness/tray_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

#include "harness/x11_test_display.h"

extern char** environ;

namespace testsupport {
namespace {

// Holds an xcb reply and releases it with std::free; it is empty when the request failed.
template <class T>
struct Freed {
    std::unique_ptr<T, decltype(&std::free)> reply;
    explicit Freed(T* r) : reply(r, &std::free) {}
    T* operator->() const { return reply.get(); }
    explicit operator bool() const { return reply != nullptr; }
};

// A connection of our own, so that the harness never disturbs the state of
// the code under test.
class Display {
  public:
    // m_screen is declared before m_xcb, so it is zeroed first and xcb_connect then writes
    // DISPLAY's screen number into it.
    Display() : m_xcb(xcb_connect(nullptr, &m_screen)) {
        // On a failed connection m_root stays none, which makes Ok() false.
        if (xcb_connection_has_error(m_xcb)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        // Steps to the screen DISPLAY names: ":0.1" selects the second root.
        for (int i = 0; i < m_screen && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem > 0) m_root = it.data->root;
    }
    ~Display() { xcb_disconnect(m_xcb); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Ok() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t* Xcb() const { return m_xcb; }
    xcb_window_t Root() const { return m_root; }

    xcb_atom_t Atom(const std::string& name) const {
        auto cookie =
            xcb_intern_atom(m_xcb, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
        Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_xcb, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_window_t TraySelectionOwner() const {
        // The selection name carries the screen number: screen 0 gives _NET_SYSTEM_TRAY_S0.
        xcb_atom_t selection = Atom("_NET_SYSTEM_TRAY_S" + std::to_string(m_screen));
        Freed<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            m_xcb, xcb_get_selection_owner(m_xcb, selection), nullptr));
        return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
    }

    std::vector<std::uint32_t> Cardinals(xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type) const {
        // Asks for up to 1024 32-bit units of the property.
        auto cookie = xcb_get_property(m_xcb, 0, window, property, type, 0, 1024);
        Freed<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_xcb, cookie, nullptr));
        // An absent property, or one of another type or format, gives an empty list.
        if (!reply || reply->format != 32 || reply->type != type) return {};
        auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply.get()));
        // The value length is in bytes: 12 bytes give three values.
        return {data, data + xcb_get_property_value_length(reply.reply.get()) / 4};
    }

    bool HasProperty(xcb_window_t window, xcb_atom_t property) const {
        // A zero length asks for no data; the reply's type alone tells whether the property
        // exists.
        auto cookie = xcb_get_property(m_xcb, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        Freed<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_xcb, cookie, nullptr));
        return reply && reply->type != XCB_ATOM_NONE;
    }

    std::vector<xcb_window_t> Children(xcb_window_t window) const {
        Freed<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(m_xcb, xcb_query_tree(m_xcb, window), nullptr));
        if (!reply) return {};
        xcb_window_t* children = xcb_query_tree_children(reply.reply.get());
        return {children, children + xcb_query_tree_children_length(reply.reply.get())};
    }

  private:
    int m_screen = 0;
    xcb_connection_t* m_xcb;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// The managed window that the process put up: the tray's panel.
xcb_window_t PanelOf(const Display& display, pid_t pid) {
    const xcb_atom_t pidAtom = display.Atom("_NET_WM_PID");
    for (std::uint32_t window :
         display.Cardinals(display.Root(), display.Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        std::vector<std::uint32_t> owner = display.Cardinals(window, pidAtom, XCB_ATOM_CARDINAL);
        // The first listed window whose _NET_WM_PID equals pid wins.
        if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid) return window;
    }
    return XCB_WINDOW_NONE;
}

// The embedded windows below `tray`: each carries _XEMBED_INFO.
std::vector<HWND> IconsBelow(const Display& display, xcb_window_t tray) {
    const xcb_atom_t xembedInfo = display.Atom("_XEMBED_INFO");
    std::vector<HWND> icons;
    // Breadth first, so icons come out outermost first; the walk does not descend into an embedded
    // window, so an icon's own children are never reported.
    std::deque<xcb_window_t> pending = {tray};
    while (!pending.empty()) {
        xcb_window_t window = pending.front();
        pending.pop_front();
        for (xcb_window_t child : display.Children(window)) {
            if (display.HasProperty(child, xembedInfo))
                icons.push_back(child);
            else
                pending.push_back(child);
        }
    }
    return icons;
}

}  // namespace

TrayHost::TrayHost() {
    std::vector<std::string> args = {
        "trayer",   "--edge", "top",           "--align", "right",         "--widthtype", "request",
        "--height", "24",     "--SetDockType", "true",    "--transparent", "false"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, m_dir.File("log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so stderr is joined to stdout only after the log is opened.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    // posix_spawnp looks trayer up on PATH; a failed spawn leaves m_pid at -1 and Ready() false.
    if (posix_spawnp(&m_pid, "trayer", &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&files);
    if (m_pid <= 0) return;
    Display display;
    // Owning the selection comes last in the tray's start; the panel is up by then.
    m_ready = display.Ok() && WaitUntil([&] {
                  return display.TraySelectionOwner() != XCB_WINDOW_NONE &&
                         PanelOf(display, m_pid) != XCB_WINDOW_NONE;
              });
}

TrayHost::~TrayHost() {
    Stop();
}

bool TrayHost::Stop() {
    // A tray that never started or was already stopped counts as stopped.
    if (m_pid <= 0) return true;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_ready = false;
    Display display;
    // False when no connection could be made or the selection is still owned at the limit.
    return display.Ok() &&
           WaitUntil([&] { return display.TraySelectionOwner() == XCB_WINDOW_NONE; });
}

TrayHost::Contents TrayHost::Read() const {
    Display display;
    // Without a display or a running tray, Contents keeps no panel and no icons.
    if (!display.Ok() || m_pid <= 0) return {};
    Contents contents;
    contents.tray = PanelOf(display, m_pid);
    if (contents.tray != XCB_WINDOW_NONE) contents.icons = IconsBelow(display, contents.tray);
    return contents;
}

TrayHost::Contents TrayHost::WaitForIcons(std::size_t count) const {
    Contents contents;
    // Each round opens a fresh connection; on timeout the last read is still returned, so callers
    // must check the icon count.
    WaitUntil([&] {
        contents = Read();
        return contents.icons.size() >= count;
    });
    return contents;
}

std::optional<POINT> TrayHost::ScreenCentre(HWND window) {
    Display display;
    if (!display.Ok()) return std::nullopt;
    xcb_connection_t* xcb = display.Xcb();
    Freed<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr));
    if (!geometry) return std::nullopt;
    // The window-relative midpoint is translated to root coordinates: a 24x24 icon at (1000, 0)
    // gives (1012, 12).
    auto cookie = xcb_translate_coordinates(xcb, window, display.Root(),
                                            static_cast<std::int16_t>(geometry->width / 2),
                                            static_cast<std::int16_t>(geometry->height / 2));
    Freed<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(xcb, cookie, nullptr));
    if (!at) return std::nullopt;
    return POINT{at->dst_x, at->dst_y};
}

std::optional<POINT> TrayHost::SettledCentre(HWND window) {
    // The tray lays an icon out after docking it: wait until the window is
    // shown and its centre stays put over a few reads.
    std::optional<POINT> last;
    int steady = 0;
    // At most 200 rounds of 50 ms; three consecutive equal reads after a first are needed, so at
    // least four reads.
    for (int attempt = 0; attempt < 200 && steady < 3; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // An unmapped or vanished window reads as nothing and resets the run.
        const std::optional<POINT> now = IsViewable(window) ? ScreenCentre(window) : std::nullopt;
        const bool same = now && last && now->x == last->x && now->y == last->y;
        steady = same ? steady + 1 : 0;
        last = now;
    }
    return steady >= 3 ? last : std::nullopt;
}

bool TrayHost::IsViewable(HWND window) {
    Display display;
    if (!display.Ok()) return false;
    xcb_connection_t* xcb = display.Xcb();
    Freed<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::string TrayHost::Log() const {
    return FileExists(m_dir.File("log")) ? ReadFile(m_dir.File("log")) : "";
}

}  // namespace testsupport
