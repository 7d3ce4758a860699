// MLSD lines: "fact=value;fact=value; name". Fact names are read in any
// case; unknown facts are ignored.
#include <strings.h>

#include "common/ftp_listing.h"
#include "ftp_listing_fields.h"

namespace {

using ftp_listing::ParseDecimal;
using ftp_listing::ParseFixedDigits;

// "YYYYMMDDHHMMSS" with an optional ".fraction", always UTC.
std::optional<std::time_t> ParseMlsdTime(std::string_view text) {
    // Fourteen digits: four for the year, then two each for month, day, hour, minute and second.
    constexpr std::size_t kDigits = 14;
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
        // The fraction after '.' must be all digits, but its value is dropped, so
        // "YYYYMMDDHHMMSS.123" gives the whole second.
        if (!ParseDecimal(text.substr(dot + 1))) return std::nullopt;
        text = text.substr(0, dot);
    }
    // All fourteen digits are checked once here, so each part below can be dereferenced without
    // its own check.
    if (text.size() != kDigits || !ParseDecimal(text)) return std::nullopt;
    auto part = [&](std::size_t at, std::size_t digits) {
        return *ParseFixedDigits(text.substr(at, digits), digits);
    };
    // Out-of-range parts such as month 13 or day 31 of a 30-day month make UtcTime return empty.
    return ftp_listing::UtcTime(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2),
                                part(12, 2));
}

bool SameName(std::string_view a, const char* b) {
    // Equal lengths first, so strncasecmp compares whole names without case and never reads past a
    // shorter one.
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

bool Contains(std::string_view text, std::string_view letters) {
    return text.find_first_of(letters) != std::string_view::npos;
}

// Facts are gathered first and judged after the whole line is read, because facts may come in any
// order.
struct MlsdFacts {
    FtpListEntry entry;
    bool skip = false;    // the directory itself or its parent
    bool broken = false;  // a size that is not a number or does not fit
    // Kept as text because its meaning depends on the type fact, which may come later in the line.
    std::optional<std::string_view> perm;
    // Empty when the mode is absent or not octal; then perm decides read-only.
    std::optional<std::uint64_t> unixMode;
};

void ReadType(std::string_view value, MlsdFacts& facts) {
    // "cdir" and "pdir" name the listed directory itself and its parent, so the line is skipped.
    // Only "dir" marks a directory; "file" or any other type does not.
    if (SameName(value, "cdir") || SameName(value, "pdir")) facts.skip = true;
    facts.entry.isDirectory = SameName(value, "dir");
}

// Octal digits only (some servers write them as "0o644"); empty otherwise.
std::optional<std::uint64_t> ParseOctal(std::string_view text) {
    // At most seven digits keeps the value small; "0o644" is read as octal 644, which is 420.
    constexpr std::size_t kMaxDigits = 7;
    constexpr std::string_view kOctalMark = "0o";
    if (text.substr(0, kOctalMark.size()) == kOctalMark) text.remove_prefix(kOctalMark.size());
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '7') return std::nullopt;
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

void ReadFact(std::string_view name, std::string_view value, MlsdFacts& facts) {
    if (SameName(name, "type")) {
        ReadType(value, facts);
    } else if (SameName(name, "size") || SameName(name, "sizd")) {
        const std::optional<std::uint64_t> size = ParseDecimal(value);
        // A size that is not a whole number rejects the whole line through broken.
        if (!size) facts.broken = true;
        facts.entry.size = size.value_or(0);
    } else if (SameName(name, "modify")) {
        // An unreadable time only leaves modified empty; it does not reject the line.
        facts.entry.modified = ParseMlsdTime(value);
    } else if (SameName(name, "create")) {
        facts.entry.created = ParseMlsdTime(value);
    } else if (SameName(name, "perm")) {
        facts.perm = value;
    } else if (SameName(name, "unix.mode")) {
        facts.unixMode = ParseOctal(value);
    }
}

bool ReadOnly(const MlsdFacts& facts) {
    constexpr std::uint64_t kOwnerWrite = 0200;
    // unix.mode wins when readable: without the owner's write bit 0200 the entry is read-only.
    if (facts.unixMode) return (*facts.unixMode & kOwnerWrite) == 0;
    if (!facts.perm) return false;
    // Without either fact the entry counts as writable. Otherwise a directory is writable with 'c'
    // or 'm' (create, make directory) and a file with 'w' or 'a' (write, append), as the perm
    // letters are defined for MLSD.
    return !Contains(*facts.perm, facts.entry.isDirectory ? "cmCM" : "waWA");
}

}  // namespace

std::optional<FtpListEntry> ParseMlsdLine(std::string_view line) {
    if (line.size() > kMaxFtpListingLine) return std::nullopt;
    // The first blank ends the facts; everything after it is the name, blanks included.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view factText = line.substr(0, blank);
    MlsdFacts facts;
    facts.entry.name = std::string(line.substr(blank + 1));
    while (!factText.empty()) {
        const std::size_t end = factText.find(';');
        // Every fact must end with ';', so text left without one rejects the line.
        if (end == std::string_view::npos) return std::nullopt;  // facts end with ';'
        const std::string_view fact = factText.substr(0, end);
        factText.remove_prefix(end + 1);
        const std::size_t equals = fact.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        ReadFact(fact.substr(0, equals), fact.substr(equals + 1), facts);
    }
    // Entries for the directory itself or its parent, entries with a broken size and unusable
    // names are all dropped here.
    if (facts.skip || facts.broken || !ftp_listing::IsEntryName(facts.entry.name)) return {};
    facts.entry.readOnly = ReadOnly(facts);
    return facts.entry;
}
