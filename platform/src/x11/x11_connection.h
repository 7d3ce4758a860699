#pragma once
// The process's one connection to the X display, opened on first use. Every
// user holds Lock() while it talks to the server, so requests and replies of
// different threads never interleave.
#include <xcb/xcb.h>

#include <memory>
#include <mutex>
#include <string>

namespace platform::x11 {

struct Atoms {
    xcb_atom_t netClientListStacking = XCB_ATOM_NONE;
    xcb_atom_t netClientList = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
    xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t netWmPing = XCB_ATOM_NONE;
};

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
    // A round trip: afterwards the server has handled every request sent.
    void Sync();
    // False once the server has gone away.
    bool Healthy() const;

private:
    Connection(xcb_connection_t* xcb, int screen);
    void InternAtoms();
    void InitExtensions();

    xcb_connection_t* m_xcb;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screen = 0;
    Atoms m_atoms;
    bool m_hasXkb = false;
    bool m_hasXTest = false;

    friend struct ConnectionHolder;
};

// The display the environment names (DISPLAY); empty when none.
std::string DisplayName();

// RAII for replies that XCB hands out with malloc.
struct FreeDeleter {
    void operator()(void* p) const;
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace platform::x11
