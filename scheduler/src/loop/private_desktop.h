#pragma once
// A desktop of a task's own for one run: a private X server (Xvfb) with a
// window manager (openbox, when installed), and the worker thread pointed at
// it, so that the run's windows, keystrokes and programs stay off the user's
// display while other tasks go on there.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/thread_display.h"
#include "scheduler/actions/program_process.h"

class CPrivateDesktop {
  public:
    CPrivateDesktop() = default;
    CPrivateDesktop(const CPrivateDesktop&) = delete;
    CPrivateDesktop& operator=(const CPrivateDesktop&) = delete;
    ~CPrivateDesktop();

    // Starts the server and the window manager and points this thread at
    // the server. False with the reason when there is no server; nothing is
    // left running then. A missing or silent window manager is only noted:
    // the desktop works without one.
    bool Start(std::string& reason);
    // Points the thread back at its former display and ends the programs,
    // on the thread that started them. False with the reason when the
    // server had gone before its time or had to be killed.
    bool Stop(std::string& reason);
    bool Active() const { return m_server.Held(); }
    // The server's display name (":N"); empty when none runs.
    const std::string& Display() const { return m_display; }

  private:
    bool StartServer(std::string& reason);
    void StartWindowManager();
    // Until the window manager has announced itself on the root window;
    // false when it ended or the deadline passed first.
    bool AwaitWindowManagerAnnounced(std::chrono::steady_clock::time_point deadline);
    void EndWindowManager();
    void RemoveServerFiles(pid_t server) const;

    CProgramProcess m_server;
    CProgramProcess m_windowManager;
    std::string m_display;
    std::optional<platform::ScopedThreadDisplay> m_threadDisplay;
};
