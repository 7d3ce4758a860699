/*
 * Reads the two server replies the session checks itself: the byte count of a SIZE reply, as a
 * signed 64-bit value, and whether a FEAT line announces MLST. Line ends are stripped or ignored,
 * so lines with and without them parse the same way.
 */
#include "ftp_replies.h"

#include <strings.h>

#include <limits>

#include "ftp_listing_fields.h"

namespace {

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<std::int64_t> ParseSizeReply(std::string_view line) {
    constexpr std::string_view kSizeReply = "213 ";
    // Only a "213 " reply is a size; any other line gives empty.
    if (line.substr(0, kSizeReply.size()) != kSizeReply) return std::nullopt;
    const std::optional<std::uint64_t> size =
        ftp_listing::ParseDecimal(WithoutLineEnd(line.substr(kSizeReply.size())));
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A garbled number, or one above the int64 maximum, gives kUnreadableSize so it can be told
    // apart from a non-size line.
    if (!size || *size > kLargest) return kUnreadableSize;
    return static_cast<std::int64_t>(*size);
}

bool FeatureLineNamesMlst(std::string_view line) {
    constexpr std::string_view kMlst = "MLST";
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line.size() >= kMlst.size() && strncasecmp(line.data(), kMlst.data(), kMlst.size()) == 0;
}
