/*
 * Sends one method call, built from a Destination and typed arguments, on an existing sd-bus
 * connection and waits for its answer. Transact builds the message, appending each BusArgument
 * through AppendArgument and AppendBasic, and sends it with callAsync and OnReply as the handler.
 * Wait then runs the connection until OnReply marks the shared Pending record done, the caller's
 * time-out passes or a stop is requested. OnReply turns an error reply into a Failure through
 * FailureOfError and a return into text through ReplyToText.
 */
#include "dde_transport.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/stop_request.h"
#include "sd_bus_library.h"

namespace ddebus {

namespace {

constexpr std::uint64_t kMicrosecondsPerMs = 1000;
// How often a waiting transaction looks at the stop flag.
constexpr std::uint64_t kStopCheckUsec = 100 * kMicrosecondsPerMs;
// sd-bus's own limit lies past ours, so that an error naming a missing
// reply always means the peer left rather than our time-out.
constexpr std::uint64_t kBusLimitFactor = 4;

Outcome Fail(Failure failure, std::string detail) {
    return Outcome{failure, std::move(detail)};
}

// sd-bus reports errors as negative errno values; the sign is flipped for strerror, and the text
// reads "<what>: <strerror text>".
Outcome FromErrno(Failure failure, int negativeErrno, const std::string& what) {
    return Fail(failure, what + ": " + std::strerror(-negativeErrno));
}

// Maps well-known D-Bus error names to a Failure by exact match; any other name, including an
// empty one, gives kRejected.
Failure FailureOfError(const std::string& name) {
    struct Mapping {
        const char* name;
        Failure failure;
    };
    static constexpr Mapping kMappings[] = {
        {"org.freedesktop.DBus.Error.ServiceUnknown", Failure::kNoPeer},
        {"org.freedesktop.DBus.Error.UnknownObject", Failure::kNoPeer},
        {"org.freedesktop.DBus.Error.NoReply", Failure::kPeerGone},
        {"org.freedesktop.DBus.Error.Disconnected", Failure::kPeerGone},
        {"org.freedesktop.DBus.Error.Timeout", Failure::kTimedOut},
        {"org.freedesktop.DBus.Error.TimedOut", Failure::kTimedOut},
        {"org.freedesktop.DBus.Error.InvalidArgs", Failure::kBadArgument},
        {"org.freedesktop.DBus.Error.InvalidSignature", Failure::kBadArgument},
        {"org.freedesktop.DBus.Error.LimitsExceeded", Failure::kTooLarge},
    };
    for (const Mapping& mapping : kMappings)
        if (name == mapping.name) return mapping.failure;
    return Failure::kRejected;
}

// Shared between Transact's stack frame and OnReply through the userdata pointer. A null `reply`
// means the answer's values are not converted.
struct Pending {
    std::string* reply = nullptr;
    Outcome outcome;
    bool done = false;
};

int OnReply(sd_bus_message* message, void* userdata, sd_bus_error* /*error*/) {
    auto* pending = static_cast<Pending*>(userdata);
    // Set before anything else, so every kind of answer ends Wait's loop.
    pending->done = true;
    const sysbus::SdBusLibrary& sd = sysbus::SdBusLibrary::Get();
    if (const sd_bus_error* error = sd.messageGetError(message)) {
        const std::string name = error->name ? error->name : "";
        pending->outcome =
            Fail(FailureOfError(name), name + ": " + (error->message ? error->message : ""));
        return 0;
    }
    // Without a reply buffer, a method return leaves the outcome as it was value-initialized.
    if (!pending->reply) return 0;
    const Failure failure = ReplyToText(message, *pending->reply);
    if (failure == Failure::kTooLarge)
        pending->outcome = Fail(
            failure, "the answer is longer than " + std::to_string(kMaxValueText) + " characters");
    else if (failure != Failure::kNone)
        pending->outcome = Fail(failure, "the answer could not be read");
    return 0;
}

// Passes sd-bus a pointer to a value of the width that `argument.type` needs. A bool goes as an
// int 1 or 0. Integers are held as 64 bits and narrowed, so an int64 of -1 sent as 'q' becomes
// 65535, and the types not listed use all 64 bits.
int AppendBasic(const sysbus::SdBusLibrary& sd, sd_bus_message* message,
                const BusArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument.value))
        return sd.messageAppendBasic(message, argument.type, text->c_str());
    if (const auto* flag = std::get_if<bool>(&argument.value)) {
        const int value = *flag ? 1 : 0;
        return sd.messageAppendBasic(message, argument.type, &value);
    }
    if (const auto* real = std::get_if<double>(&argument.value))
        return sd.messageAppendBasic(message, argument.type, real);
    const std::uint64_t bits =
        std::holds_alternative<std::uint64_t>(argument.value)
            ? std::get<std::uint64_t>(argument.value)
            : static_cast<std::uint64_t>(std::get<std::int64_t>(argument.value));
    // The integer in the width of its type.
    const auto byte = static_cast<std::uint8_t>(bits);
    const auto half = static_cast<std::uint16_t>(bits);
    const auto word = static_cast<std::uint32_t>(bits);
    const void* pointer =
        argument.type == 'y'                           ? static_cast<const void*>(&byte)
        : argument.type == 'n' || argument.type == 'q' ? static_cast<const void*>(&half)
        : argument.type == 'i' || argument.type == 'u' ? static_cast<const void*>(&word)
                                                       : static_cast<const void*>(&bits);
    return sd.messageAppendBasic(message, argument.type, pointer);
}

int AppendArgument(const sysbus::SdBusLibrary& sd, sd_bus_message* message,
                   const BusArgument& argument) {
    // An array argument is written with no elements: it is opened with elementType and closed at
    // once.
    if (argument.type == 'a') {
        const int opened = sd.messageOpenContainer(message, 'a', argument.elementType.c_str());
        return opened < 0 ? opened : sd.messageCloseContainer(message);
    }
    if (!argument.boxed) return AppendBasic(sd, message, argument);
    // A boxed value goes inside a variant whose signature is its one type letter, such as "u"; the
    // first failed step skips the rest.
    const char contents[] = {argument.type, '\0'};
    int done = sd.messageOpenContainer(message, 'v', contents);
    if (done >= 0) done = AppendBasic(sd, message, argument);
    if (done >= 0) done = sd.messageCloseContainer(message);
    return done;
}

// Runs the connection until the answer, the deadline or a stop request.
Outcome Wait(const sysbus::SdBusLibrary& sd, sd_bus* bus, Pending& pending, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pending.done) {
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail(Failure::kTimedOut,
                        "no answer within " + std::to_string(timeoutMs) + " ms");
        if (platform::StopRequested())
            return Fail(Failure::kStopped, "stopped while waiting for the answer");
        const int processed = sd.process(bus, nullptr);
        if (processed < 0) return FromErrno(Failure::kBusBroken, processed, "the bus failed");
        // More messages may be queued after a processed one, so the loop runs again without
        // waiting.
        if (processed > 0 || pending.done) continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        // Sleeps at most kStopCheckUsec, never past the deadline, and at least 1 microsecond: with
        // 30 ms left it waits 30000 microseconds, and with 500 ms left it waits 100000.
        const auto slice = std::min<std::uint64_t>(
            kStopCheckUsec, static_cast<std::uint64_t>(std::max<long long>(left.count(), 1)));
        sd.wait(bus, slice);
    }
    return pending.outcome;
}

}  // namespace

Outcome Transact(sd_bus* bus, const Destination& destination,
                 const std::vector<BusArgument>& arguments, int timeoutMs, std::string* reply) {
    if (platform::StopRequested()) return Fail(Failure::kStopped, "stopped before the request");
    const sysbus::SdBusLibrary& sd = sysbus::SdBusLibrary::Get();
    sd_bus_message* message = nullptr;
    // An empty interface is passed as null, so the call names no interface.
    int made = sd.messageNewMethodCall(
        bus, &message, destination.name.c_str(), destination.path.c_str(),
        destination.interface.empty() ? nullptr : destination.interface.c_str(),
        destination.method.c_str());
    // After the first failed append the remaining arguments are skipped.
    for (const BusArgument& argument : arguments)
        if (made >= 0) made = AppendArgument(sd, message, argument);
    if (made < 0) {
        if (message) sd.messageUnref(message);
        return FromErrno(Failure::kBadArgument, made, "the call cannot be made");
    }
    Pending pending{reply, {}, false};
    sd_bus_slot* slot = nullptr;
    // sd-bus's own limit is four times the caller's: a 2000 ms time-out gives 8,000,000
    // microseconds, so Wait's deadline is always met first.
    const std::uint64_t limitUsec =
        static_cast<std::uint64_t>(timeoutMs) * kMicrosecondsPerMs * kBusLimitFactor;
    const int sent = sd.callAsync(bus, &slot, message, OnReply, &pending, limitUsec);
    // The local reference is dropped once the call has been handed to sd-bus.
    sd.messageUnref(message);
    if (sent < 0) return FromErrno(Failure::kBusBroken, sent, "the call cannot be sent");
    Outcome outcome = Wait(sd, bus, pending, timeoutMs);
    // Dropping the slot detaches OnReply, so an answer that arrives after a time-out or a stop
    // cannot reach `pending`, which lives in this frame.
    sd.slotUnref(slot);
    // No partial text is left behind for a failed call.
    if (!outcome.Ok() && reply) reply->clear();
    return outcome;
}

}  // namespace ddebus
