#pragma once
// The process's one connection to the X display, opened on first use (a
// thread pointed at a display of its own has its own connection to it). Every
// user holds Lock() while it talks to the server, so requests and replies of
// different threads never interleave.
//
// No reply is waited for without a limit: a server that does not answer
// within kServerAnswerLimit (or a stop request) ends the wait, and a server
// that missed the limit is given up, so every later call takes the "no
// display" path at once instead of hanging again. A macro run gives it up for
// good; a daemon (SetDisplayReconnectInterval) tries again now and then.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "x11_atoms.h"

namespace platform::x11 {

// The longest the X server may take to accept a connection or to answer
// one request.
inline constexpr std::chrono::milliseconds kServerAnswerLimit{4000};

// RAII for replies that XCB hands out with malloc.
struct FreeDeleter {
    void operator()(void* p) const;
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// How a bounded wait for the server ended.
enum class WaitEnd { Answered, TimedOut, Stopped, Broken };

// Waits for the reply (or error) to the request with this sequence number,
// checking for a stop request while it waits. A request without reply counts
// as answered once a later reply has come. Sends pending requests first.
WaitEnd AwaitReply(xcb_connection_t* xcb, unsigned int sequence, void** reply,
                   xcb_generic_error_t** error);

// Waits until the socket has data to read; the same limits.
WaitEnd AwaitReadable(int fd, std::chrono::steady_clock::time_point deadline);

class Connection {
  public:
    // The connection, or null when no display can be reached (reported once
    // per DISPLAY value). The caller holds Lock() while it uses the result.
    static Connection* Get();
    static std::unique_lock<std::mutex> Lock();

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* Xcb() const { return m_xcb; }
    xcb_window_t Root() const { return m_root; }
    // The number of the screen whose root window this is.
    int Screen() const { return m_screen; }
    const Atoms& Atom() const { return m_atoms; }
    bool HasXkb() const { return m_hasXkb; }
    bool HasXTest() const { return m_hasXTest; }

    // The reply to a request, waited for within the limits; null when the
    // request failed (its error in `error` when asked for), the server did not
    // answer or a stop was requested. `replyFunction` only names the type:
    //   auto geometry = c.Await(xcb_get_geometry_reply, xcb_get_geometry(xcb, w));
    template <class R, class Cookie>
    Reply<R> Await(R* (*replyFunction)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                   Cookie cookie, xcb_generic_error_t** error = nullptr) {
        (void)replyFunction;
        return Reply<R>(static_cast<R*>(AwaitSequence(cookie.sequence, error)));
    }
    // Whether a checked request without reply succeeded.
    bool Check(xcb_void_cookie_t cookie);
    // A round trip: afterwards the server has handled every request sent.
    // False when it did not answer in time.
    bool Sync();
    // False once the server has gone away or stopped answering.
    bool Healthy() const;
    // Counts the connections made by this process: state kept about the
    // server (a keymap, keycodes lent out) belongs to one generation.
    std::uint64_t Generation() const { return m_generation; }

  private:
    Connection(xcb_connection_t* xcb, int screen);
    void* AwaitSequence(unsigned int sequence, xcb_generic_error_t** error);
    void InitExtensions();

    xcb_connection_t* m_xcb;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screen = 0;
    Atoms m_atoms;
    bool m_hasXkb = false;
    bool m_hasXTest = false;
    bool m_unresponsive = false;
    std::uint64_t m_generation = 0;

    friend struct ConnectionHolder;
};

// The display of this thread (platform/thread_display.h), else the one the
// environment names (DISPLAY); empty when none.
std::string DisplayName();

// A thread with a display of its own has its own connection (and keyboard
// state) to it: these end them, so that the next use starts afresh.
void DropThreadConnection();
void DropThreadKeyboard();

// Opens a connection to the display (the environment's when empty) once its
// server has answered a connection request within the limits; null with the
// reason otherwise. Used for the shared connection and for side connections.
xcb_connection_t* ConnectWithinLimits(const std::string& display, int* screen, std::string& reason);

}  // namespace platform::x11
