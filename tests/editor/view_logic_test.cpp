// The Qt-free logic of the macro view: line edits, clipboard splitting, the
// insertion indent, block ranges, print wrapping, help texts, line colours
// and the external editor's start-up errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/external_editor.h"
#include "common/profile.h"
#include "engine/catalogue.h"
#include "support/isolated_settings.h"
#include "view/block_range.h"
#include "view/help_texts.h"
#include "view/line_colors.h"
#include "view/line_edits.h"
#include "view/print_layout.h"

namespace {

using Lines = std::vector<std::string>;

// Waits for a file another process writes, up to a generous limit.
bool FileAppears(const std::string& path) {
    // The file comes from a separate process, so its existence is polled with access(F_OK) every
    // 20 ms. Polling gives up only once the 60 s deadline has passed.
    constexpr auto kLimit = std::chrono::seconds(60);
    constexpr auto kStep = std::chrono::milliseconds(20);
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (::access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(kStep);
    }
    return true;
}

// One table row holds the input line, the edit function applied to it, and the expected result.
struct EditCase {
    const char* line;
    std::string (*edit)(std::string_view);
    const char* expected;
};

TEST(ViewLineEdits, IndentUnindentAndCommentKeepTheRestOfTheLine) {
    // Indenting adds three spaces. Unindenting removes up to three leading spaces and stops at a
    // tab or any other character. Toggling inserts "// " after the leading spaces, or removes "//"
    // together with every blank after it, so "//    x" gives "x".
    const EditCase cases[] = {
        {"Beep()", IndentLine, "   Beep()"},
        {"", IndentLine, "   "},
        {"  Beep()", UnindentLine, "Beep()"},  // fewer than three blanks: all go
        {"     Beep()", UnindentLine, "  Beep()"},
        {"\tBeep()", UnindentLine, "\tBeep()"},  // a tab is not indentation
        {" \tBeep()", UnindentLine, "\tBeep()"},
        {"   ", UnindentLine, ""},
        {"   Beep()", ToggleComment, "   // Beep()"},
        {"   // Beep()", ToggleComment, "   Beep()"},
        {"//Beep()", ToggleComment, "Beep()"},
        {"//    x", ToggleComment, "x"},
        {"", ToggleComment, "// "},
        {":Label", ToggleComment, "// :Label"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.edit(c.line), c.expected);
    }
}

TEST(ViewLineEdits, CommentingTwiceGivesTheLineBack) {
    // A round trip only works when the text after the indent does not begin with a blank, because
    // removing a comment also eats the blanks after "//". Each of these lines meets that
    // condition.
    for (const char* line : {"   Beep()", "Delay(10)", "      If(1)", " x"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ToggleComment(ToggleComment(line)), line);
    }
}

TEST(ViewLineEdits, LeadingBlanksAndTrimming) {
    // Only spaces count as leading blanks, so a tab at the front gives 0. TrimBlanks strips spaces
    // from both ends, while WithoutLeadingBlanks strips them only from the front.
    EXPECT_EQ(CountLeadingBlanks("   Beep()"), 3u);
    EXPECT_EQ(CountLeadingBlanks("    "), 4u);
    EXPECT_EQ(CountLeadingBlanks("\t Beep()"), 0u);
    EXPECT_EQ(WithoutLeadingBlanks("   Beep() "), "Beep() ");
    EXPECT_EQ(TrimBlanks("  :Here  "), ":Here");
    EXPECT_EQ(TrimBlanks("   "), "");
}

struct PasteCase {
    const char* name;
    std::string text;
    Lines expected;
};

TEST(ViewPasteSplitting, LineEndsAndTheJunkAroundLines) {
    // A part followed by a line end loses its tabs, CRs and trailing blanks but keeps its leading
    // spaces. The part after the last LF is kept exactly as it is, so "A\n" ends with an empty
    // line and "" gives one empty line. Bytes that are not UTF-8 pass through untouched.
    const PasteCase cases[] = {
        {"one line", "Beep()", {"Beep()"}},
        {"one line keeps its blanks", "  Beep()  ", {"  Beep()  "}},
        {"CR LF after each", "A\r\nB\r\n", {"A", "B", ""}},
        {"CR LF between", "A\r\nB", {"A", "B"}},
        {"bare LF", "A\nB\nC", {"A", "B", "C"}},
        {"bare LF at the end", "A\n", {"A", ""}},
        {"mixed ends", "A\nB\r\nC", {"A", "B", "C"}},
        {"tabs and CRs go, leading blanks stay", "\t\r  A \t\r\r\nB", {"  A", "B"}},
        {"empty", "", {""}},
        {"only line ends", "\r\n\r\n", {"", "", ""}},
        {"last part taken as it is", "A\r\n\tB \t", {"A", "\tB \t"}},
        {"bytes that are not UTF-8", "\xE9t\xE9\r\n\xFF", {"\xE9t\xE9", "\xFF"}},
    };
    // SCOPED_TRACE attaches the case name to every failure in the loop body.
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitPastedText(c.text), c.expected);
    }
}

TEST(ViewInsertionRule, NewLinesTakeTheIndentOfTheLineAboveTheSelection) {
    // The indent is copied from the line just before the index, so index 2 takes the three spaces
    // of "   Beep()". Index 0 and any index outside the list give no indent.
    const Lines lines = {"If(1)", "   Beep()", "While(1)", "      Delay(1)", "   EndWhile", "x"};
    EXPECT_EQ(InsertionIndent(lines, 0), "");  // the first line has none above
    EXPECT_EQ(InsertionIndent(lines, 1), "");
    EXPECT_EQ(InsertionIndent(lines, 2), "   ");
    EXPECT_EQ(InsertionIndent(lines, 4), "      ");  // line 5 selected, line 4 has 6
    EXPECT_EQ(InsertionIndent(lines, -1), "");
    EXPECT_EQ(InsertionIndent(lines, 99), "");
}

TEST(ViewInsertionRule, LabelsAreListedTrimmedInOrder) {
    // Only lines whose trimmed text starts with ":" count, so a commented-out label is skipped.
    // Each label is returned without its surrounding blanks.
    EXPECT_EQ(LabelsOf({"  :Start ", "Beep()", ":End", "// :no"}), (Lines{":Start", ":End"}));
}

struct BlockCase {
    const char* name;
    Lines lines;
    int index;
    std::optional<BlockRange> expected;
};

TEST(ViewBlockRanges, BlocksRunToTheirEndAndJumpsMarkTheirLabel) {
    // A While or If at the index spans to its matching end and skips nested pairs, so the inner
    // While at 2 ends at 3 and the outer one at 4. Keywords match in any case and after leading
    // blanks. A missing end gives kNoLine as the end. Goto and Gosub give the label's line as both
    // ends, or kNoLine twice when no label matches. Plain commands, a While with two parameters
    // and out-of-range indexes give nullopt.
    const Lines loop = {"While(1)", "  Beep()", "  While(2)", "  EndWhile", "EndWhile", "x"};
    const Lines branches = {"If(1)", "Beep()", "Else", "Beep()", "EndIf"};
    const Lines jumps = {"Goto(There)", "Beep()", ":There", "Gosub(Nowhere)"};
    const BlockCase cases[] = {
        {"outer While", loop, 0, BlockRange{0, 4}},
        {"inner While", loop, 2, BlockRange{2, 3}},
        {"While lower case", {"  while(1)", "endwhile"}, 0, BlockRange{0, 1}},
        {"While without EndWhile", {"While(1)", "Beep()"}, 0, BlockRange{0, kNoLine}},
        {"If", branches, 0, BlockRange{0, 4}},
        {"If without EndIf", {"If(1)", "Beep()"}, 0, BlockRange{0, kNoLine}},
        {"Goto", jumps, 0, BlockRange{2, 2}},
        {"Gosub to a missing label", jumps, 3, BlockRange{kNoLine, kNoLine}},
        {"a plain command", jumps, 1, std::nullopt},
        {"While with two parameters", {"While(1,2)", "EndWhile"}, 0, std::nullopt},
        {"no line selected", loop, -1, std::nullopt},
        {"past the end", loop, 6, std::nullopt},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindBlockRange(c.lines, c.index), c.expected);
    }
}

TEST(ViewLineColours, KindsKeywordsAndShading) {
    // A name the catalogue does not know makes the line a syntax error, and comments and labels
    // are told apart from commands.
    EXPECT_EQ(ClassifyLine("Beep()"), LineKind::kCommand);
    EXPECT_EQ(ClassifyLine("   // note"), LineKind::kComment);
    EXPECT_EQ(ClassifyLine(":Here"), LineKind::kLabel);
    EXPECT_EQ(ClassifyLine("NoSuchCommand(1)"), LineKind::kSyntaxError);
    // For "   If(1)" the keyword prefix is 5, made of three blanks plus "If". A plain command has
    // no keyword prefix and gives 0.
    EXPECT_EQ(KeywordPrefixLength("   If(1)"), 5u);
    EXPECT_EQ(KeywordPrefixLength("Beep()"), 0u);
    EXPECT_EQ(ShadeFor(3, 2, 4), BlockShade::kBlock);
    EXPECT_EQ(ShadeFor(5, 2, 4), BlockShade::kNone);
    EXPECT_EQ(ShadeFor(1, 2, 4), BlockShade::kNone);
    EXPECT_EQ(ShadeFor(9, 2, -1), BlockShade::kMissingEnd);
    EXPECT_EQ(ShadeFor(9, -1, -1), BlockShade::kNone);
}

// One unit per byte: the break rules without fonts.
int ByteWidth(std::string_view text) {
    // Measuring in bytes makes every width in these tests a byte count.
    return static_cast<int>(text.size());
}

// Keeps only each piece's text and drops its continuation flag.
std::vector<std::string> Texts(const std::vector<PrintedPiece>& pieces) {
    std::vector<std::string> texts;
    for (const PrintedPiece& piece : pieces) texts.push_back(piece.text);
    return texts;
}

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    Lines expected;
};

TEST(ViewPrintWrapping, BreaksAtTheLastBreakPointThatFits) {
    // A break may fall after a blank, a comma, a backslash or a tab, or in front of "//". A piece
    // ends at the last such point that keeps it within the width, so "aaaa bbbb cc" at width 10
    // breaks after the second blank. With no break point the line is cut at the width. A width
    // below one character still puts one character in each piece, so wrapping always moves
    // forward.
    const WrapCase cases[] = {
        {"fits", "Beep()", 10, {"Beep()"}},
        {"at a blank", "aaaa bbbb cc", 10, {"aaaa bbbb ", "cc"}},
        {"at a comma", "Delay(1,2,3)", 8, {"Delay(1,", "2,3)"}},
        {"at a backslash", "C:\\dir\\file.txt", 8, {"C:\\dir\\", "file.txt"}},
        {"at a tab", "ab\tcdefgh", 5, {"ab\t", "cdefg", "h"}},
        {"in front of a comment", "Beep()//note", 8, {"Beep()", "//note"}},
        {"comment right at the width", "abcdef//note", 6, {"abcdef", "//note"}},
        {"no break point: cut at the width", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"width below one character", "abc", 0, {"a", "b", "c"}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrintLayout layout;
        layout.width = c.width;
        EXPECT_EQ(Texts(WrapPrintLine(c.text, layout, ByteWidth)), c.expected);
    }
}

TEST(ViewPrintWrapping, VeryLongLinesEndAndLoseNothing) {
    std::string line;
    // When i is a multiple of 7 no blank follows the word, so words join into longer runs. The
    // 20000 words make a line far longer than any width.
    for (int i = 0; i < 20000; ++i) line += "word" + std::to_string(i) + (i % 7 ? " " : "");
    PrintLayout layout;
    layout.width = 80;
    layout.continuationIndent = 6;
    const std::vector<PrintedPiece> pieces = WrapPrintLine(line, layout, ByteWidth);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Only the first piece is not a continuation. Each later piece loses continuationIndent
        // (6) from the width of 80, leaving 74.
        EXPECT_EQ(pieces[i].continuation, i > 0);
        EXPECT_LE(ByteWidth(pieces[i].text), i == 0 ? 80 : 74);
        joined += pieces[i].text;
    }
    EXPECT_EQ(joined, line);
    // With no break point the first piece takes 80 bytes and each continuation takes 74. The count
    // is therefore 1 + ceil((2^20 - 80) / 74), and adding 73 before the division rounds up.
    EXPECT_EQ(Texts(WrapPrintLine(std::string(1u << 20, 'x'), layout, ByteWidth)).size(),
              ((1u << 20) - 80 + 73) / 74 + 1);
}

TEST(ViewPrintWrapping, LinesAreNumberedFromOne) {
    PrintLayout layout;
    layout.width = 1000;
    // Numbers are four zero-padded digits followed by two blanks, and empty lines are numbered
    // too. The NumberedLine check shows that a number wider than four digits is written in full.
    EXPECT_EQ(Texts(LayOutMacro({"Beep()", "", "x"}, layout, ByteWidth)),
              (Lines{"0001  Beep()", "0002  ", "0003  x"}));
    layout.lineNumbers = false;
    EXPECT_EQ(Texts(LayOutMacro({"Beep()", "x"}, layout, ByteWidth)), (Lines{"Beep()", "x"}));
    EXPECT_EQ(NumberedLine(12345, "x", true), "12345  x");
}

TEST(ViewHelpTexts, FixedTextsCategoriesAndCommands) {
    EXPECT_EQ(HelpText(kHelpWelcome),
              "Welcome to Orvandel\n\nUse the Add button to start building your macro, or use "
              "the Command Browser on the left to quickly add commands.");
    EXPECT_EQ(HelpText(kHelpBlankLine),
              "Blank lines have no effect, but they make your macro more readable.");
    EXPECT_NE(HelpText(kHelpComment).find("\n// This is where I copy the files"),
              std::string::npos);
    EXPECT_NE(HelpText(kHelpLabel).find("\n:JumpHere"), std::string::npos);
    EXPECT_EQ(HelpText(kHelpNone), "No help available");
    // An id with no help of its own, such as 1, falls back to the same text as kHelpNone.
    EXPECT_EQ(HelpText(1), "No help available");

    const OV_COMMAND* beep = GetCommandByName("Beep");
    ASSERT_NE(beep, nullptr);
    const std::string text = HelpText(beep->helpStringId);
    // The rfind at position 0 checks a prefix, so the help text must start with the command's
    // signature. It must also say whether the command can be tried, following IsTestable.
    EXPECT_EQ(text.rfind(beep->DescribeSignature(), 0), 0u) << text;
    EXPECT_NE(text.find(beep->IsTestable() ? "can be tried" : "cannot be tried"),
              std::string::npos);
    const OV_CATEGORY* category = GetCategoryById(beep->categoryId);
    ASSERT_NE(category, nullptr);
    // For a category's description id, HelpText must give the same text as GetCategoryDescription.
    EXPECT_EQ(HelpText(category->descriptionStringId),
              GetCategoryDescription(category->descriptionStringId));
}

TEST(ExternalEditor, ASettingThatNamesNoProgramIsExplained) {
    testsupport::IsolatedSettings settings;
    struct Case {
        const char* name;
        const char* setting;  // null: absent
        const char* mentions;
    } const cases[] = {
        {"absent", nullptr, kEditorSettingName},
        {"empty", "", kEditorSettingName},
        {"no such program", "no-such-editor-program", "no-such-editor-program"},
        {"a path that does not exist", "/nonexistent/editor", kEditorSettingName},
    };
    // The absent case must come first, because values written by later cases stay in the profile
    // across loop iterations and nothing clears them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) ASSERT_TRUE(WriteProfileString("System", "Editor", c.setting));
        std::string error;
        // The macro path contains a blank, and every case must fail. The error must mention either
        // the setting's name or the program that could not be found.
        EXPECT_FALSE(StartExternalEditor("/tmp/a macro.ov", &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(ExternalEditor, StartsTheProgramWithThePathAsOneArgument) {
    testsupport::IsolatedSettings settings;
    const std::string script = settings.Dir().File("editor.sh");
    const std::string out = settings.Dir().File("args");
    // The script writes its argument count and each argument, each followed by "|", into a .tmp
    // file and then renames it. The result file therefore only appears once it is complete, so
    // FileAppears never reads a half-written file.
    testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + out +
                                       ".tmp'\n"
                                       "mv '" +
                                       out + ".tmp' '" + out + "'\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    ASSERT_TRUE(WriteProfileString("System", "Editor", script));
    std::string error;
    // The path holds a blank, a semicolon and a command substitution. The output "1|" + path + "|"
    // shows it reached the program as a single argument, with nothing expanded.
    const std::string macro = "/tmp/my macro; $(touch x).ov";
    ASSERT_TRUE(StartExternalEditor(macro, &error)) << error;
    // The editor runs as a separate process, so the test waits for its output instead of assuming
    // it is finished when StartExternalEditor returns.
    ASSERT_TRUE(FileAppears(out));
    EXPECT_EQ(testsupport::ReadFile(out), "1|" + macro + "|");
}

}  // namespace
