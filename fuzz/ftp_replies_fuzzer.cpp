// FTP reply lines the session reads itself (SIZE, FEAT): any bytes give an
// answer, never a crash or a read past the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ftp_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int64_t> announced = ParseSizeReply(line);
    if (announced && *announced < 0 && *announced != kUnreadableSize) std::abort();
    [[maybe_unused]] const bool mlst = FeatureLineNamesMlst(line);
    return 0;
}
