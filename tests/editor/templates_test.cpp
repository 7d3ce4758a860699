// The templates file of the command browser: how its text becomes
// templates, what a hostile or missing file gives, and the shipped file.
#include "browser/templates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/catalogue.h"
#include "engine/macro_line.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Lines = std::vector<std::string>;
using Named = std::vector<std::pair<std::string, Lines>>;

Named NamesAndLines(const TemplatesFile& file) {
    Named named;
    for (const MacroTemplate& t : file.templates) named.emplace_back(t.name, t.lines);
    return named;
}

std::string ManyTemplates(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "*T" + std::to_string(i) + "\nBeep()\n";
    return text;
}

TEST(Templates, TextBecomesNamedBlocks) {
    struct Case {
        const char* what;
        std::string text;
        Named templates;
    };
    const Case cases[] = {
        {"notes before the first mark are ignored",
         "notes\n  more\n*A\nBeep()\n",
         {{"A", {"Beep()"}}}},
        {"blanks before the name go, indentation of lines stays",
         "* \tLoop\n  Beep()\n\tDelay(1)\n",
         {{"Loop", {"  Beep()", "\tDelay(1)"}}}},
        {"two marks in a row give an empty template", "*A\n*B\nx\n", {{"A", {}}, {"B", {"x"}}}},
        {"CRLF ends; empty lines belong to the template",
         "*A\r\nx\r\n\r\n*B\r\n",
         {{"A", {"x", ""}}, {"B", {}}}},
        {"a last line without its end counts", "*A\nx", {{"A", {"x"}}}},
        {"a mark not at the start of a line is text", "*A\n *B\nx*y\n", {{"A", {" *B", "x*y"}}}},
        {"a bare mark is a template without a name", "*\nx\n", {{"", {"x"}}}},
        {"no mark at all: no templates", "Beep()\nDelay(1)\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        const TemplatesFile file = ParseTemplates(c.text);
        EXPECT_EQ(NamesAndLines(file), c.templates) << c.what;
        EXPECT_EQ(file.omittedTemplates + file.shortenedLines, 0u) << c.what;
    }
}

// Template ids come after the logic-block base and must never reach the
// wizards' ids: the 101st template used to be numbered as the e-mail wizard.
TEST(Templates, IdsStayInTheLogicBlockRange) {
    const TemplatesFile file = ParseTemplates(ManyTemplates(101));
    ASSERT_EQ(file.templates.size(), kMaxTemplates);
    EXPECT_EQ(file.omittedTemplates, 101 - kMaxTemplates);
    EXPECT_EQ(file.templates.back().name, "T" + std::to_string(kMaxTemplates));
    for (std::size_t i = 0; i < file.templates.size(); ++i) {
        const int id = TemplateIdOf(i);
        EXPECT_TRUE(IsLogicBlockId(id) && !IsWizardId(id)) << id;
        EXPECT_EQ(FindTemplate(file, id), &file.templates[i]);
    }
    EXPECT_EQ(TemplateIdOf(kMaxTemplates), 0);
    for (const int id : {0, 600, 700, 701, -1}) EXPECT_EQ(FindTemplate(file, id), nullptr) << id;
    // An id the file no longer has finds nothing.
    EXPECT_EQ(FindTemplate(ParseTemplates("*A\n"), kFirstTemplateId + 1), nullptr);
}

TEST(Templates, LongLinesAreCutNeverSplit) {
    // A line of exactly kMaxTemplateLineBytes bytes is the longest one kept whole. Each case adds
    // to this line or trims it around that limit.
    const std::string full(kMaxTemplateLineBytes, 'x');
    struct Case {
        const char* what;
        std::string line;
        std::string kept;
        std::size_t shortened;
    };
    // In the fourth case the line stops one byte short of the limit and is followed by a two-byte
    // character, so keeping that character would pass the limit by one byte. The whole character
    // goes, rather than only its first byte. In the last case no byte starts a valid character, so
    // the cut falls exactly at the limit.
    const Case cases[] = {
        {"a line of the limit stays whole", full, full, 0},
        {"the rest of a longer line is dropped", full + "*Fake", full, 1},
        {"a much longer line", std::string(3 * kMaxTemplateLineBytes, 'y'),
         std::string(kMaxTemplateLineBytes, 'y'), 1},
        {"no character is cut in half", full.substr(1) + "\xC3\xA9", full.substr(1), 1},
        {"bytes that are no UTF-8 are cut at the limit", std::string(2000, '\x80'),
         std::string(kMaxTemplateLineBytes, '\x80'), 1},
    };
    for (const Case& c : cases) {
        // Each case line is the first line of template A, followed by Beep(). This shows that the
        // dropped rest of a long line never comes back as a line of its own or as a new "*" mark.
        const TemplatesFile file = ParseTemplates("*A\n" + c.line + "\nBeep()\n");
        EXPECT_EQ(NamesAndLines(file), (Named{{"A", {c.kept, "Beep()"}}})) << c.what;
        EXPECT_EQ(file.shortenedLines, c.shortened) << c.what;
    }
    // A long mark line stays a mark whatever follows the "*"; long notes
    // are not counted, being no template's lines.
    const TemplatesFile marks =
        ParseTemplates(std::string(2000, 'n') + "\n*" + std::string(2000, '\x80') + "\nx\n");
    // The single shortened count comes from the mark line, since the notes are not counted. Its
    // long name is cut, but the line still opens the template that holds "x".
    ASSERT_EQ(marks.templates.size(), 1u);
    EXPECT_EQ(marks.templates[0].lines, Lines{"x"});
    EXPECT_EQ(marks.shortenedLines, 1u);
}

TEST(Templates, FilesThatCannotBeTemplates) {
    // The temporary directory holds a FIFO and an oversize file, and the case paths point into it.
    const TempDir dir;
    const std::string fifo = dir.File("fifo");
    // Opening a named pipe for reading normally blocks until a writer opens it, so this case would
    // hang unless the file type is checked before any blocking read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The huge file is the three bytes "*A\n" plus kMaxTemplatesFileBytes more, so it passes the
    // limit by three bytes.
    WriteFile(dir.File("huge"), "*A\n" + std::string(kMaxTemplatesFileBytes, 'x'));
    struct Case {
        const char* what;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"a missing file is no error", dir.File("missing"), 0},
        {"a FIFO is refused without waiting for a writer", fifo, platform::kErrorNotRegularFile},
        {"a directory", dir.Path(), platform::kErrorNotRegularFile},
        {"a file beyond the limit", dir.File("huge"), platform::kErrorFileTooLarge},
    };
    // Every failed read gives an empty template list. A missing file also leaves readError at 0,
    // so an absent file reads the same as an empty one.
    for (const Case& c : cases) {
        const TemplatesFile file = ReadTemplatesFile(c.path);
        EXPECT_EQ(file.readError, c.error) << c.what;
        EXPECT_TRUE(file.templates.empty()) << c.what;
    }
    // The file is written under kTemplatesFileName and read back through TemplatesFilePath(dir),
    // so both must name the same file. Its CRLF line ends are handled as in the parsing table.
    WriteFile(dir.File(kTemplatesFileName), "*A\r\nBeep()\r\n");
    EXPECT_EQ(NamesAndLines(ReadTemplatesFile(TemplatesFilePath(dir.Path()))),
              (Named{{"A", {"Beep()"}}}));
}

// The templates the program ships are placed next to it and insert lines
// the macro engine accepts.
TEST(Templates, ShippedFileIsInstalledAndValid) {
    // INSTALLED_TEMPLATES and SHIPPED_TEMPLATES are macros naming the two copies, and they must
    // have equal contents.
    EXPECT_EQ(ReadFile(INSTALLED_TEMPLATES), ReadFile(SHIPPED_TEMPLATES));
    const TemplatesFile file = ReadTemplatesFile(SHIPPED_TEMPLATES);
    ASSERT_EQ(file.readError, 0);
    EXPECT_GE(file.templates.size(), 5u);
    // The shipped file must load within all limits, with nothing dropped or cut.
    EXPECT_EQ(file.omittedTemplates + file.shortenedLines, 0u);
    for (const MacroTemplate& t : file.templates) {
        EXPECT_FALSE(t.lines.empty()) << t.name;
        for (const std::string& line : t.lines) {
            // Blank, comment and label lines are not commands, so only the other lines go through
            // CheckSyntax. A nonzero result marks a valid line, and error carries the code printed
            // when a line fails.
            if (IsBlank(line) || IsComment(line) || IsLabel(line)) continue;
            int error = 0;
            EXPECT_NE(CheckSyntax(line, error), 0)
                << t.name << ": " << line << " (" << error << ")";
        }
    }
}

}  // namespace
