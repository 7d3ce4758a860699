#pragma once
// A system user that exists for one test only (made with useradd, removed
// with userdel; needs root). Made() is false where it could not be made.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace testsupport {

class ThrowawayUser {
  public:
    // `restoreIdentity` runs before the removal: userdel must run as root,
    // whatever identity the test left the thread with.
    ThrowawayUser(const std::string& prefix, const std::string& password,
                  std::function<void()> restoreIdentity)
        : m_name(prefix + std::to_string(getpid())), m_restoreIdentity(std::move(restoreIdentity)) {
        if (std::system(("useradd -M -s /usr/sbin/nologin " + m_name).c_str()) != 0) return;
        m_made = true;
        std::system(("echo '" + m_name + ":" + password + "' | chpasswd").c_str());
        if (const passwd* entry = getpwnam(m_name.c_str())) m_uid = entry->pw_uid;
    }
    ~ThrowawayUser() {
        if (m_restoreIdentity) m_restoreIdentity();
        if (m_made) std::system(("userdel " + m_name + " 2>/dev/null").c_str());
    }
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    bool Made() const { return m_made && m_uid != 0; }
    const std::string& Name() const { return m_name; }
    uid_t Uid() const { return m_uid; }

  private:
    std::string m_name;
    std::function<void()> m_restoreIdentity;
    bool m_made = false;
    uid_t m_uid = 0;
};

}  // namespace testsupport
