/*
 * Keeps one shared system-bus connection to systemd and a cached view of each unit asked about,
 * kept current by signals. Every public call takes the mutex and does all bus work itself.
 * EnsureConnected opens or replaces the connection, and new units are resolved with GetUnit,
 * falling back once to LoadUnit. Drain runs queued messages so that the static callbacks update
 * the units, and Refresh retries units that are due. After Subscribe, systemd sends
 * PropertiesChanged for the matched unit paths, and a new owner of systemd's bus name starts a
 * fresh round.
 */
#include "common/unit_watch.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "common/system_bus.h"
#include "platform/stop_request.h"
#include "sd_bus_library.h"

namespace sysbus {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSystemdService = "org.freedesktop.systemd1";
constexpr const char* kSystemdPath = "/org/freedesktop/systemd1";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnitInterface = "org.freedesktop.systemd1.Unit";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";
constexpr const char* kActiveState = "ActiveState";
// Only systemd's own name: the system bus announces every client's.
constexpr const char* kSystemdOwnerChanges =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.freedesktop.systemd1'";
// Read on every look; a changed value means the connection is for the wrong bus.
constexpr const char* kBusAddressVariable = "DBUS_SYSTEM_BUS_ADDRESS";
constexpr std::uint64_t kMicrosecondsPerMs = 1000;
constexpr std::uint64_t kStopCheckUsec = 100 * kMicrosecondsPerMs;
// Messages handled by one look at most, so that a flood cannot hold it.
constexpr int kMaxMessagesPerDrain = 1000;

// An unset variable reads as empty.
std::string BusAddressNow() {
    const char* address = std::getenv(kBusAddressVariable);
    return address ? address : "";
}

// Empty when the reply is not an error. A nameless error is called "error", and any message
// follows after ": ".
std::string ErrorOf(const SdBusLibrary& sd, sd_bus_message* reply) {
    const sd_bus_error* error = sd.messageGetError(reply);
    if (!error) return "";
    std::string text = error->name ? error->name : "error";
    if (error->message) text += std::string(": ") + error->message;
    return text;
}

}  // namespace

// Reached only with `mutex` held, including the callbacks, which run inside sd.process during
// Drain.
struct UnitWatch::State {
    struct Unit {
        // Lets the static callbacks, which get only the Unit, reach the connection and the
        // helpers.
        State* owner = nullptr;
        std::string name;
        // The object path from GetUnit or LoadUnit; empty until known and after a disconnect.
        std::string path;
        // Kept apart from path, so a repeated answer with the same path adds no second match.
        std::string matchedPath;  // the path whose signals reach this unit
        UnitLook look;
        bool hasState = false;  // `look.running` has been read at least once
        // Set once LoadUnit has been tried in the current round started by Resolve.
        bool triedLoad = false;
        // When the unit last became pending; Drain gives up on the bus once this is older than
        // kBusCallLimitMs.
        Clock::time_point pendingSince;
        // The earliest time at which Refresh asks again about a failed or unknown unit.
        Clock::time_point retryAt;
    };

    const SdBusLibrary& sd = SdBusLibrary::Get();
    // Guards every member here and every Unit, for Look and LookAndWait.
    std::mutex mutex;
    ::sd_bus* bus = nullptr;
    std::string address;
    // Why there is no connection; empty while connected and after a disconnect with no problem.
    std::string busProblem;
    Clock::time_point reconnectAt;
    // Each Unit is held by unique_ptr and never moves, so its address serves as userdata for its
    // pending calls and its match.
    std::map<std::string, std::unique_ptr<Unit>> units;

    // A disconnect with no problem, which closes the connection and with it all its floating
    // slots.
    ~State() { Disconnect(""); }

    void EnsureConnected();
    void Connect();
    void Disconnect(const std::string& problem);
    void Drain();
    void Resolve(Unit& unit);
    void AskActiveState(Unit& unit);
    bool Call(const char* path, const char* interface, const char* method,
              sd_bus_message_handler_t handler, Unit* unit, const char* first,
              const char* second = nullptr);
    void Fail(Unit& unit, const std::string& problem);
    void Refresh(Unit& unit);

    static void SetRunning(Unit& unit, bool running);
    static int OnUnitPath(sd_bus_message* reply, void* data, sd_bus_error* error);
    static int OnActiveState(sd_bus_message* reply, void* data, sd_bus_error* error);
    static int OnPropertiesChanged(sd_bus_message* signal, void* data, sd_bus_error* error);
    static int OnNameOwnerChanged(sd_bus_message* signal, void* data, sd_bus_error* error);
};

void UnitWatch::State::EnsureConnected() {
    if (bus && address != BusAddressNow()) Disconnect("");  // the environment names another bus
    if (bus) return;
    // After a failed connect, no new attempt is made until the retry pause ends, unless the
    // address has changed meanwhile. A disconnect with no problem leaves busProblem empty, so the
    // next look connects at once.
    if (!busProblem.empty() && Clock::now() < reconnectAt && address == BusAddressNow()) return;
    Connect();
}

void UnitWatch::State::Connect() {
    // Recorded before the attempt, so that EnsureConnected compares later addresses with this one
    // even when the attempt fails.
    address = BusAddressNow();
    busProblem.clear();
    if (!sd.Usable()) {
        busProblem = "the system bus library (libsystemd) is not available: " + sd.Problem();
    } else if (const int opened = sd.openSystem(&bus); opened < 0) {
        bus = nullptr;
        busProblem = std::string("cannot connect to the system bus: ") + std::strerror(-opened);
    }
    if (!bus) {
        // Every unit is failed with the same reason and waits for the retry pause.
        reconnectAt = Clock::now() + std::chrono::milliseconds(kRetryPauseMs);
        for (auto& [name, unit] : units) Fail(*unit, busProblem);
        return;
    }
    // A systemd that starts again (re-execution) forgets its subscribers.
    sd.addMatchAsync(bus, nullptr, kSystemdOwnerChanges, OnNameOwnerChanged, nullptr, this);
    // Subscribe makes systemd send PropertiesChanged for units; its reply has no handler and is
    // ignored.
    Call(kSystemdPath, kManagerInterface, "Subscribe", nullptr, nullptr, nullptr);
    // Each known unit is asked about again on the new connection.
    for (auto& [name, unit] : units) Resolve(*unit);
}

void UnitWatch::State::Disconnect(const std::string& problem) {
    if (!bus) return;
    // Floating slots (matches, pending calls) go with the connection.
    sd.close(bus);
    sd.unref(bus);
    bus = nullptr;
    busProblem = problem;
    // A quiet disconnect, with no problem, allows reconnecting at once; a failure waits
    // kRetryPauseMs.
    reconnectAt = Clock::now() + std::chrono::milliseconds(problem.empty() ? 0 : kRetryPauseMs);
    for (auto& [name, unit] : units) {
        // Matches ended with the connection, so matchedPath is cleared too and OnUnitPath adds a
        // new match.
        unit->path.clear();
        unit->matchedPath.clear();
        if (!problem.empty())
            Fail(*unit, problem);
        else
            unit->look.status = UnitLook::Status::kPending;
    }
}

void UnitWatch::State::Drain() {
    // Handles at most kMaxMessagesPerDrain messages; process returns 0 when nothing is left, which
    // ends the loop.
    for (int handled = 0; bus && handled < kMaxMessagesPerDrain; ++handled) {
        const int processed = sd.process(bus, nullptr);
        // A failure drops the connection and fails every unit with the errno text; the check below
        // then ends the loop.
        if (processed < 0) {
            Disconnect(std::string("the system bus connection failed: ") +
                       std::strerror(-processed));
        }
        if (processed <= 0) break;
    }
    const Clock::time_point now = Clock::now();
    for (auto& [name, unit] : units) {
        if (!bus) break;
        // One unit still pending after kBusCallLimitMs is enough: Disconnect fails every unit, and
        // the loop stops at the now null bus.
        const bool late = unit->look.status == UnitLook::Status::kPending &&
                          now - unit->pendingSince > std::chrono::milliseconds(kBusCallLimitMs);
        // systemd (or the bus) that never answers is given up on as a whole.
        if (late) Disconnect("systemd did not answer in time");
    }
}

// Sends an asynchronous call to systemd with up to two string arguments and `unit` as userdata.
// The null slot leaves the call floating, owned by the connection. It returns false when building
// or sending fails; only the handler learns the answer.
bool UnitWatch::State::Call(const char* path, const char* interface, const char* method,
                            sd_bus_message_handler_t handler, Unit* unit, const char* first,
                            const char* second) {
    sd_bus_message* message = nullptr;
    int made = sd.messageNewMethodCall(bus, &message, kSystemdService, path, interface, method);
    if (made >= 0 && first) made = sd.messageAppend(message, "s", first);
    if (made >= 0 && second) made = sd.messageAppend(message, "s", second);
    if (made >= 0)
        made = sd.callAsync(bus, nullptr, message, handler, unit,
                            kBusCallLimitMs * kMicrosecondsPerMs);
    if (message) sd.messageUnref(message);
    return made >= 0;
}

// Keeps look.running and hasState from before, so that a later success can still count a change.
void UnitWatch::State::Fail(Unit& unit, const std::string& problem) {
    unit.look.status = UnitLook::Status::kFailed;
    unit.look.problem = problem;
    unit.retryAt = Clock::now() + std::chrono::milliseconds(kRetryPauseMs);
}

// Starts a new round: the status is pending, the clock for Drain's limit restarts and LoadUnit is
// allowed once more.
void UnitWatch::State::Resolve(Unit& unit) {
    unit.look.status = UnitLook::Status::kPending;
    unit.look.problem.clear();
    unit.pendingSince = Clock::now();
    unit.triedLoad = false;
    unit.path.clear();
    if (!Call(kSystemdPath, kManagerInterface, "GetUnit", OnUnitPath, &unit, unit.name.c_str()))
        Fail(unit, "the request to systemd could not be sent");
}

// Leaves the status and pendingSince as they are; OnActiveState settles the unit.
void UnitWatch::State::AskActiveState(Unit& unit) {
    if (!Call(unit.path.c_str(), kPropertiesInterface, "Get", OnActiveState, &unit, kUnitInterface,
              kActiveState))
        Fail(unit, "the request to systemd could not be sent");
}

// A unit that failed, or that systemd did not know, is asked about again
// once the retry pause is over.
void UnitWatch::State::Refresh(Unit& unit) {
    // kKnown with an empty path is the state OnUnitPath leaves for a unit that systemd could not
    // find.
    const bool unanswered = unit.look.status == UnitLook::Status::kFailed ||
                            (unit.look.status == UnitLook::Status::kKnown && unit.path.empty());
    if (bus && unanswered && Clock::now() >= unit.retryAt) Resolve(unit);
}

void UnitWatch::State::SetRunning(Unit& unit, bool running) {
    // The first reading sets the value without counting, and each later flip counts once: readings
    // false, true, true give one change.
    if (unit.hasState && unit.look.running != running) ++unit.look.changes;
    unit.look.running = running;
    unit.hasState = true;
    unit.look.status = UnitLook::Status::kKnown;
    unit.look.problem.clear();
}

int UnitWatch::State::OnUnitPath(sd_bus_message* reply, void* data, sd_bus_error* /*error*/) {
    Unit& unit = *static_cast<Unit*>(data);
    State& state = *unit.owner;
    const SdBusLibrary& sd = state.sd;
    if (const sd_bus_error* error = sd.messageGetError(reply)) {
        const bool unknown = error->name && std::strcmp(error->name, kNoSuchUnit) == 0;
        // systemd loads a unit it has not loaded on LoadUnit; a unit it
        // cannot find (or a systemd without LoadUnit) is not running.
        if (unknown && !unit.triedLoad) {
            unit.triedLoad = true;
            // LoadUnit answers through this same handler. If it cannot be sent, the unit falls
            // through as not running.
            if (state.Call(kSystemdPath, kManagerInterface, "LoadUnit", OnUnitPath, &unit,
                           unit.name.c_str()))
                return 0;
        }
        // After a LoadUnit attempt, any error counts as not running, and the unit is asked about
        // again after the retry pause.
        if (unknown || unit.triedLoad) {
            SetRunning(unit, false);
            unit.retryAt = Clock::now() + std::chrono::milliseconds(kRetryPauseMs);
        } else {
            // Any other error on the first GetUnit fails the unit with systemd's error text.
            state.Fail(unit, "systemd: " + ErrorOf(sd, reply));
        }
        return 0;
    }
    const char* path = nullptr;
    // A successful answer must hold an object path.
    if (sd.messageRead(reply, "o", &path) <= 0 || !path) {
        state.Fail(unit, "systemd's answer could not be read");
        return 0;
    }
    unit.path = path;
    // The match first: a change after the answer below then still arrives.
    if (unit.matchedPath != unit.path &&
        state.sd.matchSignalAsync(state.bus, nullptr, kSystemdService, path, kPropertiesInterface,
                                  "PropertiesChanged", OnPropertiesChanged, nullptr, &unit) >= 0)
        unit.matchedPath = unit.path;
    // If adding the match failed, matchedPath stays behind and the next answer tries again.
    state.AskActiveState(unit);
    return 0;
}

int UnitWatch::State::OnActiveState(sd_bus_message* reply, void* data, sd_bus_error* /*error*/) {
    Unit& unit = *static_cast<Unit*>(data);
    const SdBusLibrary& sd = unit.owner->sd;
    const char* text = nullptr;
    if (sd.messageGetError(reply)) {
        unit.owner->Fail(unit, "systemd: " + ErrorOf(sd, reply));
    } else if (sd.messageEnterContainer(reply, 'v', "s") <= 0 ||
               sd.messageRead(reply, "s", &text) <= 0 || !text) {
        unit.owner->Fail(unit, "systemd's answer could not be read");
    } else {
        // Only "active" counts as running.
        SetRunning(unit, std::strcmp(text, "active") == 0);
    }
    return 0;
}

// PropertiesChanged: the interface, the changed values (a{sv}) and the
// names of properties changed without their values (as).
int UnitWatch::State::OnPropertiesChanged(sd_bus_message* signal, void* data,
                                          sd_bus_error* /*error*/) {
    Unit& unit = *static_cast<Unit*>(data);
    const SdBusLibrary& sd = unit.owner->sd;
    const char* interface = nullptr;
    // Signals for other interfaces on the unit's object are ignored.
    if (sd.messageRead(signal, "s", &interface) <= 0 || !interface ||
        std::strcmp(interface, kUnitInterface) != 0)
        return 0;
    if (sd.messageEnterContainer(signal, 'a', "{sv}") <= 0) return 0;
    // Each entry is a name and a variant. Only ActiveState is read, as a string, and every other
    // value is skipped.
    while (sd.messageEnterContainer(signal, 'e', "sv") > 0) {
        const char* name = nullptr;
        const char* text = nullptr;
        // A read error abandons the rest of the signal, and the unit keeps what it had.
        if (sd.messageRead(signal, "s", &name) <= 0 || !name) return 0;
        if (std::strcmp(name, kActiveState) == 0 &&
            sd.messageEnterContainer(signal, 'v', "s") > 0) {
            if (sd.messageRead(signal, "s", &text) > 0 && text)
                SetRunning(unit, std::strcmp(text, "active") == 0);
            sd.messageExitContainer(signal);
        } else if (sd.messageSkip(signal, "v") < 0) {
            return 0;
        }
        if (sd.messageExitContainer(signal) < 0) return 0;
    }
    // Next comes the list of invalidated names. An ActiveState there, sent without its value, is
    // fetched with a new Get.
    if (sd.messageExitContainer(signal) < 0 || sd.messageEnterContainer(signal, 'a', "s") <= 0)
        return 0;
    const char* invalidated = nullptr;
    while (sd.messageRead(signal, "s", &invalidated) > 0)
        if (invalidated && std::strcmp(invalidated, kActiveState) == 0)
            unit.owner->AskActiveState(unit);
    return 0;
}

int UnitWatch::State::OnNameOwnerChanged(sd_bus_message* signal, void* data,
                                         sd_bus_error* /*error*/) {
    State& state = *static_cast<State*>(data);
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // Acts only when systemd's name gains a non-empty new owner, meaning a new systemd instance;
    // an empty new owner, when systemd leaves, is ignored.
    if (state.sd.messageRead(signal, "sss", &name, &oldOwner, &newOwner) <= 0 || !name ||
        std::strcmp(name, kSystemdService) != 0 || !newOwner || !*newOwner)
        return 0;
    // Subscribes again, then units with a path are asked for their state and units without one are
    // resolved from the start.
    state.Call(kSystemdPath, kManagerInterface, "Subscribe", nullptr, nullptr, nullptr);
    for (auto& [unitName, unit] : state.units) {
        if (unit->path.empty())
            state.Resolve(*unit);
        else
            state.AskActiveState(*unit);
    }
    return 0;
}

UnitWatch& UnitWatch::Shared() {
    // One watch for the whole process, constructed on first use.
    static UnitWatch watch;
    return watch;
}

// No connection is made until the first Look.
UnitWatch::UnitWatch() : m_state(std::make_unique<State>()) {}

UnitWatch::~UnitWatch() = default;

// Each look runs in this order: connect if needed, create and resolve a unit asked about for the
// first time, run the queued answers and signals, then retry the unit if it is due. For a new unit
// the returned copy is often kPending, since its answers arrive during later looks.
UnitLook UnitWatch::Look(const std::string& unitName) {
    State& state = *m_state;
    std::lock_guard lock(state.mutex);
    state.EnsureConnected();
    // operator[] creates an empty slot the first time a name is asked about.
    auto& slot = state.units[unitName];
    if (!slot) {
        slot = std::make_unique<State::Unit>();
        slot->owner = &state;
        slot->name = unitName;
        if (state.bus)
            state.Resolve(*slot);
        else
            state.Fail(*slot, state.busProblem);
    }
    state.Drain();
    state.Refresh(*slot);
    return slot->look;
}

// Repeats Look until the unit leaves kPending, kBusCallLimitMs passes or a stop is requested, and
// returns the last look, which can still be kPending.
UnitLook UnitWatch::LookAndWait(const std::string& unitName) {
    UnitLook look = Look(unitName);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBusCallLimitMs);
    while (look.status == UnitLook::Status::kPending && Clock::now() < deadline &&
           !platform::StopRequested()) {
        {
            std::lock_guard lock(m_state->mutex);
            // The wait runs with the mutex held, so no other look touches the bus meanwhile. It
            // lasts up to kStopCheckUsec and only waits for traffic; the next Look dispatches it.
            if (m_state->bus) m_state->sd.wait(m_state->bus, kStopCheckUsec);
        }
        look = Look(unitName);
    }
    return look;
}

}  // namespace sysbus
