/*
 * Checks the logging helpers against files in a settings directory of each test's own: plain and
 * line writes, stamped log lines, the stamp format, and the error log as the profile settings
 * direct it. Further tests cover writes from several processes, a FIFO without a reader and
 * descriptor paths. Files are read back whole and split into lines, and one pattern separates each
 * stamped line's message from its stamp.
 */
#include "common/logging.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "common/profile.h"
#include "platform/diagnostics.h"
#include "platform/registry_store.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"

using testsupport::ReadFile;

namespace {

class Logging : public ::testing::Test {
  protected:
    std::string File(const char* name) const { return m_settings.Dir().File(name); }
    testsupport::IsolatedSettings m_settings;
};

// std::getline splits at LF only, so the CR of each CRLF stays at the end of a line; kStampedLine
// expects it there.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Two-digit month, day and year, then the time with seconds; group 1 captures the message.
const std::regex kStampedLine(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d (.*)\r)");

}  // namespace

TEST_F(Logging, ByteFormats) {
    // Write appends without a line end, so two calls give "ab".
    ASSERT_TRUE(Write(File("w.txt"), "a"));
    ASSERT_TRUE(Write(File("w.txt"), "b"));
    EXPECT_EQ(ReadFile(File("w.txt")), "ab");
    ASSERT_TRUE(WriteLn(File("l.txt"), "line"));
    EXPECT_EQ(ReadFile(File("l.txt")), "line\r\n");
    ASSERT_TRUE(LogToFile(File("s.txt"), "plain", false));
    EXPECT_EQ(ReadFile(File("s.txt")), "plain\r\n");
    ASSERT_TRUE(LogToFile(File("t.txt"), "Start", true));
    std::smatch match;
    const std::string text = ReadFile(File("t.txt"));
    ASSERT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d Start\r\n)")))
        << text;
    // A missing directory makes LogToFile fail rather than be created.
    EXPECT_FALSE(LogToFile(File("no/such/dir/x.txt"), "x", true));
}

TEST_F(Logging, StampIsMonthDayYearThenTime) {
    // tm_year 98 is 1998 and tm_mon 11 is December; the seconds stay 0 from the zeroed struct, and
    // the stamp shows only the last two digits of the year.
    std::tm when{};
    when.tm_year = 98;
    when.tm_mon = 11;
    when.tm_mday = 31;
    when.tm_hour = 19;
    when.tm_min = 30;
    when.tm_isdst = -1;
    EXPECT_EQ(FormatLogStamp(std::mktime(&when)), "12/31/98 19:30:00");
}

TEST_F(Logging, ErrorLogFollowsTheSettings) {
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("errors.log")));
    LogError("first");
    ASSERT_TRUE(WriteProfileInt("System", "ErrorLogEnabled", 0));
    LogError("not written");
    ASSERT_TRUE(WriteProfileInt("System", "ErrorLogEnabled", 1));
    // LogLastError appends " : " and the text for errno, so ENOENT gives "No such file or
    // directory"; "not written" is missing because the log was disabled at that point.
    errno = ENOENT;
    LogLastError("opening");
    const auto lines = Lines(ReadFile(File("errors.log")));
    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, kStampedLine));
    EXPECT_EQ(match[1], "first");
    ASSERT_TRUE(std::regex_match(lines[1], match, kStampedLine));
    EXPECT_EQ(match[1], "opening : No such file or directory");
}

TEST_F(Logging, ADamagedSettingsFileIsReportedInTheErrorLog) {
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("errors.log")));
    const std::string path =
        platform::registry::HiveFilePath(platform::registry::Hive::CurrentUser);
    // The key line lacks its closing bracket, on the second line of the file.
    testsupport::WriteFile(path, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\n");
    // The damaged file no longer names the log: the default, in the current directory.
    const std::string defaultLog = "error.log";
    // Removed before and after, so a stale default log can neither make the test pass nor outlive
    // it; the read must still return the default 1.
    std::remove(defaultLog.c_str());
    EXPECT_EQ(GetProfileInt("System", "KeyDelay", 1), 1);
    const auto lines = Lines(ReadFile(defaultLog));
    std::remove(defaultLog.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is damaged at line 2"), std::string::npos) << lines[0];
}

TEST_F(Logging, ConcurrentWritersNeverMixInsideALine) {
    constexpr int kWriters = 4;
    constexpr int kLines = 300;
    const std::string path = File("shared.log");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Each of four child processes writes 300 stamped lines of one letter: 'a' 200 long, 'b'
        // 250, 'c' 300 and 'd' 350. A line that is all one letter of its matching length proves no
        // other write landed inside it.
        children.push_back(testsupport::ForkChild([&, w] {
            const std::string body(static_cast<size_t>(200 + 50 * w), static_cast<char>('a' + w));
            for (int i = 0; i < kLines; ++i)
                if (!LogToFile(path, body, true)) return 1;
            return 0;
        }));
    }
    for (pid_t child : children) ASSERT_EQ(testsupport::WaitChild(child), 0);
    const auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kLines));
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, kStampedLine)) << line.substr(0, 80);
        const std::string body = match[1];
        EXPECT_EQ(body.find_first_not_of(body[0]), std::string::npos);
        EXPECT_EQ(body.size(), static_cast<size_t>(200 + 50 * (body[0] - 'a')));
    }
}

TEST_F(Logging, AFifoWithoutReaderFailsAtOnce) {
    const std::string fifo = File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With no reader, opening the FIFO for writing could wait forever; the call must fail instead.
    EXPECT_FALSE(LogToFile(fifo, "nobody listens", true));
}

// A shell that sends a macro's output to a file and writes around it shares
// one offset with the macro: what the macro writes must not be overwritten.
TEST_F(Logging, DescriptorNamesWriteAtTheSharedOffset) {
    const std::string path = File("shared.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
        // Each round writes "a" through the descriptor, the macro line through the path name, then
        // "b" through the descriptor again, all at one offset. The file shows a, macro, b twice
        // with nothing overwritten.
        ASSERT_EQ(::write(fd, "a\n", 2), 2);
        EXPECT_TRUE(WriteLn(name, "macro")) << name;
        ASSERT_EQ(::write(fd, "b\n", 2), 2);
    }
    ::close(fd);
    EXPECT_EQ(ReadFile(path), "a\nmacro\r\nb\na\nmacro\r\nb\n");
}
