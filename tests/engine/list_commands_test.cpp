// Internal list commands run as macro lines, with real list files.
#include "value_commands_fixture.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using ListCommands = ValueCommands;

// Copies the engine's internal list, in order.
std::vector<std::string> List() {
    return COVEngine::GetList();
}

// Plain AddList and Always add duplicates ("europe"); OnlyIfUnique compares ignoring case, so
// "EUROPE" and the second "Africa" are not added, and the mode word matches in any case.
TEST_F(ListCommands, AddClearCountAndItems) {
    EXPECT_TRUE(Run("AddList(\"Europe\")"));
    EXPECT_TRUE(Run("AddList(\"Asia\",Always)"));
    EXPECT_TRUE(Run("AddList(\"europe\")"));
    EXPECT_TRUE(Run("AddList(\"EUROPE\",OnlyIfUnique)"));
    EXPECT_TRUE(Run("AddList(\"Africa\",onlyifunique)"));
    // A word written after ", " is still the word.
    EXPECT_TRUE(Run("AddList(\"Africa\", OnlyIfUnique )"));
    EXPECT_EQ(List(), (std::vector<std::string>{"Europe", "Asia", "europe", "Africa"}));

    // Indexes start at 0: 4 equals the count and -1 is negative, so both fail and leave %ITEM
    // empty.
    RunCases({}, {
                     {"GetListCount(%ITEMS)", 1, "%ITEMS", "4"},
                     {"GetListItem(0,%ITEM)", 1, "%ITEM", "Europe"},
                     {"GetListItem(3,%ITEM)", 1, "%ITEM", "Africa"},
                     {"GetListItem(4,%ITEM)", 0, "%ITEM", ""},
                     {"GetListItem(-1,%ITEM)", 0, "%ITEM", ""},
                 });

    EXPECT_TRUE(Run("ClearList()"));
    EXPECT_TRUE(List().empty());
    // The count of an empty list is "0", not a failure.
    EXPECT_TRUE(Run("GetListCount(%ITEMS)"));
    EXPECT_EQ(Var("%ITEMS"), "0");
}

TEST_F(ListCommands, FindInList) {
    for (const char* entry : {"Europe", "Asia", "europe"}) COVEngine::AddList(entry, 0);
    // Insensitive gives the first match, 0; CaseSensitive gives the exact "europe" at 2; a word
    // other than CaseSensitive, such as "Anything", searches ignoring case; a leading space keeps
    // CaseSensitive. Without a result variable a hit still answers 1.
    RunCases({}, {
                     {"FindInList(\"europe\",Insensitive,%WHERE)", 1, "%WHERE", "0"},
                     {"FindInList(\"europe\",CaseSensitive,%WHERE)", 1, "%WHERE", "2"},
                     {"FindInList(\"ASIA\",casesensitive,%WHERE)", 0, "%WHERE", "-1"},
                     {"FindInList(\"ASIA\",Anything,%WHERE)", 1, "%WHERE", "1"},
                     {"FindInList(\"ASIA\", CaseSensitive,%WHERE)", 0, "%WHERE", "-1"},
                     {"FindInList(\"Mars\",Insensitive,%WHERE)", 0, "%WHERE", "-1"},
                     {"FindInList(\"Asia\",Insensitive)", 1, nullptr, nullptr},
                 });
}

// "Index" is a mode word like any other: any case selects removal by index.
TEST_F(ListCommands, RemoveFromListByIndexOrValue) {
    // Every case starts from a, c, B, b, so "after" is that list less one item.
    struct Case {
        const char* line;
        int result;
        std::vector<std::string> after;
    } cases[] = {
        {"RemoveFromList(Index,1)", 1, {"a", "B", "b"}},
        {"RemoveFromList(index,0)", 1, {"c", "B", "b"}},
        {"RemoveFromList(INDEX,3)", 1, {"a", "c", "B"}},
        {"RemoveFromList(Index,4)", 0, {"a", "c", "B", "b"}},
        {"RemoveFromList(Index,-1)", 0, {"a", "c", "B", "b"}},
        {"RemoveFromList(Index,x)", 0, {"a", "c", "B", "b"}},
        {"RemoveFromList(Value,b)", 1, {"a", "c", "b"}},  // the first match, ignoring case
        {"RemoveFromList(value,C)", 1, {"a", "B", "b"}},
        {"RemoveFromList(Value,1)", 0, {"a", "c", "B", "b"}},
        {"RemoveFromList(Value,z)", 0, {"a", "c", "B", "b"}},
    };
    for (const Case& c : cases) {
        // The list is rebuilt for each case so a removal never carries into the next.
        COVEngine::ClearInternalList();
        for (const char* entry : {"a", "c", "B", "b"}) COVEngine::AddList(entry, 0);
        EXPECT_EQ(Run(c.line), c.result) << c.line;
        EXPECT_EQ(List(), c.after) << c.line;
    }
}

// SaveList ends each item with CR LF, the empty middle item becoming an empty line, and LoadList
// reads it back with the empty item kept.
TEST_F(ListCommands, SaveAndLoadListFiles) {
    for (const char* entry : {"North America", "", "Oceania"}) COVEngine::AddList(entry, 0);
    EXPECT_TRUE(Run("SaveList(" + Quoted("continents.txt") + ")"));
    EXPECT_EQ(ReadFile(File("continents.txt")), "North America\r\n\r\nOceania\r\n");

    EXPECT_TRUE(Run("ClearList()"));
    EXPECT_TRUE(Run("LoadList(" + Quoted("continents.txt") + ")"));
    EXPECT_EQ(List(), (std::vector<std::string>{"North America", "", "Oceania"}));

    // LF line ends and a last line with no line end both load; the load replaces the list instead
    // of appending to it.
    WriteFile(File("unix.txt"), "one\ntwo");
    EXPECT_TRUE(Run("LoadList(" + Quoted("unix.txt") + ")"));
    EXPECT_EQ(List(), (std::vector<std::string>{"one", "two"}));

    // A missing file in an existing directory is created empty and the load succeeds.
    EXPECT_TRUE(Run("LoadList(" + Quoted("new.txt") + ")"));  // created empty
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(testsupport::FileExists(File("new.txt")));

    // The "x" shows that a failed load still empties the list.
    COVEngine::AddList("x", 0);
    EXPECT_FALSE(Run("LoadList(" + Quoted("no/such/dir/list.txt") + ")"));
    EXPECT_TRUE(List().empty());
    COVEngine::AddList("x", 0);
    // A failed save answers FALSE but leaves the macro in its OK state.
    EXPECT_FALSE(Run("SaveList(" + Quoted("no/such/dir/list.txt") + ")"));
    EXPECT_TRUE(m_macro.IsOk());
}

// A file of many tiny lines would cost far more memory than its size: past
// a bound of lines it is refused with a reason, and the list is left empty.
TEST_F(ListCommands, AListFileOfTooManyLinesIsRefused) {
    // 2^23 = 8388608 newlines followed by "one more" make 8388609 lines, one past the bound named
    // in the message.
    constexpr std::size_t kLineBound = std::size_t{1} << 23;
    WriteFile(File("many.txt"), std::string(kLineBound, '\n') + "one more");
    // The "x" proves the refused file also leaves the list empty, not as it was.
    COVEngine::AddList("x", 0);
    EXPECT_FALSE(Run("LoadList(" + Quoted("many.txt") + ")"));
    EXPECT_TRUE(List().empty());
    EXPECT_NE(
        ReadFile(File("common-error.log")).find("many.txt: the file has more than 8388608 lines"),
        std::string::npos);
}

}  // namespace
