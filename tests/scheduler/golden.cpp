#include "golden.h"

#include <cstdlib>

#include "support/temp_dir.h"

namespace testsupport {

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string GoldenPath(const std::string& name) {
    return std::string(VESK_GOLDEN_DIR) + "/" + name;
}

std::string CompareWithGolden(const std::string& name, const std::string& actual) {
    const std::string path = GoldenPath(name);
    const char* update = std::getenv("VESK_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        WriteFile(path, actual);
        return {};
    }
    if (!FileExists(path))
        return "golden file " + path + " is missing (VESK_UPDATE_GOLDEN=1 writes it)";
    const std::string expected = ReadFile(path);
    if (expected == actual) return {};
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    return "differs from " + path + " at byte " + std::to_string(at) + " (sizes " +
           std::to_string(expected.size()) + " and " + std::to_string(actual.size()) + ")";
}

}  // namespace testsupport
