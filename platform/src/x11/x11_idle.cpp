// Idle time from the screen-saver extension, which counts from the last
// input event the server saw.
#include <xcb/screensaver.h>

#include "platform/desktop_facts.h"
#include "x11_connection.h"

namespace platform {

std::optional<std::uint64_t> UserIdleTime(std::string& reason) {
    auto lock = x11::Connection::Lock();
    x11::Connection* c = x11::Connection::Get();
    if (!c) {
        reason = "no X display";
        return std::nullopt;
    }
    // xcb_get_extension_data waits for its answer without a limit: the
    // answer is fetched first and the bounded round trip makes sure it came.
    xcb_prefetch_extension_data(c->Xcb(), &xcb_screensaver_id);
    if (!c->Sync()) {
        reason = "the X server did not answer";
        return std::nullopt;
    }
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(c->Xcb(), &xcb_screensaver_id);
    if (!extension || !extension->present) {
        reason = "the X display has no screen-saver extension";
        return std::nullopt;
    }
    auto info =
        c->Await(xcb_screensaver_query_info_reply, xcb_screensaver_query_info(c->Xcb(), c->Root()));
    if (!info) {
        reason = "the X server did not tell the idle time";
        return std::nullopt;
    }
    return info->ms_since_user_input;
}

}  // namespace platform
