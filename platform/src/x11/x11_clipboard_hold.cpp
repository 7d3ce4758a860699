// Holding the clipboard: own the CLIPBOARD selection and answer every
// request for its text (TARGETS, UTF8_STRING, STRING; texts larger than one
// request in INCR pieces) until another program takes it.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/clipboard.h"
#include "platform/stop_request.h"
#include "x11_clipboard_text.h"
#include "x11_selection.h"

namespace platform {
namespace {

using std::chrono::steady_clock;
using x11::SelectionConnection;

// The most the holder puts into one property; larger texts go in pieces.
constexpr std::size_t kLargestPiece = std::size_t{1} << 20;
// Room for the request's own header within the server's request limit.
constexpr std::size_t kRequestHeaderBytes = 64;
// How often the holder looks at stalled transfers and stop requests.
constexpr std::chrono::milliseconds kLookInterval{500};
// A reader that takes no piece for this long has gone: its transfer ends.
constexpr std::chrono::seconds kStalledTransferLimit{10};

// One INCR transfer in progress, keyed in the holder by requestor window and property. data points
// at the holder's UTF-8 or Latin-1 copy of the text, so it stays valid as long as the holder
// lives. offset counts the bytes already sent, and lastStep marks when the last piece went out,
// for stall detection.
struct Transfer {
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::string* data = nullptr;
    std::size_t offset = 0;
    bool finished = false;  // the empty piece that ends it was sent
    steady_clock::time_point lastStep;
};

// Holds the text in both encodings and handles selection events one at a time on a single
// connection. Serve drives Handle, which dispatches to Answer and NextPiece, and DropStalled ends
// transfers whose reader has gone quiet.
class Holder {
  public:
    Holder(SelectionConnection& c, const std::string& text)
        : m_c(c), m_utf8(text), m_latin1(x11::Utf8ToLatin1(text)) {
        // The server's request limit is counted in 4-byte units. A limit of 65535 units gives
        // 262140 bytes, minus the 64-byte header leaves pieces of 262076 bytes, which is below the
        // 1 MiB cap.
        const std::size_t requestBytes =
            static_cast<std::size_t>(xcb_get_maximum_request_length(c.Xcb())) * 4;
        m_piece = std::min(kLargestPiece, requestBytes - kRequestHeaderBytes);
    }

    // Answers requests until the clipboard is taken, the display goes or a
    // stop is requested.
    void Serve() {
        // m_lost is set when a SelectionClear event arrives.
        while (!StopRequested() && !xcb_connection_has_error(m_c.Xcb()) && !m_lost) {
            // Every event is accepted. The wait comes back empty at the half-second deadline, so
            // stalled transfers and stop requests are still checked when no events arrive.
            xcb_generic_event_t* event =
                m_c.AwaitEvent([](const xcb_generic_event_t*) { return true; },
                               steady_clock::now() + kLookInterval);
            if (event) Handle(event);
            // Events are allocated with malloc, and free on a null pointer does nothing.
            std::free(event);
            DropStalled();
        }
    }

  private:
    void Handle(const xcb_generic_event_t* event) {
        switch (x11::EventType(event)) {
            case XCB_SELECTION_CLEAR:
                m_lost = true;
                break;
            case XCB_SELECTION_REQUEST:
                Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
                break;
            case XCB_PROPERTY_NOTIFY:
                NextPiece(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
                break;
            default:
                break;
        }
        // Flushes so that property writes and the notify reach the server without waiting for a
        // later request.
        xcb_flush(m_c.Xcb());
    }

    void Answer(const xcb_selection_request_event_t& request) {
        // Old clients name no property: the target's name is used.
        const xcb_atom_t property =
            request.property == XCB_ATOM_NONE ? request.target : request.property;
        // Deliver writes the property before the notify goes out, so the requestor finds it when
        // it reads.
        const bool delivered = Deliver(request.requestor, property, request.target);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        // XCB_ATOM_NONE as the property tells the requestor that its target was refused.
        notify.property = delivered ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        // With propagate 0 and an empty event mask, the event goes to the client that created the
        // requestor window.
        xcb_send_event(m_c.Xcb(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
    }

    bool Deliver(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
        const x11::SelectionAtoms& a = m_c.Atom();
        if (target == a.targets) {
            // The TARGETS answer is a format-32 ATOM list of the three targets served here.
            const xcb_atom_t targets[] = {a.targets, a.utf8String, XCB_ATOM_STRING};
            xcb_change_property(m_c.Xcb(), XCB_PROP_MODE_REPLACE, requestor, property,
                                XCB_ATOM_ATOM, 32, std::size(targets), targets);
            return true;
        }
        // Every other target is refused.
        if (target != a.utf8String && target != XCB_ATOM_STRING) return false;
        const std::string& data = target == a.utf8String ? m_utf8 : m_latin1;
        // Text that fits in one piece goes whole, as format-8 data of the requested type.
        if (data.size() <= m_piece) {
            xcb_change_property(m_c.Xcb(), XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                                static_cast<std::uint32_t>(data.size()), data.data());
            return true;
        }
        // Pieces follow each time the reader deletes the property.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Selecting PropertyChange on the requestor's window makes the server report to us when
        // the reader deletes the property. Only our own client's mask on that window changes.
        xcb_change_window_attributes(m_c.Xcb(), requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(data.size());
        // The INCR property holds the total size in bytes as one 32-bit value. The reader deleting
        // it asks for the first piece.
        xcb_change_property(m_c.Xcb(), XCB_PROP_MODE_REPLACE, requestor, property, a.incr, 32, 1,
                            &size);
        // A new request for the same window and property replaces any earlier transfer.
        m_transfers[{requestor, property}] = Transfer{target, &data, 0, false, steady_clock::now()};
        return true;
    }

    void NextPiece(const xcb_property_notify_event_t& change) {
        // Only deletions matter, since the reader deleting the property asks for the next piece.
        // The NewValue notifications caused by our own writes are ignored.
        if (change.state != XCB_PROPERTY_DELETE) return;
        auto it = m_transfers.find({change.window, change.atom});
        if (it == m_transfers.end()) return;
        Transfer& t = it->second;
        // The reader has deleted the empty final piece, so the transfer is complete.
        if (t.finished) {
            Forget(it);
            return;
        }
        // Example: 600000 bytes with pieces of 262076 go out as 262076, 262076 and 75848 bytes.
        // Once offset reaches the end, an empty piece follows and marks the transfer finished.
        const std::size_t length = std::min(m_piece, t.data->size() - t.offset);
        xcb_change_property(m_c.Xcb(), XCB_PROP_MODE_REPLACE, change.window, change.atom, t.type, 8,
                            static_cast<std::uint32_t>(length), t.data->data() + t.offset);
        t.offset += length;
        t.finished = length == 0;
        t.lastStep = steady_clock::now();
    }

    using Transfers = std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer>;

    // The window is read before erase invalidates the iterator. Our event mask on that window is
    // cleared only when no other transfer still uses it.
    void Forget(Transfers::iterator it) {
        const xcb_window_t window = it->first.first;
        m_transfers.erase(it);
        const bool stillReading =
            std::any_of(m_transfers.begin(), m_transfers.end(),
                        [&](const auto& t) { return t.first.first == window; });
        if (stillReading) return;
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_c.Xcb(), window, XCB_CW_EVENT_MASK, &none);
    }

    void DropStalled() {
        const auto now = steady_clock::now();
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            // next is taken before Forget can erase the current entry.
            auto next = std::next(it);
            if (now - it->second.lastStep > kStalledTransferLimit) Forget(it);
            it = next;
        }
    }

    SelectionConnection& m_c;
    std::string m_utf8, m_latin1;
    // Replaced in the constructor by the size derived from the server's request limit.
    std::size_t m_piece = kLargestPiece;
    Transfers m_transfers;
    bool m_lost = false;
};

}  // namespace

bool HoldClipboardText(const std::string& text, const std::function<void()>& owned,
                       std::string& reason) {
    SelectionConnection c;
    if (!c.Ready()) {
        reason = c.Reason();
        return false;
    }
    // Ownership is claimed with the server's time and then read back, because setting the owner
    // gets no reply of its own.
    xcb_set_selection_owner(c.Xcb(), c.Window(), c.Atom().clipboard, c.ServerTime());
    auto owner = x11::TakeReply<xcb_get_selection_owner_reply_t>(
        c, xcb_get_selection_owner(c.Xcb(), c.Atom().clipboard).sequence);
    if (!owner || owner->owner != c.Window()) {
        reason = owner ? "another program kept the clipboard" : "the X server did not answer";
        return false;
    }
    Holder holder(c, text);
    // owned runs only once the clipboard is confirmed ours, just before serving starts. The call
    // returns true only after Serve ends: the clipboard was taken, a stop was requested or the
    // connection broke.
    owned();
    holder.Serve();
    return true;
}

}  // namespace platform
