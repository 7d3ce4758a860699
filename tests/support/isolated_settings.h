#pragma once
// Empty settings hives for one test: the user and machine directories point
// into a fresh temporary directory for the object's lifetime.
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class IsolatedSettings {
  public:
    IsolatedSettings()
        : m_user("XDG_CONFIG_HOME", m_dir.File("config")),
          m_machine("ORVANDEL_MACHINE_DIR", m_dir.File("machine")) {}

    const TempDir& Dir() const { return m_dir; }
    std::string UserDirectory() const { return m_dir.File("config/orvandel"); }

    // Settings for an `ov` started by a test: no step delay, the three logs
    // where the test reads them.
    void WriteRunSettings(const std::string& errorLog, const std::string& eventLog,
                          const std::string& traceLog) const {
        std::filesystem::create_directories(UserDirectory());
        WriteFile(UserDirectory() + "/current_user.reg",
                  "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\System]\n"
                  "\"StepDelay\"=dword:00000000\n\"ErrorLog\"=\"" +
                      errorLog + "\"\n\"EventLog\"=\"" + eventLog + "\"\n\"TraceLog\"=\"" +
                      traceLog + "\"\n\n; end of settings\n");
    }

  private:
    TempDir m_dir;
    ScopedEnv m_user;
    ScopedEnv m_machine;
};

}  // namespace testsupport
