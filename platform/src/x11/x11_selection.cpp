#include "x11_selection.h"

#include <cstdlib>
#include <cstring>

#include "platform/stop_request.h"

namespace platform::x11 {
namespace {

constexpr const char* kAtomNames[] = {"CLIPBOARD", "UTF8_STRING", "TARGETS", "INCR",
                                      "VESK_SELECTION"};

}  // namespace

SelectionConnection::SelectionConnection() {
    int screen = 0;
    std::string reason;
    m_xcb = ConnectWithinLimits(DisplayName(), &screen, reason);
    if (!m_xcb) {
        Fail("no X display (" + reason + ")");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    for (int i = 0; i < screen && screens.rem > 0; ++i) xcb_screen_next(&screens);
    m_window = xcb_generate_id(m_xcb);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_intern_atom_cookie_t cookies[std::size(kAtomNames)];
    for (std::size_t i = 0; i < std::size(kAtomNames); ++i)
        cookies[i] = xcb_intern_atom(
            m_xcb, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    xcb_atom_t* slots[] = {&m_atoms.clipboard, &m_atoms.utf8String, &m_atoms.targets, &m_atoms.incr,
                           &m_atoms.property};
    for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
        auto atom = TakeReply<xcb_intern_atom_reply_t>(*this, cookies[i].sequence);
        if (!atom) {
            Fail("the X server did not answer");
            return;
        }
        *slots[i] = atom->atom;
    }
    m_ready = true;
}

SelectionConnection::~SelectionConnection() {
    if (m_xcb) xcb_disconnect(m_xcb);
}

bool SelectionConnection::Fail(const std::string& reason) {
    m_reason = reason;
    m_ready = false;
    return false;
}

void* SelectionConnection::AwaitSequence(unsigned int sequence) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    AwaitReply(m_xcb, sequence, &reply, &error);
    std::free(error);
    return reply;
}

xcb_generic_event_t* SelectionConnection::AwaitEvent(
    const std::function<bool(const xcb_generic_event_t*)>& wanted,
    std::chrono::steady_clock::time_point deadline) {
    if (xcb_flush(m_xcb) <= 0) return nullptr;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            if (wanted(event)) return event;
            std::free(event);
        }
        if (xcb_connection_has_error(m_xcb)) return nullptr;
        if (AwaitReadable(xcb_get_file_descriptor(m_xcb), deadline) != WaitEnd::Answered)
            return nullptr;
    }
}

xcb_timestamp_t SelectionConnection::ServerTime() {
    // A zero-length append changes nothing but reports the server's time.
    xcb_change_property(m_xcb, XCB_PROP_MODE_APPEND, m_window, m_atoms.property, XCB_ATOM_STRING, 8,
                        0, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + kServerAnswerLimit;
    xcb_generic_event_t* event = AwaitEvent(
        [&](const xcb_generic_event_t* e) {
            return EventType(e) == XCB_PROPERTY_NOTIFY &&
                   reinterpret_cast<const xcb_property_notify_event_t*>(e)->window == m_window;
        },
        deadline);
    if (!event) return XCB_CURRENT_TIME;
    const xcb_timestamp_t time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
    std::free(event);
    return time;
}

}  // namespace platform::x11
