#pragma once
// CBaseSettings: the scheduler's machine-wide settings under
// "Software\Halvernworks\<application>" in the local-machine hive of the
// settings store.
#include <cstdint>
#include <string>

#include "platform/win_error.h"

class CBaseSettings {
  public:
    explicit CBaseSettings(const std::string& applicationName);
    virtual ~CBaseSettings() = default;

    const std::string& GetApplicationName() const { return m_strApplicationName; }
    void SetApplicationName(const std::string& name) { m_strApplicationName = name; }
    const std::string& GetDefaultRegistryKey() const { return m_strDefaultRegistryKey; }
    void SetDefaultRegistryKey(const std::string& key) { m_strDefaultRegistryKey = key; }
    // The computer whose settings are used; empty for this one.
    const std::string& RemoteComputerName() const { return m_strRemoteComputerName; }

    // Sets one value of `subKey` (created when missing; the default key when
    // null or empty). `type` is a value type number (1 text, 3 binary,
    // 4 32-bit number, ...); a text is taken up to its first zero byte.
    // Non-zero on success.
    int SetRegistry(const char* valueName, std::uint32_t type, const void* data, std::uint32_t size,
                    const char* subKey = nullptr);
    // Reads one value into `buffer`: succeeds only when it exists, has the
    // requested type and fits (a text with its terminating zero). `size`
    // receives the stored size. Non-zero on success.
    int GetRegistry(const char* valueName, std::uint32_t type, void* buffer, std::uint32_t& size,
                    const char* subKey = nullptr) const;

    // The code of the last failed operation (platform/win_error.h).
    platform::ErrorCode GetLastResult() const { return m_lLastResult; }

  private:
    // Settings of another computer are not reachable: there is no remote
    // settings service.
    bool IsLocal() const;
    std::string KeyFor(const char* subKey) const;

    std::string m_strApplicationName;
    std::string m_strDefaultRegistryKey;
    std::string m_strRemoteComputerName;
    mutable platform::ErrorCode m_lLastResult = platform::kErrorSuccess;
};
