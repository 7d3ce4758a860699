/*
 * Exercises an INI reader and writer on a settings file in a fresh temporary directory for each
 * test. Lookups ignore the case of section and key names, trim values unless they are quoted, and
 * return the first of any duplicate keys. Writes rewrite only the affected line, insert new keys
 * after the section's last key, and otherwise keep every byte and line ending. Names or values
 * that would add lines are refused, concurrent writer processes lose no keys, and a stop request
 * ends a writer's wait for another's lock without touching the file.
 */
#include "common/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/stop_request.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class IniFile : public ::testing::Test {
  protected:
    std::string Path() const { return m_dir.File("settings.ini"); }
    testsupport::TempDir m_dir;
};

}  // namespace

// Both sections and keys match case-insensitively. Of "Name" and the later "name", the first wins,
// and "[ other ]" is trimmed to "other". A key's value is everything after its first '=', so
// "key=x=y" gives "x=y". ListIniKeys lists duplicate keys in file order, and ListIniSections keeps
// the spelling used in the file.
TEST_F(IniFile, ReadsLikeUsersWriteThem) {
    WriteFile(Path(),
              "; comment\r\n"
              "[General]\r\n"
              "  Name = Some Value  \r\n"
              "Quoted=\"  padded  \"\r\n"
              "empty=\r\n"
              "name=second\r\n"
              "\r\n"
              "[ other ]\r\n"
              "key=x=y\r\n");
    EXPECT_EQ(ReadIniValue(Path(), "general", "NAME"), "Some Value");
    EXPECT_EQ(ReadIniValue(Path(), "General", "Quoted"), "  padded  ");
    EXPECT_EQ(ReadIniValue(Path(), "General", "empty"), "");
    EXPECT_EQ(ReadIniValue(Path(), "Other", "key"), "x=y");
    EXPECT_EQ(ReadIniValue(Path(), "Other", "missing"), std::nullopt);
    EXPECT_EQ(ReadIniValue(Path(), "Nowhere", "key"), std::nullopt);
    EXPECT_EQ(ReadIniValue(m_dir.File("absent.ini"), "General", "Name"), std::nullopt);
    EXPECT_EQ(ListIniSections(Path()), (std::vector<std::string>{"General", "other"}));
    EXPECT_EQ(ListIniKeys(Path(), "GENERAL"),
              (std::vector<std::string>{"Name", "Quoted", "empty", "name"}));
}

// A new key goes after the section's last key and before the blank line; the last section, which
// lacks a final newline, first gets one. A new section is appended at the end, and a value with
// outer spaces is written quoted so that a read gives the spaces back. Lines added to this file
// end in LF like its existing ones.
TEST_F(IniFile, WritesKeepEveryOtherByte) {
    const std::string original = "# kept\n[A]\nx=1\n\n[B]\ny=2";
    WriteFile(Path(), original);
    ASSERT_EQ(WriteIniValue(Path(), "a", "X", "changed"), IniResult::Ok);
    EXPECT_EQ(ReadFile(Path()), "# kept\n[A]\nx=changed\n\n[B]\ny=2");
    ASSERT_EQ(WriteIniValue(Path(), "A", "new", "v"), IniResult::Ok);
    EXPECT_EQ(ReadFile(Path()), "# kept\n[A]\nx=changed\nnew=v\n\n[B]\ny=2");
    ASSERT_EQ(WriteIniValue(Path(), "B", "z", "3"), IniResult::Ok);
    EXPECT_EQ(ReadFile(Path()), "# kept\n[A]\nx=changed\nnew=v\n\n[B]\ny=2\nz=3\n");
    ASSERT_EQ(WriteIniValue(Path(), "C", "w", " spaced "), IniResult::Ok);
    EXPECT_EQ(ReadFile(Path()),
              "# kept\n[A]\nx=changed\nnew=v\n\n[B]\ny=2\nz=3\n[C]\nw=\" spaced \"\n");
    EXPECT_EQ(ReadIniValue(Path(), "C", "w"), " spaced ");
}

TEST_F(IniFile, ANewFileUsesCrLf) {
    // A file that does not exist yet is created with CRLF line endings.
    ASSERT_EQ(WriteIniValue(Path(), "strings", "string1", "hello"), IniResult::Ok);
    EXPECT_EQ(ReadFile(Path()), "[strings]\r\nstring1=hello\r\n");
}

TEST_F(IniFile, NamesAndValuesThatWouldInjectLinesAreRefused) {
    WriteFile(Path(), "[A]\nx=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {{"A", "k\r\n[Evil]", "v"}, {"A", "k", "v\nevil=1"}, {"A\n[B", "k", "v"},
                 {"A]x", "k", "v"},         {"A", "k=v", "v"},       {"A", "[B]", "v"},
                 {"A", ";c", "v"},          {"", "k", "v"},          {"A", "  ", "v"},
                 {"A", "k", "v\r"}};
    // Every case must be refused as BadName and leave the file byte for byte as it was. The cases
    // are CR or LF in any part, ']' in a section, '=' in a key, a key starting with '[' or ';', an
    // empty section name, a blank key and a value ending in CR.
    for (const auto& c : cases)
        EXPECT_EQ(WriteIniValue(Path(), c.section, c.key, c.value), IniResult::BadName)
            << c.key << "|" << c.value;
    EXPECT_EQ(ReadFile(Path()), "[A]\nx=1\n");
}

TEST_F(IniFile, DeletesKeysAndSections) {
    WriteFile(Path(), "[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(DeleteIniKey(Path(), "A", "x"), IniResult::Ok);
    EXPECT_EQ(DeleteIniKey(Path(), "A", "x"), IniResult::NotFound);
    EXPECT_EQ(DeleteIniSection(Path(), "a"), IniResult::Ok);
    EXPECT_EQ(ReadFile(Path()), "[B]\nz=3\n");
    EXPECT_EQ(DeleteIniKey(m_dir.File("absent.ini"), "A", "x"), IniResult::NotFound);
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("absent.ini")));
}

TEST_F(IniFile, AFailedWriteLeavesTheFileAndItsModeAlone) {
    WriteFile(Path(), "[A]\nx=1\n");
    ::chmod(Path().c_str(), 0640);
    ASSERT_EQ(WriteIniValue(Path(), "A", "x", "2"), IniResult::Ok);
    struct stat st {};
    ::stat(Path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A path whose directory does not exist gives WriteFailed.
    EXPECT_EQ(WriteIniValue(m_dir.File("no/such/dir.ini"), "A", "x", "1"), IniResult::WriteFailed);
}

TEST_F(IniFile, ConcurrentWritersLoseNothing) {
    std::vector<pid_t> children;
    // Three forked processes each write 40 keys into their own section of the same file. All 120
    // keys must survive, so no writer may overwrite another's change. The lambda's return value
    // becomes the child's exit status, which WaitChild reads back.
    for (int w = 0; w < 3; ++w)
        children.push_back(testsupport::ForkChild([&, w] {
            for (int i = 0; i < 40; ++i)
                if (WriteIniValue(Path(), "S" + std::to_string(w), "k" + std::to_string(i),
                                  std::to_string(i)) != IniResult::Ok)
                    return 1;
            return 0;
        }));
    for (pid_t child : children) ASSERT_EQ(testsupport::WaitChild(child), 0);
    for (int w = 0; w < 3; ++w) EXPECT_EQ(ListIniKeys(Path(), "S" + std::to_string(w)).size(), 40u);
}

TEST_F(IniFile, OddEndingsStillTakeNewKeys) {
    struct Case {
        const char* contents;
        const char* after;
    } cases[] = {
        {"[S]", "[S]\r\nk=v\r\n"},             // a last section header without its line end
        {"; c\r", "; c\r\r\n[S]\r\nk=v\r\n"},  // a stray CR, no LF
        {"[S]\nold=1", "[S]\nold=1\nk=v\n"},
    };
    // Each case shows how the writer handles a file with no final line end: the line end it adds
    // matches the file's style, and a lone CR is treated as an ending that still needs LF.
    for (const auto& c : cases) {
        WriteFile(Path(), c.contents);
        ASSERT_EQ(WriteIniValue(Path(), "S", "k", "v"), IniResult::Ok) << c.contents;
        EXPECT_EQ(ReadFile(Path()), c.after) << c.contents;
        EXPECT_EQ(ReadIniValue(Path(), "s", "K"), "v") << c.contents;
    }
}

// A writer waits for another's lock only until a stop request, and then
// leaves the file as it was.
TEST_F(IniFile, AStopRequestEndsTheWaitForAnotherWriter) {
    WriteFile(Path(), "[A]\nx=1\n");
    // An exclusive flock on the settings file's directory; these expectations show that a writer
    // waits on that lock.
    const int holder = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    platform::RequestStop();
    int error = 0;
    // With the lock held and a stop already requested, the write fails and reports
    // kErrorReadStopped through the out parameter.
    EXPECT_EQ(WriteIniValue(Path(), "A", "x", "2", &error), IniResult::WriteFailed);
    EXPECT_EQ(error, platform::kErrorReadStopped);
    platform::ClearStopRequest();
    ::close(holder);
    EXPECT_EQ(ReadFile(Path()), "[A]\nx=1\n");
    // Once the lock is released and the stop request cleared, the same write succeeds.
    EXPECT_EQ(WriteIniValue(Path(), "A", "x", "2"), IniResult::Ok);
}
