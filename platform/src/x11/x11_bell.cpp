// The bell: the X server's, at its configured volume.
#include "platform/desktop_facts.h"
#include "x11_connection.h"

namespace platform {

bool RingBell(std::string& reason) {
    auto lock = x11::Connection::Lock();
    x11::Connection* c = x11::Connection::Get();
    if (!c) {
        reason = "no X display";
        return false;
    }
    // Percent 0: the volume the user set (xset b).
    if (c->Check(xcb_bell_checked(c->Xcb(), 0))) return true;
    reason = "the X server did not ring the bell";
    return false;
}

}  // namespace platform
