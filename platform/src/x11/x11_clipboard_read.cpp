// Reading the clipboard: ask its owner to convert the selection to
// UTF8_STRING (else STRING) into a property of our window, then read it, in
// pieces when the owner sends it INCR. Every wait for the owner has a limit:
// an owner that never answers costs at most that.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/clipboard.h"
#include "x11_compound_text.h"
#include "x11_selection.h"

namespace platform {
namespace {

using std::chrono::steady_clock;
using x11::SelectionConnection;

// Property reads ask for this many 32-bit units at most.
constexpr std::uint32_t kPropertyReadUnits = kMaxClipboardBytes / 4;

// Converted: the owner wrote our property. Refused: it answered with property NONE. NoAnswer: no
// SelectionNotify came within the limit.
enum class Conversion { Converted, Refused, NoAnswer };

Conversion Convert(SelectionConnection& c, xcb_atom_t target, std::chrono::milliseconds limit) {
    // Asks the owner to write the clipboard, converted to target, into the property on our window.
    xcb_convert_selection(c.Xcb(), c.Window(), c.Atom().clipboard, target, c.Atom().property,
                          XCB_CURRENT_TIME);
    xcb_generic_event_t* event = c.AwaitEvent(
        [&](const xcb_generic_event_t* e) {
            // Only a SelectionNotify addressed to our window ends the wait.
            return x11::EventType(e) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t*>(e)->requestor ==
                       c.Window();
        },
        steady_clock::now() + limit);
    if (!event) return Conversion::NoAnswer;
    const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
    const bool converted = notify->property != XCB_ATOM_NONE;
    // The property is read before the event is freed.
    std::free(event);
    return converted ? Conversion::Converted : Conversion::Refused;
}

// Reads and deletes our property (deleting it asks an INCR sender for more).
x11::Reply<xcb_get_property_reply_t> TakeProperty(SelectionConnection& c) {
    // The delete flag is 1, so the property is removed once read. The length counts 4-byte units,
    // so up to kMaxClipboardBytes bytes arrive, and anything beyond that shows up in bytes_after.
    return x11::TakeReply<xcb_get_property_reply_t>(
        c, xcb_get_property(c.Xcb(), 1, c.Window(), c.Atom().property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            kPropertyReadUnits)
               .sequence);
}

bool AwaitNewPiece(SelectionConnection& c, std::chrono::milliseconds limit) {
    xcb_generic_event_t* event = c.AwaitEvent(
        [&](const xcb_generic_event_t* e) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            // Only a new value on our property counts, so deletions, including those that
            // TakeProperty causes, are skipped.
            return x11::EventType(e) == XCB_PROPERTY_NOTIFY && p->window == c.Window() &&
                   p->atom == c.Atom().property && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        steady_clock::now() + limit);
    std::free(event);
    return event != nullptr;
}

// The pieces of an INCR transfer, until the empty one that ends it.
ClipboardText ReadPieces(SelectionConnection& c, std::chrono::milliseconds limit) {
    ClipboardText result;
    for (;;) {
        // The limit applies to each piece separately, so a long transfer can take many limits in
        // total.
        if (!AwaitNewPiece(c, limit)) {
            result.reason = "the clipboard's owner stopped sending its text";
            return result;
        }
        auto piece = TakeProperty(c);
        if (!piece) {
            result.reason = "the clipboard's text could not be read";
            return result;
        }
        const int length = xcb_get_property_value_length(piece.get());
        // An empty piece ends the transfer, and the text is what has been gathered so far.
        if (length == 0) {
            result.ok = true;
            return result;
        }
        // Checked before appending, so the text never exceeds kMaxClipboardBytes. The message
        // gives the limit in MiB: a limit of 8 << 20 reads as "8 MiB".
        if (result.text.size() + static_cast<std::size_t>(length) > kMaxClipboardBytes) {
            result.reason = "the clipboard's text is larger than " +
                            std::to_string(kMaxClipboardBytes >> 20) + " MiB";
            return result;
        }
        result.text.append(static_cast<const char*>(xcb_get_property_value(piece.get())),
                           static_cast<std::size_t>(length));
    }
}

ClipboardText ReadConverted(SelectionConnection& c, std::chrono::milliseconds limit) {
    auto whole = TakeProperty(c);
    if (!whole) return {false, {}, "the clipboard's text could not be read"};
    // An INCR reply carries only the size. Deleting it in TakeProperty already asked for the first
    // piece, so ReadPieces starts by waiting for it.
    if (whole->type == c.Atom().incr) return ReadPieces(c, limit);
    // bytes_after above zero means the text did not fit in one read.
    if (whole->bytes_after > 0)
        return {false,
                {},
                "the clipboard's text is larger than " + std::to_string(kMaxClipboardBytes >> 20) +
                    " MiB"};
    const auto* value = static_cast<const char*>(xcb_get_property_value(whole.get()));
    return {
        true,
        std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(whole.get()))),
        {}};
}

// The text targets the owner offers, best first; both when it does not say.
std::vector<xcb_atom_t> TextTargets(SelectionConnection& c, std::chrono::milliseconds limit,
                                    bool& answered) {
    // UTF8_STRING comes before STRING, and the filtered result keeps this order of preference.
    const std::vector<xcb_atom_t> both{c.Atom().utf8String, XCB_ATOM_STRING};
    const Conversion asked = Convert(c, c.Atom().targets, limit);
    answered = asked != Conversion::NoAnswer;
    // A refused TARGETS request still counts as answered, and both targets are then tried in turn.
    if (asked != Conversion::Converted) return both;
    auto list = TakeProperty(c);
    if (!list || list->type != XCB_ATOM_ATOM || list->format != 32) return both;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    // The value length is in bytes, and each atom takes 4 of them.
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(list.get())) / 4;
    std::vector<xcb_atom_t> offered;
    for (xcb_atom_t wanted : both)
        if (std::find(atoms, atoms + count, wanted) != atoms + count) offered.push_back(wanted);
    // The list is empty when the owner offers neither target; the caller then returns success with
    // no text.
    return offered;
}

bool HasOwner(SelectionConnection& c, bool& answered) {
    auto owner = x11::TakeReply<xcb_get_selection_owner_reply_t>(
        c, xcb_get_selection_owner(c.Xcb(), c.Atom().clipboard).sequence);
    answered = owner != nullptr;
    // answered is false only when the server sent no reply. An owner of XCB_WINDOW_NONE means
    // nobody holds the clipboard.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

// Checks that the clipboard has an owner, asks which text targets it offers, then converts to the
// first one it accepts and reads the result. limit bounds each single wait on the owner, not the
// whole call.
ClipboardText ReadClipboardText(std::chrono::milliseconds limit) {
    SelectionConnection c;
    if (!c.Ready()) return {false, {}, c.Reason()};
    bool answered = false;
    if (!HasOwner(c, answered)) {
        if (!answered) return {false, {}, "the X server did not answer"};
        return {true, {}, {}};  // nobody holds a clipboard: no text
    }
    // One message is shared by every point where the owner fails to answer in time.
    const std::string silent =
        "the clipboard's owner did not answer within " + std::to_string(limit.count()) + " ms";
    const std::vector<xcb_atom_t> targets = TextTargets(c, limit, answered);
    if (!answered) return {false, {}, silent};
    for (xcb_atom_t target : targets) {
        switch (Convert(c, target, limit)) {
            case Conversion::NoAnswer:
                return {false, {}, silent};
            case Conversion::Refused:
                // A refused target moves on to the next one.
                continue;
            case Conversion::Converted: {
                ClipboardText read = ReadConverted(c, limit);
                // STRING data is Latin-1, so it is converted and a successful result is always
                // UTF-8.
                if (read.ok && target == XCB_ATOM_STRING) read.text = x11::Latin1ToUtf8(read.text);
                return read;
            }
        }
    }
    return {true, {}, {}};  // the owner has no text (an image, say)
}

}  // namespace platform
