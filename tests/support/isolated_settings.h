#pragma once
// Empty settings hives for one test: the user and machine directories point
// into a fresh temporary directory for the object's lifetime.
#include "support/temp_dir.h"

namespace testsupport {

class IsolatedSettings {
  public:
    IsolatedSettings()
        : m_user("XDG_CONFIG_HOME", m_dir.File("config")),
          m_machine("ORVANDEL_MACHINE_DIR", m_dir.File("machine")) {}

    const TempDir& Dir() const { return m_dir; }
    std::string UserDirectory() const { return m_dir.File("config/orvandel"); }

  private:
    TempDir m_dir;
    ScopedEnv m_user;
    ScopedEnv m_machine;
};

}  // namespace testsupport
