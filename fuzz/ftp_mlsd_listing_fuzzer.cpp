// A server's MLSD listing: any bytes give entries with usable names,
// never a crash or a read past a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/ftp_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A fixed "now" keeps each input's result the same from run to run.
    constexpr std::time_t kNow = 1700000000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const FtpListEntry& entry : ParseFtpListing(text, FtpListingKind::kMlsd, kNow)) {
        if (entry.name.empty() || entry.name == "." || entry.name == "..") std::abort();
        if (entry.name.find_first_of(std::string_view("/\r\n\0", 4)) != std::string::npos)
            std::abort();
        if (entry.name.size() > size) std::abort();
    }
    return 0;
}
