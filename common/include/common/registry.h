#pragma once
// CRegistry: one open key of the settings store, with typed reads and writes
// of numbers, texts, arrays, rectangles, points and time spans.
//
// Every operation that returns int gives non-zero on success and 0 on
// failure, and keeps the code of the store operation as the last result
// (platform/win_error.h). Nothing throws.
//
// Binary values hold the archive form of their array (archive_bytes.h):
//   array of n 32-bit numbers:  count n (16 bits), n little-endian numbers
//   RECT:   5 numbers: top, bottom, left, right, 0
//   POINT:  5 numbers: x, y, 0, 0, 0
//   span:   5 numbers: whole days, hours (0-23), minutes, seconds, 0
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "common/date_time_span.h"
#include "platform/geometry.h"
#include "platform/registry_types.h"
#include "platform/win_error.h"

// A root key: the store has no other handles to give out.
using HKEY = platform::registry::Hive;
inline constexpr HKEY HKEY_CLASSES_ROOT = platform::registry::Hive::ClassesRoot;
inline constexpr HKEY HKEY_CURRENT_USER = platform::registry::Hive::CurrentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = platform::registry::Hive::LocalMachine;
inline constexpr HKEY HKEY_USERS = platform::registry::Hive::Users;
inline constexpr HKEY HKEY_CURRENT_CONFIG = platform::registry::Hive::CurrentConfig;

class CRegistry {
  public:
    explicit CRegistry(HKEY root = HKEY_LOCAL_MACHINE);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = default;
    CRegistry& operator=(const CRegistry&) = default;

    int Open(HKEY root, const char* subKey);
    int CreateKey(HKEY root, const char* subKey);
    int VerifyKey(HKEY root, const char* subKey);
    int VerifyKey(const char* subKey);
    int VerifyValue(const char* name);
    void Close();

    int Write(const char* name, int value);
    int Write(const char* name, unsigned long value);
    int Write(const char* name, const char* text);
    int Write(const char* name, const std::string& text) { return Write(name, text.c_str()); }
    int Write(const char* name, const std::vector<std::uint8_t>& bytes);
    int Write(const char* name, const std::vector<std::uint16_t>& words);
    int Write(const char* name, const std::vector<std::uint32_t>& dwords);
    int Write(const char* name, const std::vector<std::string>& strings);
    int Write(const char* name, const std::list<std::string>& strings);
    int Write(const char* name, const RECT& rect);
    int Write(const char* name, const POINT& point);
    int Write(const char* name, const COleDateTimeSpan& span);

    int Read(const char* name, unsigned long& value);
    // At most 200 bytes, its terminating zero included: a longer text fails.
    int Read(const char* name, std::string& text);
    int Read(const char* name, std::vector<std::uint8_t>& bytes);
    int Read(const char* name, std::vector<std::uint16_t>& words);
    int Read(const char* name, std::vector<std::uint32_t>& dwords);
    int Read(const char* name, std::vector<std::string>& strings);
    int Read(const char* name, std::list<std::string>& strings);
    int Read(const char* name, RECT& rect);
    int Read(const char* name, POINT& point);
    int Read(const char* name, COleDateTimeSpan& span);

    int DeleteValue(const char* name);
    int DeleteValueKey(HKEY root, const char* subKey);

    platform::ErrorCode GetLastResult() const { return m_lLastResult; }
    std::uint32_t GetLastType() const { return m_dwLastType; }
    std::uint32_t GetLastSize() const { return m_dwLastSize; }
    const std::string& GetSubKey() const { return m_strSubKey; }
    bool IsOpen() const { return m_hKey.has_value(); }

  private:
    struct OpenKey {
        HKEY root;
        std::string path;
    };

    int Record(platform::ErrorCode result);
    int WriteValue(const char* name, const platform::registry::Value& value);
    // Reads a value of at most `limit` bytes into `value`.
    int ReadValue(const char* name, std::size_t limit, platform::registry::Value& value);
    // Reads a binary value; `decode` turns its bytes into the caller's object.
    template <typename Decode>
    int ReadBinary(const char* name, std::size_t limit, Decode&& decode);
    int ReadFiveNumbers(const char* name, std::uint32_t (&numbers)[5]);
    int WriteFiveNumbers(const char* name, const std::uint32_t (&numbers)[5]);

    platform::ErrorCode m_lLastResult = platform::kErrorSuccess;
    std::uint32_t m_dwLastType = 0;
    std::uint32_t m_dwLastSize = 0;
    std::optional<OpenKey> m_hKey;
    std::string m_strSubKey;
};
