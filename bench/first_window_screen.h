#pragma once
// The X side of bench_first_window: finds the top-level window a started
// program opens (by title) and tells when its first paint is on the screen.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// A title is wanted when it contains one of `contains` or equals one of `exact`.
struct TitleMatch {
    std::vector<std::string> contains;
    std::vector<std::string> exact;
    bool Matches(const std::string& title) const;
};

enum class WaitResult { kDone, kTimedOut, kStopped, kFailed };

// Returns false once the watched program has ended (the wait then fails).
using StillRunning = std::function<bool()>;

class ScreenWatch {
  public:
    ScreenWatch() = default;
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    ~ScreenWatch();

    // Connects to $DISPLAY, listens to the root window and keeps what the
    // screen shows now: the unpainted look of any window mapped later.
    bool Open(std::string* error);

    // A top-level window that was not there at Open and whose title matches.
    WaitResult FindWindow(const TitleMatch& match, Clock::time_point deadline,
                          const StillRunning& running, xcb_window_t* found);

    // Until most of the middle of `window` differs from the screen at Open.
    WaitResult WaitPainted(xcb_window_t window, Clock::time_point deadline,
                           const StillRunning& running);

    const std::string& LastError() const { return m_error; }
    // Tells on standard error how much of the window changed, as it changes.
    void SetVerbose(bool verbose) { m_verbose = verbose; }

  private:
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    bool Fail(const std::string& what);
    void WaitForEndedClients();
    bool HasEndedClient();
    bool TakeSnapshot();
    xcb_atom_t Atom(const char* name);
    std::vector<xcb_window_t> ClientList();
    std::string TitleOf(xcb_window_t window);
    void AddCandidate(xcb_window_t window);
    bool DrainEvents();
    bool WaitForEvents(Clock::time_point deadline);
    std::optional<WaitResult> Step(Clock::time_point deadline, const StillRunning& running);
    bool SampleRect(xcb_window_t window, Rect* rect);
    bool LooksPainted(const Rect& rect);
    long CountDiffering(const Rect& rect, const std::uint8_t* pixels) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_atom_t m_clientListAtom = XCB_ATOM_NONE;
    xcb_atom_t m_netNameAtom = XCB_ATOM_NONE;
    xcb_atom_t m_utf8Atom = XCB_ATOM_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    std::vector<std::uint32_t> m_snapshot;  // the screen at Open, one pixel each
    std::uint32_t m_pixelMask = 0;
    std::set<xcb_window_t> m_before;               // top-level windows already there
    std::set<xcb_window_t> m_candidates;           // new ones, watched for their titles
    std::map<xcb_window_t, std::string> m_titles;  // as last seen, for --verbose
    std::string m_error;
    bool m_verbose = false;
    long m_lastDiffering = -1;
};

}  // namespace bench
