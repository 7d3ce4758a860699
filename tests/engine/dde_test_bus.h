#pragma once
// A private session bus with the DDE test service (tests/harness/session_bus
// and dde_test_service.py), named by DBUS_SESSION_BUS_ADDRESS for the
// object's lifetime: the code under test never reaches the machine's bus.
#include <string>

#include "support/bus_helper.h"
#include "support/temp_dir.h"

namespace testsupport {

class DdeTestBus {
  public:
    static constexpr const char* kService = "org.vesk.DdeTest";
    static constexpr const char* kPath = "/org/vesk/DdeTest";
    static constexpr const char* kInterface = "org.vesk.DdeTest";

    DdeTestBus() : m_bus(VESK_SESSION_BUS_SCRIPT, {m_dir.Path()}, "DBUS_SESSION_BUS_ADDRESS") {}

    // Empty when the bus did not start.
    const std::string& Address() const { return m_bus.Address(); }
    // The service runs again (after it ended itself).
    bool Wake() const { return m_bus.Succeeds("wake"); }
    // A property of the service as seen by another client.
    std::string Get(const std::string& property) const {
        std::string value = m_bus.Run("get '" + property + "'");
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

  private:
    TempDir m_dir;
    BusHelper m_bus;
};

}  // namespace testsupport
