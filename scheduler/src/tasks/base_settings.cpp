/*
 * Reads and writes settings values in the local machine hive, under a key built from the
 * application name. The constructor looks up a remote computer name stored there. Once that name
 * is set, IsLocal fails every read and write, because there is no remote settings service. Each
 * call records its status in m_lLastResult and returns 1 on success, 0 otherwise.
 */
#include "scheduler/tasks/base_settings.h"

#include <cstring>

#include "common/logging.h"
#include "platform/registry_store.h"

namespace store = platform::registry;

namespace {

constexpr std::size_t kMaxRemoteNameBytes = 100;

}  // namespace

CBaseSettings::CBaseSettings(const std::string& applicationName)
    : m_strApplicationName(applicationName),
      m_strDefaultRegistryKey("Software\\Halvernworks\\" + applicationName) {
    store::Value value;
    // The name is taken only if the value is a string of at most kMaxRemoteNameBytes; otherwise it
    // stays empty and the settings stay local.
    if (store::QueryValue(store::Hive::LocalMachine, m_strDefaultRegistryKey, applicationName,
                          value) == platform::kErrorSuccess &&
        value.type == store::ValueType::String && value.StoredSize() <= kMaxRemoteNameBytes)
        m_strRemoteComputerName = value.data;
}

bool CBaseSettings::IsLocal() const {
    if (m_strRemoteComputerName.empty()) return true;
    // This is recorded in m_lLastResult even from const callers, so the caller can read why the
    // call returned 0.
    m_lLastResult = platform::kErrorNotSupported;
    ::LogError("Settings of computer " + m_strRemoteComputerName +
               " cannot be reached: no remote settings service");
    return false;
}

std::string CBaseSettings::KeyFor(const char* subKey) const {
    // A null or empty subKey selects the default key.
    return subKey != nullptr && *subKey != '\0' ? std::string(subKey) : m_strDefaultRegistryKey;
}

int CBaseSettings::SetRegistry(const char* valueName, std::uint32_t type, const void* data,
                               std::uint32_t size, const char* subKey) {
    if (!IsLocal()) return 0;
    if (data == nullptr && size != 0) {
        m_lLastResult = platform::kErrorInvalidParameter;
        return 0;
    }
    store::Value value;
    value.type = static_cast<store::ValueType>(type);
    const char* bytes = static_cast<const char*>(data);
    value.data.assign(bytes != nullptr ? bytes : "", size);
    // Text values end at their first NUL: data of size 6 holding abc and three NULs is stored as
    // abc.
    if (value.IsText()) value.data.resize(std::strlen(value.data.c_str()));
    m_lLastResult = store::SetValue(store::Hive::LocalMachine, KeyFor(subKey),
                                    valueName ? valueName : "", value);
    return m_lLastResult == platform::kErrorSuccess ? 1 : 0;
}

int CBaseSettings::GetRegistry(const char* valueName, std::uint32_t type, void* buffer,
                               std::uint32_t& size, const char* subKey) const {
    if (!IsLocal()) return 0;
    store::Value value;
    m_lLastResult = store::QueryValue(store::Hive::LocalMachine, KeyFor(subKey),
                                      valueName ? valueName : "", value);
    if (m_lLastResult != platform::kErrorSuccess) return 0;
    if (static_cast<std::uint32_t>(value.type) != type) {
        m_lLastResult = platform::kErrorInvalidData;
        return 0;
    }
    const std::size_t stored = value.StoredSize();
    // A null buffer works as a size query: size receives the stored size and the call fails with
    // kErrorMoreData, so the caller can allocate and call again.
    if (buffer == nullptr || stored > size) {
        size = static_cast<std::uint32_t>(stored);
        m_lLastResult = platform::kErrorMoreData;
        return 0;
    }
    std::memcpy(buffer, value.data.data(), value.data.size());
    // Text values come back NUL-terminated.
    if (value.IsText()) static_cast<char*>(buffer)[value.data.size()] = '\0';
    size = static_cast<std::uint32_t>(stored);
    return 1;
}
