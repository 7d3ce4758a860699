#pragma once
// The states of systemd units as systemd announces them: one connection of
// the process to the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the
// machine's), subscribed to systemd and to the PropertiesChanged signals of
// every unit asked about. A unit's state is read once when it is first
// asked about; after that only the signals change it, so a look costs no
// bus round trip. Nothing here waits on the bus except LookAndWait, and
// that only for a bounded time.
#include <cstdint>
#include <memory>
#include <string>

namespace sysbus {

struct UnitLook {
    enum class Status {
        kPending,  // the first answer has not come yet
        kKnown,
        kFailed,  // see `problem`
    };
    Status status = Status::kPending;
    // ActiveState is "active"; a unit systemd does not know is not running.
    bool running = false;
    // How often `running` flipped since the watch began: a look that finds
    // the same state as the last one but a different count knows the unit
    // went the other way and came back in between.
    std::uint64_t changes = 0;
    std::string problem;
};

class UnitWatch {
  public:
    // After a failed connection or a unit that could not be read, the next
    // try waits this long.
    static constexpr int kRetryPauseMs = 5000;

    // The watch of the process.
    static UnitWatch& Shared();

    UnitWatch();
    ~UnitWatch();
    UnitWatch(const UnitWatch&) = delete;
    UnitWatch& operator=(const UnitWatch&) = delete;

    // Handles what the bus has delivered so far, without waiting, and gives
    // the unit's state; a unit not asked about before starts being watched.
    // `unit` is a full unit name ("cups.service").
    UnitLook Look(const std::string& unit);
    // The same, waiting (at most the bus call limit, and not past a stop
    // request) while the unit's first answer is pending.
    UnitLook LookAndWait(const std::string& unit);

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace sysbus
