/*
 * Loads shared libraries with dlopen. Load tries each name in turn and keeps the first that loads,
 * recording the loader's message for each failure. OptionalLibrary caches one library per list and
 * keeps it open until the process ends.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace platform {

DynamicLibrary::~DynamicLibrary() {
    Unload();
}

bool DynamicLibrary::Load(const std::vector<std::string>& names) {
    Unload();
    for (const auto& name : names) {
        m_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) return true;
        const char* error = ::dlerror();
        m_lastError = error != nullptr ? error : "cannot load " + name;
    }
    return false;
}

void DynamicLibrary::Unload() {
    if (m_handle != nullptr) ::dlclose(m_handle);
    m_handle = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr;
}

const DynamicLibrary& OptionalLibrary(const std::vector<std::string>& names) {
    // Never destroyed: a library must stay open until the process ends.
    static auto* const libraries = new std::map<std::string, std::unique_ptr<DynamicLibrary>>;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // The key is the first name only, so a later list that starts with the same name shares the
    // earlier attempt, whether it succeeded or failed. An empty list uses the empty key.
    auto& slot = (*libraries)[names.empty() ? std::string() : names.front()];
    if (!slot) {
        slot = std::make_unique<DynamicLibrary>();
        slot->Load(names);
    }
    return *slot;
}

// Returns the directory of the file that the code at `address` was loaded from; empty when dladdr
// knows no file or the name has no slash.
std::string DirectoryOfLoadedCode(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    const std::string file = info.dli_fname;
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace platform
