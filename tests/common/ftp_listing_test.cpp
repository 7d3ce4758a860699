// Directory listings as servers send them: each form's lines, the lines
// that must be skipped (sizes that overflow or are not numbers, broken
// dates, the directory's own entries) and a listing of 100,000 files.
#include "common/ftp_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 2024-06-15 12:00:00 UTC: listings without a year are read against it.
constexpr std::time_t kNow = 1718452800;

// timegm reads the fields as UTC, so expected times do not depend on the local time zone of the
// test machine.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return timegm(&parts);
}

// One listing line and the entry expected from it. The defaults let cases that give no entry stop
// after the name.
struct LineCase {
    const char* what;
    FtpListingKind kind;
    const char* line;
    const char* name;  // null: the line gives no entry
    bool directory = false;
    bool readOnly = false;
    std::uint64_t size = 0;
    // The parsed time is compared through value_or(0), so an entry without a time must expect 0.
    std::time_t modified = 0;  // 0: no time
};

class ListingLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ListingLine, GivesTheEntry) {
    const LineCase& c = GetParam();
    // Each case is a single line with no line end, parsed as one listing of the given kind.
    const std::vector<FtpListEntry> entries = ParseFtpListing(c.line, c.kind, kNow);
    if (!c.name) {
        // The streamed message is evaluated only when the check fails, so front() is only reached
        // when entries is not empty.
        EXPECT_TRUE(entries.empty()) << entries.front().name;
        return;
    }
    // A line that gives an entry must give exactly one.
    ASSERT_EQ(entries.size(), 1u);
    const FtpListEntry& entry = entries.front();
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.isDirectory, c.directory);
    EXPECT_EQ(entry.readOnly, c.readOnly);
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.modified.value_or(0), c.modified);
}

constexpr auto kMlsd = FtpListingKind::kMlsd;
constexpr auto kList = FtpListingKind::kList;

// Lines without a year are dated against kNow (2024-06-15): "Jan 01 12:00" is in 2024, "Dec 24
// 08:30" would be after now and so falls in 2023, and "Feb 29" is valid because 2024 is a leap
// year. In MLSD the facts end at the first blank, and everything after that one blank is the name,
// so "  lead" gives " lead". A size of 2^64 is refused but 2^64-1 is kept. A bad MLSD time drops
// only the time, while a bad Unix date drops the whole line. DOS two-digit years 23 and 99 give
// 2023 and 1999, "12:05AM" is 00:05 and "03:15PM" is 15:15.
INSTANTIATE_TEST_SUITE_P(
    Forms, ListingLine,
    ::testing::Values(
        LineCase{"mlsd file", kMlsd, "type=file;size=1024;modify=20230102030405;perm=radfw; a.txt",
                 "a.txt", false, false, 1024, Utc(2023, 1, 2, 3, 4, 5)},
        LineCase{"mlsd fraction", kMlsd, "modify=20230102030405.123;type=file;size=1; f", "f",
                 false, false, 1, Utc(2023, 1, 2, 3, 4, 5)},
        LineCase{"mlsd directory, blanks and ; in the name", kMlsd,
                 "Type=dir;Modify=20230102030405;Perm=flcdmpe; my dir; v2", "my dir; v2", true,
                 false, 0, Utc(2023, 1, 2, 3, 4, 5)},
        LineCase{"mlsd read-only by perm", kMlsd, "type=file;size=3;perm=r; ro", "ro", false, true,
                 3},
        LineCase{"mlsd read-only directory", kMlsd, "type=dir;perm=el; locked", "locked", true,
                 true},
        LineCase{"mlsd unix.mode wins over perm", kMlsd,
                 "type=file;size=3;perm=rw;unix.mode=0444; m", "m", false, true, 3},
        LineCase{"mlsd unix.mode with 0o", kMlsd, "type=file;size=3;perm=rw;unix.mode=0o444; m",
                 "m", false, true, 3},
        LineCase{"mlsd unix.mode writable", kMlsd, "type=file;size=3;perm=r;unix.mode=0644; w", "w",
                 false, false, 3},
        LineCase{"mlsd leading blank in the name", kMlsd, "type=file;size=1;  lead", " lead", false,
                 false, 1},
        LineCase{"mlsd bad time left out", kMlsd, "type=file;size=1;modify=20231302030405; t", "t",
                 false, false, 1},
        LineCase{"mlsd size overflow", kMlsd, "type=file;size=18446744073709551616; big", nullptr},
        LineCase{"mlsd size not a number", kMlsd, "type=file;size=-5; neg", nullptr},
        LineCase{"mlsd size with junk", kMlsd, "type=file;size=12k; k", nullptr},
        LineCase{"mlsd current directory", kMlsd, "type=cdir;perm=el; /home", nullptr},
        LineCase{"mlsd parent directory", kMlsd, "type=pdir;perm=el; ..", nullptr},
        LineCase{"mlsd no blank", kMlsd, "type=file;size=1;name", nullptr},
        LineCase{"mlsd facts not closed", kMlsd, "type=file;size=1 name", nullptr},
        LineCase{"mlsd name with slash", kMlsd, "type=file;size=1; ../etc/passwd", nullptr},
        LineCase{"mlsd largest size", kMlsd, "type=file;size=18446744073709551615; max", "max",
                 false, false, 18446744073709551615u},
        LineCase{"unix directory this year", kList,
                 "drwxr-xr-x 2 user group 4096 Jan 01 12:00 name", "name", true, false, 4096,
                 Utc(2024, 1, 1, 12, 0)},
        LineCase{"unix date after now is last year", kList,
                 "-rw-r--r-- 1 user group 10 Dec 24 08:30 xmas", "xmas", false, false, 10,
                 Utc(2023, 12, 24, 8, 30)},
        LineCase{"unix date with a year", kList, "-r--r--r-- 1 user group 12 Mar  5  2021 a b  c",
                 "a b  c", false, true, 12, Utc(2021, 3, 5, 0, 0)},
        LineCase{"unix symlink", kList, "lrwxrwxrwx 1 user group 7 Jun 10 09:00 link -> target",
                 "link", false, false, 7, Utc(2024, 6, 10, 9, 0)},
        LineCase{"unix without group", kList, "-rw-r--r-- 1 owner 5 Jun 10 09:00 nogroup",
                 "nogroup", false, false, 5, Utc(2024, 6, 10, 9, 0)},
        LineCase{"unix acl mark", kList, "-rw-r--r--+ 1 u g 5 Jun 10 09:00 acl", "acl", false,
                 false, 5, Utc(2024, 6, 10, 9, 0)},
        LineCase{"unix 29 February of the last leap year", kList,
                 "-rw-r--r-- 1 u g 1 Feb 29 10:00 leap", "leap", false, false, 1,
                 Utc(2024, 2, 29, 10, 0)},
        LineCase{"unix total line", kList, "total 1234", nullptr},
        LineCase{"unix dot entries", kList, "drwxr-xr-x 2 u g 4096 Jan 01 12:00 ..", nullptr},
        LineCase{"unix size overflow", kList,
                 "-rw-r--r-- 1 u g 99999999999999999999999 Jan 01 12:00 huge", nullptr},
        LineCase{"unix day out of range", kList, "-rw-r--r-- 1 u g 1 Feb 30 12:00 bad", nullptr},
        LineCase{"unix hour out of range", kList, "-rw-r--r-- 1 u g 1 Feb 10 25:00 bad", nullptr},
        LineCase{"unix no name", kList, "-rw-r--r-- 1 u g 1 Feb 10 12:00", nullptr},
        LineCase{"unix device numbers", kList, "crw-rw-rw- 1 root root 1, 3 Jan 01 12:00 null",
                 nullptr},
        LineCase{"unix cut short", kList, "-rw-r--r-- 1 u", nullptr},
        LineCase{"dos directory", kList, "01-01-23  12:00PM       <DIR>          name", "name",
                 true, false, 0, Utc(2023, 1, 1, 12, 0)},
        LineCase{"dos file, midnight, blanks in name", kList,
                 "12-31-99  12:05AM             1234 some file.txt", "some file.txt", false, false,
                 1234, Utc(1999, 12, 31, 0, 5)},
        LineCase{"dos four-digit year, afternoon", kList, "07-04-2022  03:15PM  77 f", "f", false,
                 false, 77, Utc(2022, 7, 4, 15, 15)},
        LineCase{"dos 24-hour clock", kList, "07-04-2022  17:45  5 g", "g", false, false, 5,
                 Utc(2022, 7, 4, 17, 45)},
        LineCase{"dos size overflow", kList, "01-01-23  12:00PM  99999999999999999999999 x",
                 nullptr},
        LineCase{"dos size with commas", kList, "01-01-23  12:00PM  1,234 x", nullptr},
        LineCase{"dos 13 PM", kList, "01-01-23  13:00PM  1 x", nullptr},
        LineCase{"dos month 13", kList, "13-01-23  12:00PM  1 x", nullptr},
        LineCase{"dos no name", kList, "01-01-23  12:00PM  <DIR>", nullptr}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the description becomes '_'.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(FtpListing, SkipsBadLinesAndKeepsTheRest) {
    // Lines end in CR LF, and the last one has no line end. The total line, the garbage line, the
    // overflowing size and the empty line are each skipped, and the two good entries keep their
    // order.
    const std::string text =
        "total 3\r\n"
        "-rw-r--r-- 1 u g 1 Jan 01 12:00 first\r\n"
        "garbage line\r\n"
        "-rw-r--r-- 1 u g 99999999999999999999 Jan 01 12:00 liar\r\n"
        "\r\n"
        "-rw-r--r-- 1 u g 2 Jan 01 12:00 second";  // no line end at the end
    const std::vector<FtpListEntry> entries = ParseFtpListing(text, kList, kNow);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "first");
    EXPECT_EQ(entries[1].name, "second");
}

TEST(FtpListing, OverlongLineIsSkipped) {
    // The prefix plus kMaxFtpListingLine name characters is longer than the limit, so the whole
    // line is dropped rather than cut short.
    const std::string line = "type=file;size=1; " + std::string(kMaxFtpListingLine, 'n');
    EXPECT_TRUE(ParseFtpListing(line, kMlsd, kNow).empty());
}

TEST(FtpListing, HundredThousandEntries) {
    constexpr int kEntries = 100000;
    std::string mlsd;
    std::string list;
    // The same 100,000 files in both forms. Names contain a blank, and the size of each file
    // equals its index, so the last entry must be "file 99999" with size 99999.
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i);
        mlsd += "type=file;size=" + n + ";modify=20240101000000; file " + n + "\r\n";
        list += "-rw-r--r-- 1 u g " + n + " Jan 01  2024 file " + n + "\r\n";
    }
    // Each pair holds a pointer to the text and the kind to parse it as.
    for (const auto& [text, kind] : {std::pair{&mlsd, kMlsd}, std::pair{&list, kList}}) {
        const std::vector<FtpListEntry> entries = ParseFtpListing(*text, kind, kNow);
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(kEntries));
        EXPECT_EQ(entries.back().name, "file 99999");
        EXPECT_EQ(entries.back().size, 99999u);
    }
}

}  // namespace
