/*
 * Offers blocking method calls on the system bus through the run-time sd-bus functions. Each
 * SystemBus opens its own connection. Call builds a message from BusValues, and SendAndWait sends
 * it asynchronously and runs the connection until OnReply marks the PendingCall done, a deadline
 * passes or a stop is requested. OnReply either hands the answer to the caller's ReplyReader or
 * lets ReadReply fill a BusReply with the error or with the first string or object path.
 */
#include "common/system_bus.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/stop_request.h"
#include "sd_bus_library.h"

namespace sysbus {

namespace {

constexpr std::uint64_t kMicrosecondsPerMs = 1000;
// How often a waiting call looks at the stop flag.
constexpr std::uint64_t kStopCheckUsec = 100 * kMicrosecondsPerMs;
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// Builds a failed reply; ok keeps its BusReply default.
BusReply Failure(int errorNumber, std::string name, std::string text) {
    BusReply reply;
    reply.errorNumber = errorNumber;
    reply.errorName = std::move(name);
    reply.errorText = std::move(text);
    return reply;
}

// The stored number is positive: an sd-bus return of -ENOENT is kept as ENOENT.
BusReply FailureFromErrno(int negativeErrno, const std::string& what) {
    return Failure(-negativeErrno, "", what + ": " + std::strerror(-negativeErrno));
}

// Fills `reply` from a method return or error message.
void ReadReply(const SdBusLibrary& sd, sd_bus_message* message, BusReply& reply) {
    // Error replies keep their name, their message and their errno.
    if (const sd_bus_error* error = sd.messageGetError(message)) {
        reply = Failure(sd.messageGetErrno(message), error->name ? error->name : "",
                        error->message ? error->message : "");
        return;
    }
    // Any non-error reply is ok. Text is filled only when the first value is a string, an object
    // path or a variant holding a string, so GetUnit yields its path and Properties.Get of
    // ActiveState yields a state such as "active".
    reply.ok = true;
    char type = 0;
    if (sd.messagePeekType(message, &type, nullptr) <= 0) return;
    if (type == 'v') {
        // A variant of another type fails to enter, which leaves an ok reply with empty text.
        if (sd.messageEnterContainer(message, 'v', "s") < 0) return;
        type = 's';
    }
    if (type != 's' && type != 'o') return;
    const char* text = nullptr;
    if (sd.messageRead(message, type == 's' ? "s" : "o", &text) > 0 && text) reply.text = text;
}

// Lives on SendAndWait's stack and reaches OnReply as userdata.
struct PendingCall {
    const SdBusLibrary* sd;
    const ReplyReader* reader;
    BusReply reply;
    bool done = false;
};

int OnReply(sd_bus_message* message, void* userdata, sd_bus_error* /*error*/) {
    auto* pending = static_cast<PendingCall*>(userdata);
    // Error replies always go through ReadReply, even when there is a reader, so their name and
    // errno are kept.
    if (pending->reader && !pending->sd->messageGetError(message)) {
        pending->reply.ok = (*pending->reader)(message);
        if (!pending->reply.ok) pending->reply.errorText = "the reply could not be read";
    } else {
        ReadReply(*pending->sd, message, pending->reply);
    }
    pending->done = true;
    return 0;
}

int AppendArgument(const SdBusLibrary& sd, sd_bus_message* message, const BusValue& value) {
    // A bool is passed to the variadic append as an int 1 or 0.
    if (const bool* flag = std::get_if<bool>(&value))
        return sd.messageAppend(message, "b", *flag ? 1 : 0);
    if (const auto* number = std::get_if<std::uint32_t>(&value))
        return sd.messageAppend(message, "u", *number);
    if (const auto* object = std::get_if<ObjectPath>(&value))
        return sd.messageAppend(message, "o", object->path.c_str());
    // Any value of another alternative is taken as a string.
    return sd.messageAppend(message, "s", std::get<std::string>(value).c_str());
}

// Sends `message` and runs the connection until the answer, the time limit
// (sd-bus answers with a time-out error then) or a stop request.
BusReply SendAndWait(const SdBusLibrary& sd, sd_bus* bus, sd_bus_message* message,
                     const ReplyReader* reader) {
    if (platform::StopRequested()) return Failure(ECANCELED, "", "stopped before the request");
    PendingCall pending{&sd, reader, {}, false};
    sd_bus_slot* slot = nullptr;
    // sd-bus is given the same limit, kBusCallLimitMs, in microseconds.
    const int sent =
        sd.callAsync(bus, &slot, message, OnReply, &pending, kBusCallLimitMs * kMicrosecondsPerMs);
    if (sent < 0) return FailureFromErrno(sent, "the request could not be sent");
    // sd-bus enforces the call's limit only once the connection is up; a
    // peer that never finishes the handshake meets this one.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusCallLimitMs);
    while (!pending.done) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // ETIMEDOUT marks this deadline and ECANCELED marks a stop, so callers can tell them
            // from bus errors.
            pending.reply = Failure(ETIMEDOUT, "", "the bus did not answer in time");
            break;
        }
        if (platform::StopRequested()) {
            pending.reply = Failure(ECANCELED, "", "stopped while waiting for the answer");
            break;
        }
        const int processed = sd.process(bus, nullptr);
        if (processed < 0) {
            pending.reply = FailureFromErrno(processed, "the bus connection failed");
            break;
        }
        // Waits only when nothing was processed. Each wait lasts up to kStopCheckUsec, so the
        // deadline and a stop are noticed within about that time.
        if (processed == 0 && !pending.done) sd.wait(bus, kStopCheckUsec);
    }
    // Dropping the slot detaches OnReply before `pending` goes out of scope.
    sd.slotUnref(slot);
    return pending.reply;
}

}  // namespace

// With both parts the result is "name: text"; either part alone is returned as it is.
std::string BusReply::Describe() const {
    if (errorName.empty()) return errorText;
    return errorText.empty() ? errorName : errorName + ": " + errorText;
}

SystemBus::SystemBus() {
    const SdBusLibrary& sd = SdBusLibrary::Get();
    if (!sd.Usable()) {
        m_problem = "the system bus library (libsystemd) is not available: " + sd.Problem();
        return;
    }
    // On failure the reason is kept, and every later Call fails with ENOTCONN and that text.
    const int opened = sd.openSystem(&m_bus);
    if (opened < 0) {
        m_bus = nullptr;
        m_problem = std::string("cannot connect to the system bus: ") + std::strerror(-opened);
    }
}

// No flush: every call has had its answer, and flushing a bus that never
// finished the handshake waits for sd-bus's 90 s authentication limit.
SystemBus::~SystemBus() {
    if (!m_bus) return;
    const SdBusLibrary& sd = SdBusLibrary::Get();
    sd.close(m_bus);
    sd.unref(m_bus);
}

BusReply SystemBus::Call(const BusTarget& target, const std::string& method,
                         const std::vector<BusValue>& arguments) {
    return Call(target, method, arguments, nullptr);
}

BusReply SystemBus::Call(const BusTarget& target, const std::string& method,
                         const std::vector<BusValue>& arguments, const ReplyReader& reader) {
    if (!m_bus) return Failure(ENOTCONN, "", m_problem);
    const SdBusLibrary& sd = SdBusLibrary::Get();
    sd_bus_message* message = nullptr;
    int made = sd.messageNewMethodCall(m_bus, &message, target.service.c_str(), target.path.c_str(),
                                       target.interface.c_str(), method.c_str());
    for (const BusValue& value : arguments)
        if (made >= 0) made = AppendArgument(sd, message, value);
    // An empty reader, which the three-argument form passes, means ReadReply fills the result.
    BusReply reply = made < 0 ? FailureFromErrno(made, "the request could not be made")
                              : SendAndWait(sd, m_bus, message, reader ? &reader : nullptr);
    // The message is released here whether or not it was sent.
    if (message) sd.messageUnref(message);
    return reply;
}

BusReply SystemBus::GetStringProperty(const BusTarget& target, const std::string& property) {
    // Properties.Get takes the interface and the property name; ReadReply unwraps the string from
    // the variant it returns.
    return Call({target.service, target.path, kPropertiesInterface}, "Get",
                {target.interface, property});
}

}  // namespace sysbus
