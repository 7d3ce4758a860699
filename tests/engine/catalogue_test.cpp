// The command catalogue against the figures and examples it is defined by.
#include "engine/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/command_ids.h"
#include "engine/option_words.h"

namespace {

// The four table sizes are fixed figures, so adding or removing a row changes one of them, and the
// per-category counts below then need the same change.
TEST(Catalogue, TableSizes) {
    EXPECT_EQ(GetCommandCount(), 281u);
    EXPECT_EQ(GetCategoryCount(), 24u);
    EXPECT_EQ(GetParamKindCount(), 144u);
    EXPECT_EQ(GetMathFunctionCount(), 36u);
}

TEST(Catalogue, CommandsPerCategory) {
    // There is one entry for each of the 24 categories, and the counts add up to 281, the command
    // total. A command filed under an unlisted category would therefore leave some count here
    // short. Category 518 holds no command and is expected at zero.
    const std::map<std::uint32_t, int> expected = {
        {501, 12}, {519, 23}, {507, 12}, {502, 15}, {503, 16}, {512, 10}, {508, 21}, {505, 25},
        {504, 8},  {521, 15}, {514, 17}, {509, 14}, {510, 25}, {520, 9},  {511, 8},  {513, 10},
        {506, 6},  {515, 6},  {516, 9},  {517, 9},  {522, 6},  {523, 3},  {524, 2},  {518, 0}};
    std::map<std::uint32_t, int> counted;
    // operator[] starts each unseen category at zero, so a category with no commands still
    // compares equal to its expected 0.
    for (unsigned i = 0; i < GetCommandCount(); ++i) ++counted[GetCommandByIndex(i)->categoryId];
    for (auto [id, n] : expected) EXPECT_EQ(counted[id], n) << "category " << id;
    for (unsigned i = 0; i < GetCategoryCount(); ++i) EXPECT_NE(GetCategoryByIndex(i), nullptr);
}

TEST(Catalogue, IdsAreUniqueAndOrderedByInitial) {
    std::set<int> ids;
    char previous = 0;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND* c = GetCommandByIndex(i);
        EXPECT_TRUE(ids.insert(c->id).second) << c->name;
        // 701 passes only as a wizard id, not as a command id; it is the E-mail Wizard row that is
        // looked up by id below.
        EXPECT_TRUE(IsCommandId(c->id) || c->id == 701) << c->name;
        // Order is checked on the first character only, against the previous initial, which starts
        // at 0; names that share an initial may come in any order.
        EXPECT_GE(c->name[0], previous) << c->name;
        previous = c->name[0];
        // Used descriptors come first.
        for (int n = 2; n <= 4; ++n)
            if (c->IsSupported(n)) {
                // Supported parameters form an unbroken run from 1, so a row may support 1 and 2
                // but never 2 without 1.
                EXPECT_TRUE(c->IsSupported(n - 1)) << c->name;
            }
        // The name lookup must land on this very row, so two rows with the same name would fail
        // here.
        EXPECT_EQ(FindCommandIndex(c->name), static_cast<int>(i)) << c->name;
    }
}

TEST(Catalogue, NameAndIdLookups) {
    // Name lookup ignores case but not surrounding blanks, so a trailing space finds nothing.
    ASSERT_NE(GetCommandByName("activatewindow"), nullptr);
    EXPECT_STREQ(GetCommandByName("activatewindow")->name, "ActivateWindow");
    EXPECT_EQ(GetCommandByName("ACTIVATEWINDOW"), GetCommandByName("ActivateWindow"));
    EXPECT_EQ(GetCommandByName("ActivateWindow "), nullptr);
    // Ids 256 and 280 are command ids by range yet have no row, so the id space has gaps.
    EXPECT_EQ(GetCommandById(256), nullptr);
    EXPECT_EQ(GetCommandById(280), nullptr);
    ASSERT_NE(GetCommandById(701), nullptr);
    EXPECT_STREQ(GetCommandById(701)->name, "E-mail Wizard");
    EXPECT_EQ(GetCommandById(kCmdIf)->helpStringId, 145u);
    EXPECT_EQ(GetCommandById(kCmdIf)->helpFileIndex, 213u);
    // Lower-case initials never stop the parser's walk early.
    EXPECT_GE(FindCommandIndex("writetoregistryint"), 0);
    // A name that matches no row gives -1, whether its initial comes after every row's, is not a
    // letter, or is missing.
    EXPECT_EQ(FindCommandIndex("Zebra"), -1);
    EXPECT_EQ(FindCommandIndex("!Beep"), -1);
    EXPECT_EQ(FindCommandIndex(""), -1);
}

// Each case pins one edge: 1 and 500 are command ids while 0, -5 and 501 are not; 599 is a
// category id and 600 is not; 601 is a logic block and 700 is not; 701 and 799 are wizards and 800
// is not.
TEST(Catalogue, IdRanges) {
    struct Case {
        int (*predicate)(int);
        int id;
        int expected;
    } cases[] = {{IsCommandId, 500, 1},  {IsCommandId, 1, 1},      {IsCommandId, 0, 0},
                 {IsCommandId, -5, 0},   {IsCommandId, 501, 0},    {IsCategoryId, 599, 1},
                 {IsCategoryId, 600, 0}, {IsLogicBlockId, 601, 1}, {IsLogicBlockId, 700, 0},
                 {IsWizardId, 799, 1},   {IsWizardId, 701, 1},     {IsWizardId, 800, 0}};
    // The predicates return int, so only zero against non-zero is compared.
    for (const Case& c : cases) EXPECT_EQ(c.predicate(c.id) != 0, c.expected != 0) << c.id;
}

TEST(Catalogue, RecordMethods) {
    const OV_COMMAND* addList = GetCommandByName("AddList");
    ASSERT_NE(addList, nullptr);
    // The image is fetched by table row, so the name is first turned into its row index.
    EXPECT_EQ(GetImageForCommand(static_cast<unsigned>(FindCommandIndex("AddList"))), 86u);
    // Parameters count from 1. AddList's first is required and its second optional, and 0 or
    // anything past the supported ones is neither required nor supported.
    EXPECT_TRUE(addList->IsRequired(1));
    EXPECT_FALSE(addList->IsRequired(2));
    EXPECT_TRUE(addList->IsSupported(2));
    EXPECT_FALSE(addList->IsSupported(3));
    EXPECT_FALSE(addList->IsRequired(5));
    EXPECT_FALSE(addList->IsSupported(0));
    EXPECT_EQ(addList->DescribeParam(0), "");
    EXPECT_EQ(addList->DescribeParam(5), "");
    // An optional parameter's description is the kind name, any default in parentheses, then
    // (Optional) and a colon.
    EXPECT_EQ(addList->DescribeParam(2), "Add options (Default = Always) (Optional):");
    EXPECT_EQ(GetCommandByName("MessageBox")->DescribeParam(2), "Select icon (Optional):");

    // Optional parameters appear in square brackets in a signature. DownloadFile's three are all
    // required, and Beep shows an empty list.
    const std::map<std::string, std::string> signatures = {
        {"AddList", "AddList(Value,[Add options (Default = Always)])"},
        {"Beep", "Beep()"},
        {"If", "If(Logical test,[Command if TRUE],[Command if FALSE])"},
        {"GetFromIniFile", "GetFromIniFile(File name,[SECTION]Item,Target variable)"},
        {"DownloadFile", "DownloadFile(URL,File name,If file exists)"},
    };
    for (const auto& [name, signature] : signatures)
        EXPECT_EQ(GetCommandByName(name)->DescribeSignature(), signature);
}

TEST(Catalogue, KeywordsShedBraces) {
    for (const char* name :
         {"Break", "Continue", "DoNothing", "Else", "EndIf", "EndWhile", "False", "Return", "True"})
        EXPECT_TRUE(GetCommandByName(name)->ShedBraces()) << name;
    // Commands that take arguments, and Beep, keep their braces.
    for (const char* name : {"If", "ElseIf", "For", "While", "GoTo", "GoSub", "Label", "Beep"})
        EXPECT_FALSE(GetCommandByName(name)->ShedBraces()) << name;
}

TEST(Catalogue, Descriptors) {
    struct Case {
        const char* command;
        int n;
        OV_PARAMDESC expected;
    } cases[] = {
        // Kind 70 "Logical test", aid 0x0D, unquoted and nested.
        {"If", 1, 70u | (0x0Du << 16) | kParamUnquoted | kParamNestedCommand},
        {"If", 3, 19u | (0x0Du << 16) | kParamOptional | kParamUnquoted | kParamNestedCommand},
        // Not's test lacks the nested bit.
        {"Not", 1, 70u | (0x0Du << 16) | kParamUnquoted},
        {"PutVar", 1, 78u | kParamUnquoted | kParamResultVariable},
        {"ImpersonateUser", 3, 81u | kParamSecret},
        {"GetPixelColorRGB", 4, 78u | kParamUnquoted | kParamResultVariable},
        {"RunTidewatchTask", 3, 4u | (0x0Bu << 16) | kParamOptional | kParamUnquoted},
    };
    // Each descriptor packs the kind number into its low bits, an aid into the bits from 16 up,
    // and flag bits on top. For example, If's third parameter is kind 19 with aid 0x0D, optional,
    // unquoted and nested.
    for (const Case& c : cases)
        EXPECT_EQ(GetCommandByName(c.command)->Param(c.n), c.expected) << c.command;
    // If's second parameter, the command if true, counts as a command. Not's first, the same kind
    // without the nested bit, does not.
    EXPECT_TRUE(IsCommand(GetCommandByName("If")->Param(2)));
    EXPECT_FALSE(IsCommand(GetCommandByName("Not")->Param(1)));
}

TEST(Catalogue, ParamKindsAndCategories) {
    // Kinds 0 and 140 have empty names, and kinds 63 and 79 share one. A kind past the table, 999,
    // still yields a record, of kind 0, rather than null.
    EXPECT_STREQ(GetParamKind(0)->name, "");
    EXPECT_STREQ(GetParamKind(1)->name, "Window title");
    EXPECT_STREQ(GetParamKind(63)->name, GetParamKind(79)->name);
    EXPECT_STREQ(GetParamKind(140)->name, "");
    EXPECT_STREQ(GetParamKind(143)->name, "File property");
    EXPECT_EQ(GetParamKind(999)->kind, 0u);
    EXPECT_STREQ(GetCategoryByIndex(0)->name, "General functions");
    // The last category, index 23, is 518, the one with no commands.
    EXPECT_EQ(GetCategoryByIndex(23)->id, 518u);
    EXPECT_EQ(GetCategoryById(600), nullptr);
    EXPECT_EQ(GetCategoryById(520)->image, 122u);
    EXPECT_EQ(std::string(GetCategoryDescription(GetCategoryById(523)->descriptionStringId)),
              "Security functions allow you to access protected resources.");
}

TEST(Catalogue, Predicates) {
    std::set<int> obsolete;
    // Scanning -1 to 800 shows that these eight are the only obsolete ids in that span, not merely
    // that each of them is obsolete.
    for (int id = -1; id <= 800; ++id)
        if (IsObsolete(id)) obsolete.insert(id);
    EXPECT_EQ(obsolete, (std::set<int>{15, 43, 44, 66, 75, 76, 94, 95}));
    EXPECT_TRUE(IsDialupNetworkingCommand(143));
    EXPECT_FALSE(IsDialupNetworkingCommand(145));
    EXPECT_TRUE(IsDatabaseCommand(kCmdUseDSN));
    EXPECT_FALSE(IsDatabaseCommand(kCmdBeep));
    // 256 has no row and is not a database command.
    EXPECT_FALSE(IsDatabaseCommand(256));
    EXPECT_TRUE(IsSystemConstant("%ov_username"));
    EXPECT_FALSE(IsSystemConstant("%OV_FORLOOP"));
}

TEST(Catalogue, MathFunctions) {
    ASSERT_NE(GetMathFunctionByName("LOGB"), nullptr);
    // Lookup ignores case, and the record keeps the lower-case name.
    EXPECT_EQ(GetMathFunctionByName("LOGB")->name, "logb");
    // The 36 functions occupy indexes 0 to 35, so 36 is one past the end.
    EXPECT_EQ(GetMathFunctionByIndex(36), nullptr);
    EXPECT_EQ(GetMathFunctionByIndex(35)->name, "grad_to_rad");
    StringArray words;
    FillArrayWithMathFunctions(words);
    ASSERT_EQ(words.size(), 36u);
    // Each word is the function with its argument placeholders: pi takes none and logb takes a
    // base.
    EXPECT_EQ(words[0], "cos(%X)");
    EXPECT_EQ(words[26], "logb(%X,%BASE)");
    EXPECT_EQ(words[31], "pi()");
}

TEST(Catalogue, OptionWordLists) {
    // The exact comparisons for the buttons and dial-up lists hold only because those fills
    // replace what the array held before.
    StringArray words{"stale"};
    FillArrayWithSystemInfoConstants(words, 0);
    EXPECT_EQ(words.size(), 11u);
    FillArrayWithSystemInfoConstants(words, 1);
    EXPECT_EQ(words.size(), 17u);
    EXPECT_EQ(words.back(), "DOMAIN_NAME");
    FillArrayWithAttributes(words, 1);
    EXPECT_EQ(words.size(), 4u);
    FillArrayWithAttributes(words, 0);
    EXPECT_EQ(words.size(), 7u);
    FillArrayWithButtons(words);
    EXPECT_EQ(words, (StringArray{"OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore"}));
    FillArrayWithDateTimes(words);
    EXPECT_EQ(words.size(), 11u);
    FillArrayWithFileProperties(words);
    EXPECT_EQ(words.size(), 13u);
    FillArrayWithSendKeysConstants(words);
    EXPECT_EQ(words.size(), 76u);
    FillArrayWithDialupConnections(words);
    // Only one dial-up connection is listed, the default.
    EXPECT_EQ(words, (StringArray{"Default"}));
}

}  // namespace
