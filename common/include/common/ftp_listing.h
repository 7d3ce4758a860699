#pragma once
// Directory listings as FTP servers send them: the machine-readable MLSD
// form, and the two LIST forms servers use in practice (Unix "ls -l" lines
// and DOS "01-01-23  12:00PM  <DIR>  name" lines). Every line is read with
// bounds; a line that cannot be read whole (a size that overflows or is not
// a number, a LIST date out of range, no name) is skipped, never guessed at.
// An MLSD time that cannot be read is left out of its entry.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FtpListEntry {
    std::string name;
    bool isDirectory = false;
    // The owner may not write it: the owner's write bit of a Unix mode, the
    // "w"/"a" (file) or "c"/"m" (directory) permissions of MLSD.
    bool readOnly = false;
    std::uint64_t size = 0;
    // Seconds since 1970 UTC; empty when the listing gives none.
    std::optional<std::time_t> modified;
    std::optional<std::time_t> created;
};

// The longest listing line read; longer lines are skipped.
inline constexpr std::size_t kMaxFtpListingLine = 8 * 1024;

// One MLSD line ("fact=value;...; name"); empty for the current and parent
// directory entries and for lines that are not whole.
std::optional<FtpListEntry> ParseMlsdLine(std::string_view line);

// One LIST line in the Unix or the DOS form. A Unix date without a year is
// in the twelve months up to `now` (a day's grace for clocks and zones).
// Times are read as UTC. "total N" lines and "." / ".." give nothing.
std::optional<FtpListEntry> ParseListLine(std::string_view line, std::time_t now);

enum class FtpListingKind { kMlsd, kList };

// A whole listing (lines ending in CR LF or LF); unreadable lines skipped.
std::vector<FtpListEntry> ParseFtpListing(std::string_view text, FtpListingKind kind,
                                          std::time_t now);
