// What the editor reads and writes: macro files (line ends, hostile files,
// saves that fail), the settings' text forms, desktop entries, the version.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <fstream>

#include "app/editor_settings.h"
#include "document/macro_text.h"
#include "document/orvdl_doc.h"
#include "frame/about_dlg.h"
#include "frame/desktop_shortcut.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Lines = std::vector<std::string>;

// SplitMacroText accepts both CRLF and bare LF as line ends, and a final line end adds no empty
// line. A CR not followed by LF stays inside the line, as in "B\rC" and "A\r". Trailing blanks and
// leading indentation are kept as they are.
TEST(MacroText, LinesAndLineEnds) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"indented last line without an end", "A\r\n\r\n  B", {"A", "", "  B"}},
        {"bare LF ends", "A\nB\n", {"A", "B"}},
        {"empty file", "", {}},
        {"one empty line", "\r\n", {""}},
        {"trailing blanks and a lone CR kept", "A  \r\nB\rC\n", {"A  ", "B\rC"}},
        {"CR at the very end without LF", "A\r", {"A\r"}},
    };
    // Each failure is labelled with the case's description, so the table can grow without losing
    // track of which input broke.
    for (const Case& c : cases) EXPECT_EQ(SplitMacroText(c.bytes), c.lines) << c.what;
    // JoinMacroLines ends every line with CRLF, the last one too. Splitting this result gives back
    // the same three lines.
    EXPECT_EQ(JoinMacroLines({"A", "", "  B"}), "A\r\n\r\n  B\r\n");
    EXPECT_EQ(JoinMacroLines({}), "");
    // The explicit length 4 keeps both NUL bytes; built from the literal alone the string would
    // stop at "MZ".
    EXPECT_TRUE(LooksBinary(std::string("MZ\0\0", 4)));
    EXPECT_FALSE(LooksBinary("Beep()\r\n"));
}

// Parsing the default font and formatting it again must give back the same text, so both
// directions agree on field order.
TEST(EditorSettings, ViewFontText) {
    LogFont font;
    ParseLogFont(kDefaultViewFont, font);
    EXPECT_EQ(FormatLogFont(font), kDefaultViewFont);
    // Escapement and orientation are always 0; the face is cut to 31.
    ParseLogFont("-16,0,900,900,700,1,0,0,0,1,2,1,34," + std::string(40, 'F'), font);
    EXPECT_EQ(font.height, -16);
    EXPECT_EQ(font.escapement, 0);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.faceName, std::string(31, 'F'));
    // Missing trailing fields keep what was there.
    ParseLogFont("-20", font);
    EXPECT_EQ(font.height, -20);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.faceName, std::string(31, 'F'));
}

TEST(EditorSettings, WindowPlacementTakesOnlyTenFields) {
    const auto placement = ParseWindowPlacement("2,3,-1,-1,-1,-1,10,20,810,620");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->flags, kRestoreToMaximized);
    // The width comes from the last four fields: right 810 minus left 10 gives 800.
    EXPECT_EQ(placement->right - placement->left, 800);
    EXPECT_EQ(FormatWindowPlacement(*placement), "2,3,-1,-1,-1,-1,10,20,810,620");
    // Rejected in turn: empty text, nine fields, eleven fields, a non-number, right 5 left of left
    // 10, an empty field, and a number too large to hold.
    for (const char* bad : {"", "0,1,-1,-1,-1,-1,10,20,810", "0,1,-1,-1,-1,-1,10,20,810,620,5",
                            "0,1,-1,-1,-1,-1,10,20,810,x", "0,1,-1,-1,-1,-1,10,20,5,620",
                            "0,1,,-1,-1,-1,10,20,810,620", "0,1,-1,-1,-1,-1,10,20,99999999999,620"})
        EXPECT_FALSE(ParseWindowPlacement(bad)) << bad;
}

TEST(DesktopShortcut, ExecQuotesEachArgument) {
    // The macro path holds blanks, quotes, $, % and a backslash, so every kind of escaping is
    // exercised in one Exec line.
    ShortcutRequest request{"/opt/o v/ov", "/home/u/a \"b\" $HOME 100%\\x.ov", "x.ov", "/opt/o v"};
    const auto entry = FormatDesktopEntry(request);
    ASSERT_TRUE(entry);
    // Inside the quotes, each quote, $ and backslash gets a backslash, and every backslash is then
    // doubled again for the entry's string syntax. The % is doubled, and " /r" follows the macro.
    EXPECT_NE(
        entry->find(
            "Exec=\"/opt/o v/ov\" \"/home/u/a \\\\\"b\\\\\" \\\\$HOME 100%%\\\\\\\\x.ov\" /r\n"),
        std::string::npos)
        << *entry;
    EXPECT_NE(entry->find("Name=x.ov\n"), std::string::npos);
    // A line break in the path would begin a new key in the entry, so formatting returns nothing
    // at all.
    request.macroPath = "/tmp/a\nExec=evil";
    EXPECT_FALSE(FormatDesktopEntry(request));
}

TEST(DesktopShortcut, WritesAnExecutableEntry) {
    TempDir dir;
    // Pointing XDG_CONFIG_HOME at the temp dir makes the startup group resolve to config/autostart
    // inside it.
    const testsupport::ScopedEnv home("XDG_CONFIG_HOME", dir.File("config"));
    ShortcutRequest request{"/usr/bin/ov", dir.File("m.ov"), "m.ov", "/usr/bin"};
    std::string error;
    ASSERT_TRUE(CreateShortcut(ShortcutFolder::kStartupGroup, request, &error)) << error;
    const std::string path = dir.File("config/autostart/m.ov.desktop");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the permission bits are compared; the entry must be executable by everyone and writable
    // only by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_NE(ReadFile(path).find(" /r\n"), std::string::npos);
}

TEST(AboutBox, FileVersionText) {
    // The major number comes before the dot, then the next two numbers, then the fourth only when
    // it is nonzero: 3,3,2,0 gives "3.32", and 2,0,0,1 gives "2.001".
    EXPECT_EQ(FormatFileVersion(3, 3, 2, 0), "3.32");
    EXPECT_EQ(FormatFileVersion(0, 1, 0, 0), "0.10");
    EXPECT_EQ(FormatFileVersion(1, 2, 3, 4), "1.234");
    EXPECT_EQ(FormatFileVersion(2, 0, 0, 1), "2.001");
}

// Each test gets a fresh temp directory and document; Q turns a local path into a QString through
// QFile::decodeName.
class MacroDocument : public testing::Test {
  protected:
    std::string File(const std::string& name) const { return m_dir.File(name); }
    static QString Q(const std::string& path) { return QFile::decodeName(path.c_str()); }

    TempDir m_dir;
    COrvdlDoc m_doc;
};

TEST_F(MacroDocument, LoadsAndSavesWithCrLf) {
    // LF ends and an unterminated last line go in, and CRLF on every line comes out on save. With
    // no lines at all, the save leaves an empty file.
    WriteFile(File("m.ov"), "A\n\n  B");
    ASSERT_TRUE(m_doc.OnOpenDocument(Q(File("m.ov")), nullptr));
    EXPECT_EQ(m_doc.m_lines, (Lines{"A", "", "  B"}));
    EXPECT_EQ(m_doc.GetTitle(), "m.ov");
    ASSERT_TRUE(m_doc.OnSaveDocument(Q(File("m.ov")), nullptr));
    EXPECT_EQ(ReadFile(File("m.ov")), "A\r\n\r\n  B\r\n");
    m_doc.m_lines.clear();
    ASSERT_TRUE(m_doc.OnSaveDocument(Q(File("m.ov")), nullptr));
    EXPECT_EQ(std::filesystem::file_size(File("m.ov")), 0u);
}

TEST_F(MacroDocument, RefusesWhatIsNoMacroAndKeepsItsLines) {
    WriteFile(File("binary.ov"), std::string("\x7f"
                                             "ELF\0\0\0",
                                             7));
    ASSERT_EQ(::mkfifo(File("fifo.ov").c_str(), 0600), 0);
    {
        std::ofstream huge(File("huge.ov"));
        // Seeking past 64 MiB and writing one byte makes a sparse file just over that size without
        // writing 64 MiB of data.
        huge.seekp((std::streamoff{64} << 20) + 1);
        huge << 'x';
    }
    // The preset line shows whether a failed open disturbed the document.
    m_doc.m_lines = {"kept"};
    for (const std::string& path : {File("binary.ov"), File("fifo.ov"), File("huge.ov"),
                                    std::string("/dev/zero"), File(""), File("missing.ov")}) {
        QString error;
        EXPECT_FALSE(m_doc.OnOpenDocument(Q(path), &error)) << path;
        EXPECT_FALSE(error.isEmpty()) << path;
        EXPECT_EQ(m_doc.m_lines, Lines{"kept"}) << path;
    }
}

TEST_F(MacroDocument, SavesThroughALinkKeepingTheMode) {
    WriteFile(File("real.ov"), "old\r\n");
    ASSERT_EQ(::chmod(File("real.ov").c_str(), 0640), 0);
    std::filesystem::create_symlink(File("real.ov"), File("link.ov"));
    m_doc.m_lines = {"new"};
    // Saving through the link must write the target, leave the link a link, and keep the target's
    // 0640 mode.
    ASSERT_TRUE(m_doc.OnSaveDocument(Q(File("link.ov")), nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(File("link.ov")));
    EXPECT_EQ(ReadFile(File("real.ov")), "new\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(File("real.ov").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(MacroDocument, AFailedSaveKeepsTheOldFileAndTheEdits) {
    WriteFile(File("m.ov"), "old\r\n");
    ASSERT_TRUE(m_doc.OnOpenDocument(Q(File("m.ov")), nullptr));
    m_doc.m_lines = {std::string(1 << 20, 'x'), "typed"};
    m_doc.SetModifiedFlag(true);
    // The file may not grow past a few bytes: the write fails half-way.
    QString error;
    {
        // A 4096-byte size limit makes the 1 MiB first line fail part way. The file must still
        // read "old", and the document stays modified with its edits.
        const testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(m_doc.OnSaveDocument(Q(File("m.ov")), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(File("m.ov")), "old\r\n");
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_doc.m_lines.back(), "typed");
    // A device is never replaced by a file.
    EXPECT_FALSE(m_doc.OnSaveDocument("/dev/null", &error));
}

// The document's own saves refresh its file stamp, while a write from elsewhere is noticed until
// RecordFileStamp is called. A removed file does not count as changed.
TEST_F(MacroDocument, NoticesOutsideChangesButNotItsOwnSaves) {
    WriteFile(File("m.ov"), "A\r\n");
    ASSERT_TRUE(m_doc.OnOpenDocument(Q(File("m.ov")), nullptr));
    EXPECT_FALSE(m_doc.IsFileChangedOutside());
    ASSERT_TRUE(m_doc.OnSaveDocument(Q(File("m.ov")), nullptr));
    EXPECT_FALSE(m_doc.IsFileChangedOutside());
    WriteFile(File("m.ov"), "B\r\n");
    EXPECT_TRUE(m_doc.IsFileChangedOutside());
    m_doc.RecordFileStamp();
    EXPECT_FALSE(m_doc.IsFileChangedOutside());
    std::filesystem::remove(File("m.ov"));
    EXPECT_FALSE(m_doc.IsFileChangedOutside());
}

}  // namespace
