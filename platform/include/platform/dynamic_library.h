#pragma once
// A shared library loaded at run time, so that a program starts even where
// an optional facility (the ODBC driver manager, say) is not installed.
#include <string>
#include <vector>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Tries each name in turn; true when one loads.
    bool Load(const std::vector<std::string>& names);
    void Unload();
    bool Loaded() const { return m_handle != nullptr; }
    // The address of a symbol, or null.
    void* Symbol(const char* name) const;
    const std::string& LastError() const { return m_lastError; }

private:
    void* m_handle = nullptr;
    std::string m_lastError;
};

// The directory of the executable or shared library holding `address` (a
// function of the caller's), so that a library can load its companions from
// beside itself; empty when unknown.
std::string DirectoryOfLoadedCode(const void* address);

}  // namespace platform
