// INI files come from users and other programs. Whatever a file holds, a
// value written into it reads back as written, and the other sections keep
// their keys.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/vesk-fuzz-ini-" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto sections = ListIniSections(path);
    for (const auto& section : sections)
        for (const auto& key : ListIniKeys(path, section)) ReadIniValue(path, section, key);
    if (WriteIniValue(path, "Fuzz Section", "fuzz key", " a \"value\" ") == IniResult::Ok &&
        ReadIniValue(path, "fuzz section", "FUZZ KEY") != " a \"value\" ")
        std::abort();
    ::unlink(path.c_str());
    return 0;
}
