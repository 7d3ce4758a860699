#pragma once
// An Xvfb of the test's own, without a window manager, on a free display.
#include <sys/types.h>

#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class PrivateXServer {
  public:
    // Starts the server; Display() is empty when it did not start.
    PrivateXServer();
    ~PrivateXServer() { End(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return m_display; }
    // Stops the server's process (SIGSTOP): it answers nobody until it ends.
    void Stop() const;
    // Ends the server and waits for it.
    void End();

  private:
    void Start();
    bool ListensOnItsDisplay() const;

    TempDir m_dir;
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace testsupport
