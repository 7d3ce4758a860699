#pragma once
// Shared libraries loaded at run time, so that a program starts even where
// an optional facility (the ODBC driver manager, say) is not installed, and
// starts fast where it is.
#include <initializer_list>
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
    // A function of the library as a typed pointer, or null.
    template <typename Fn>
    Fn Function(const char* name) const {
        return reinterpret_cast<Fn>(Symbol(name));
    }
    const std::string& LastError() const { return m_lastError; }

  private:
    void* m_handle = nullptr;
    std::string m_lastError;
};

// The one way the suite opens an optional library (the cipher, print, ODBC
// and dialog libraries): the first of `names` that loads, opened on the
// first call and kept open for the life of the process, since these
// libraries keep per-thread and global state that must outlive every caller.
// Later calls with the same first name return the same library, loaded or
// not (LastError then says why). Thread-safe.
const DynamicLibrary& OptionalLibrary(const std::vector<std::string>& names);

// The directory of the executable or shared library holding `address` (a
// function of the caller's), so that a library can load its companions from
// beside itself; empty when unknown.
std::string DirectoryOfLoadedCode(const void* address);

}  // namespace platform
