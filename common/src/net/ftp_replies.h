#pragma once
// Server replies the FTP session reads itself, one line at a time as
// libcurl passes them on (with or without the line end).
#include <cstdint>
#include <optional>
#include <string_view>

// A SIZE reply ("213 <bytes>"): empty for any other line; kUnreadableSize
// when the number is not a whole number that fits.
inline constexpr std::int64_t kUnreadableSize = -2;
std::optional<std::int64_t> ParseSizeReply(std::string_view line);

// A line of FEAT's reply that names MLST: the server lists with MLSD.
bool FeatureLineNamesMlst(std::string_view line);
