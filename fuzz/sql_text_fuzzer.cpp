// SQL scripts and ODBC connection strings: any bytes split into batches and
// masked without a crash; no batch holds a "GO" line or is blank, and a
// connection string built from any DSN, user and password masks to the same
// string built with "***" as the password.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/odbc_connect_string.h"
#include "common/sql_batches.h"

namespace {

bool HasGoLine(std::string_view batch) {
    std::size_t start = 0;
    while (start <= batch.size()) {
        std::size_t end = batch.find("\r\n", start);
        if (end == std::string_view::npos) end = batch.size();
        std::string_view line = batch.substr(start, end - start);
        while (!line.empty() && std::isblank(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        while (!line.empty() && std::isblank(static_cast<unsigned char>(line.back())))
            line.remove_suffix(1);
        if (line.size() == 2 && (line[0] | 0x20) == 'g' && (line[1] | 0x20) == 'o') return true;
        start = end + 2;
    }
    return false;
}

void CheckBatches(std::string_view script) {
    for (const std::string& batch : SplitSqlBatches(script)) {
        if (batch.find_first_not_of(" \t\f\v\r\n") == std::string::npos) std::abort();
        if (HasGoLine(batch)) std::abort();
    }
}

void CheckConnectString(std::string_view text) {
    MaskConnectStringPasswords(text);
    const std::size_t first = text.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : text.find('\0', first + 1);
    if (second == std::string_view::npos) return;
    const std::string_view dsn = text.substr(0, first);
    const std::string_view user = text.substr(first + 1, second - first - 1);
    const std::string_view password = text.substr(second + 1);
    if (password.empty()) return;
    if (MaskConnectStringPasswords(BuildDsnConnectString(dsn, user, password)) !=
        BuildDsnConnectString(dsn, user, "***"))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckBatches(text);
    CheckConnectString(text);
    return 0;
}
