#pragma once
// A private print server on loopback with the raw queues vesk_first and
// vesk_second (the default); see tests/harness/cups_server.
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class PrintServer {
  public:
    PrintServer();
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // "127.0.0.1:<port>", for CUPS_SERVER; empty when the server did not start.
    const std::string& Address() const { return m_address; }
    std::string Log() const;

  private:
    int Run(const std::string& command) const;

    TempDir m_state;
    bool m_started = false;
    std::string m_address;
};

}  // namespace testsupport
