// Synthetic pointer input through XTest. Every event is synced, not only
// flushed: the server has taken it before the call returns, so that the last
// click of a program that exits next is not lost with its connection.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "platform/pointer.h"
#include "x11_connection.h"

namespace platform {

using x11::Connection;

bool MovePointer(int x, int y) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !c->HasXTest()) return false;
    xcb_test_fake_input(c->Xcb(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, c->Root(),
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    return c->Sync();
}

bool SendButton(int button, bool down) {
    auto lock = Connection::Lock();
    Connection* c = Connection::Get();
    if (!c || !c->HasXTest() || button < 1 || button > 3) return false;
    xcb_test_fake_input(c->Xcb(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                        static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, c->Root(), 0, 0, 0);
    return c->Sync();
}

}  // namespace platform
