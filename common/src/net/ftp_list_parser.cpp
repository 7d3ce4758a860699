// LIST lines in the two forms servers send: Unix "ls -l" lines and DOS
// lines. Which form a line has is told by its first character: DOS lines
// start with the date's digits, Unix lines with the file type letter.
#include <strings.h>

#include <array>

#include "common/ftp_listing.h"
#include "ftp_listing_fields.h"

namespace {

using ftp_listing::ParseDecimal;
using ftp_listing::ParseFixedDigits;
using ftp_listing::UtcTime;
using ftp_listing::Word;

// A day of slack for a "this year" date that lies slightly ahead of now, as with a server clock or
// time zone running ahead.
constexpr int kSecondsPerDay = 24 * 60 * 60;
constexpr int kNoonHour = 12;

// "HH:MM" (hour in one or two digits) into hour and minute.
bool ParseClock(std::string_view text, int& hour, int& minute) {
    // The colon must sit at offset 1 or 2, so the hour has one or two digits and the minute
    // exactly two. "9:05" gives 9 and 5; range checks are left to UtcTime.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2) return false;
    const std::optional<int> h = ParseFixedDigits(text.substr(0, colon), colon);
    const std::optional<int> m = ParseFixedDigits(text.substr(colon + 1), 2);
    if (!h || !m) return false;
    hour = *h;
    minute = *m;
    return true;
}

// Compared without case, so "jan" and "JAN" both give 1; text that is not exactly three characters
// is never a month.
std::optional<int> MonthNumber(std::string_view text) {
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (strncasecmp(text.data(), kMonths[i], 3) == 0) return static_cast<int>(i) + 1;
    return std::nullopt;
}

// The calendar year of a moment, read in UTC to match the UTC times built from listings.
int YearOf(std::time_t when) {
    constexpr int kTmYearBase = 1900;
    std::tm parts{};
    gmtime_r(&when, &parts);
    return parts.tm_year + kTmYearBase;
}

// "Mon DD HH:MM" (within the last year) or "Mon DD YYYY".
std::optional<std::time_t> UnixDate(const Word* words, std::time_t now) {
    // words[0], words[1] and words[2] are month, day and the year-or-clock word; the caller
    // guarantees all three exist.
    const std::optional<int> month = MonthNumber(words[0].text);
    const std::string_view dayText = words[1].text;
    const std::optional<std::uint64_t> day =
        dayText.size() <= 2 ? ParseDecimal(dayText) : std::nullopt;
    if (!month || !day) return std::nullopt;
    const int mday = static_cast<int>(*day);
    // A four-digit third word is a year, and the time is taken as midnight.
    if (const std::optional<int> year = ParseFixedDigits(words[2].text, 4))
        return UtcTime(*year, *month, mday, 0, 0, 0);
    int hour = 0;
    int minute = 0;
    if (!ParseClock(words[2].text, hour, minute)) return std::nullopt;
    const int thisYear = YearOf(now);
    const std::optional<std::time_t> recent = UtcTime(thisYear, *month, mday, hour, minute, 0);
    // A clock time has no year, so this year is used unless that lands more than a day after now;
    // then it is last year. With now in early January, a December clock time would fall eleven
    // months ahead, so last December is taken.
    if (recent && *recent <= now + kSecondsPerDay) return recent;
    return UtcTime(thisYear - 1, *month, mday, hour, minute, 0);
}

// For a symlink written "link -> target" only the part before " -> " is kept; with no arrow, find
// gives npos and the whole name stays.
FtpListEntry WithName(FtpListEntry entry, std::string_view name, bool symlink) {
    constexpr std::string_view kLinkArrow = " -> ";
    if (symlink) name = name.substr(0, name.find(kLinkArrow));
    entry.name = std::string(name);
    return entry;
}

// "drwxr-xr-x 2 user group 4096 Jan 01 12:00 name"; the group (and, on
// some servers, the link count) may be missing, so the date is looked for.
std::optional<FtpListEntry> ParseUnixLine(std::string_view line, std::time_t now) {
    constexpr std::size_t kModeLength = 10;
    constexpr std::size_t kMaxWordsBeforeName = 8;
    constexpr std::size_t kFirstDateWord = 3;
    constexpr std::size_t kDateWords = 3;
    // Only the first eight words are split; the name is cut from the line by offset, so blanks
    // inside it survive.
    const std::vector<Word> words = ftp_listing::SplitWords(line, kMaxWordsBeforeName);
    // Lines whose first word is shorter than a ten-character mode are not Unix lines.
    if (words.empty() || words[0].text.size() < kModeLength) return std::nullopt;
    const std::string_view mode = words[0].text;
    // The first mode character must be a known file type letter; 'd' marks a directory and 'l' a
    // symlink.
    if (std::string_view("-dlbcpsD").find(mode[0]) == std::string_view::npos) return {};
    // Scans for the first word that is a month and follows a number, which is taken as the size.
    // Starting at 3 allows mode, owner and size with both link count and group missing; a full
    // line matches at 5.
    for (std::size_t at = kFirstDateWord; at + kDateWords <= words.size(); ++at) {
        const std::optional<std::uint64_t> size = ParseDecimal(words[at - 1].text);
        if (!size || !MonthNumber(words[at].text)) continue;
        const std::optional<std::time_t> date = UnixDate(&words[at], now);
        // The name begins one character past the last date word, so any further blanks before it
        // become part of the name.
        const std::size_t nameStart = words[at + 2].end + 1;
        // Once the month and size are found, a bad date or a missing name rejects the line; later
        // positions are not tried.
        if (!date || nameStart >= line.size()) return std::nullopt;
        FtpListEntry entry;
        entry.isDirectory = mode[0] == 'd';
        // The owner's write letter (mode[2]) decides read-only.
        entry.readOnly = mode[2] != 'w';
        entry.size = *size;
        entry.modified = date;
        return WithName(entry, line.substr(nameStart), mode[0] == 'l');
    }
    return std::nullopt;
}

// "MM-DD-YY" or "MM-DD-YYYY"; two-digit years below 70 are 20xx.
std::optional<std::time_t> DosDate(std::string_view date, int hour, int minute) {
    constexpr int kPivotYear = 70;
    constexpr int kCentury = 100;
    constexpr int kNineteenHundred = 1900;
    constexpr int kTwoThousand = 2000;
    // Month and day are two digits each with '-' at offsets 2 and 5; the year follows the second
    // dash.
    if (date.size() < 8 || date[2] != '-' || date[5] != '-') return std::nullopt;
    const std::optional<int> month = ParseFixedDigits(date.substr(0, 2), 2);
    const std::optional<int> day = ParseFixedDigits(date.substr(3, 2), 2);
    const std::string_view yearText = date.substr(6);
    // A year that is neither two nor four digits fails, because any other length is checked as
    // four digits.
    std::optional<int> year = ParseFixedDigits(yearText, yearText.size() == 2 ? 2 : 4);
    if (!month || !day || !year) return std::nullopt;
    // "01-01-69" becomes 2069 and "01-01-70" becomes 1970.
    if (*year < kCentury) *year += *year < kPivotYear ? kTwoThousand : kNineteenHundred;
    return UtcTime(*year, *month, *day, hour, minute, 0);
}

// "12:00PM", "09:30AM" or a 24-hour "17:45".
bool ParseDosClock(std::string_view text, int& hour, int& minute) {
    constexpr std::size_t kSuffix = 2;
    // A final 'M' or 'm' after more than two characters marks a twelve-hour time with an AM/PM
    // suffix.
    const bool twelveHour = text.size() > kSuffix && (text.back() == 'M' || text.back() == 'm');
    std::string_view clock = twelveHour ? text.substr(0, text.size() - kSuffix) : text;
    if (!ParseClock(clock, hour, minute)) return false;
    if (!twelveHour) return true;
    const char half = text[text.size() - kSuffix];
    // In a twelve-hour time the hour must be 1 to 12 and the suffix must start with A or P in
    // either case.
    if (hour < 1 || hour > kNoonHour || (half != 'A' && half != 'a' && half != 'P' && half != 'p'))
        return false;
    // "12:00AM" gives 0, "12:30PM" gives 12 and "01:15PM" gives 13.
    hour %= kNoonHour;
    if (half == 'P' || half == 'p') hour += kNoonHour;
    return true;
}

// "01-01-23  12:00PM  <DIR>  name" or "01-01-23  12:00PM  1234 name".
std::optional<FtpListEntry> ParseDosLine(std::string_view line) {
    constexpr std::size_t kWordsBeforeName = 3;
    // Only date, time and the size or "<DIR>" word are split; the rest of the line is the name,
    // blanks included.
    const std::vector<Word> words = ftp_listing::SplitWords(line, kWordsBeforeName);
    if (words.size() < kWordsBeforeName) return std::nullopt;
    int hour = 0;
    int minute = 0;
    if (!ParseDosClock(words[1].text, hour, minute)) return std::nullopt;
    FtpListEntry entry;
    entry.modified = DosDate(words[0].text, hour, minute);
    if (!entry.modified) return std::nullopt;
    const std::string_view kind = words[2].text;
    // "<DIR>" in any case marks a directory; any other third word must be a size.
    entry.isDirectory = kind.size() == 5 && strncasecmp(kind.data(), "<DIR>", kind.size()) == 0;
    if (!entry.isDirectory) {
        const std::optional<std::uint64_t> size = ParseDecimal(kind);
        if (!size) return std::nullopt;
        entry.size = *size;
    }
    // Blanks after the third word are skipped, so the name starts at its first non-blank
    // character.
    const std::size_t nameStart = line.find_first_not_of(" \t", words[2].end);
    if (nameStart == std::string_view::npos) return std::nullopt;
    entry.name = std::string(line.substr(nameStart));
    return entry;
}

// Rejects names that cannot be one entry of a directory, such as "." or "..".
bool Usable(const std::optional<FtpListEntry>& entry) {
    return entry && ftp_listing::IsEntryName(entry->name);
}

}  // namespace

std::optional<FtpListEntry> ParseListLine(std::string_view line, std::time_t now) {
    // Empty and overlong lines are rejected before any form is tried.
    if (line.empty() || line.size() > kMaxFtpListingLine) return std::nullopt;
    std::optional<FtpListEntry> entry =
        (line[0] >= '0' && line[0] <= '9') ? ParseDosLine(line) : ParseUnixLine(line, now);
    if (!Usable(entry)) return std::nullopt;
    return entry;
}

std::vector<FtpListEntry> ParseFtpListing(std::string_view text, FtpListingKind kind,
                                          std::time_t now) {
    std::vector<FtpListEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line is taken whole even without a trailing '\n'.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Strips a CR left by "\r\n" line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::optional<FtpListEntry> entry =
            kind == FtpListingKind::kMlsd ? ParseMlsdLine(line) : ParseListLine(line, now);
        // Lines that do not parse are dropped, so one odd line never loses the rest of the
        // listing.
        if (entry) entries.push_back(std::move(*entry));
    }
    return entries;
}
