// Variable commands run as macro lines: PutVar, PutVarFromFile, Increment,
// Decrement, Swap, ClearVariables, the indirect variables, ReplaceVariables.
#include <sys/stat.h>

#include "value_commands_fixture.h"

using testsupport::WriteFile;

namespace {

using VariableCommands = ValueCommands;

// Drives the variable commands through the fixture's Run and RunCases, checking each line's answer
// and the variable it leaves behind. RunCases clears all variables and replays its setup lines
// before every case, so cases never see each other's results; loops that call SaveVariable
// themselves reset only the variables they use. Not-found and out-of-range answers are 0 while the
// macro stays ok, whereas a bad indirect name is a real error, code 123, that stops a running
// macro.
TEST_F(VariableCommands, PutVarStoresTextOrOneCharacter) {
    // Names are case-insensitive, so %a lands in %A. A value that is exactly char(...) with a
    // known name or a number becomes one character, and a number is a code point stored as UTF-8.
    // Zero, negative or too-large numbers give an empty value, and incomplete or misspelt forms
    // stay literal text.
    RunCases({}, {
                     {"PutVar(%A,\"My text\")", 1, "%A", "My text"},
                     {"PutVar(%a,\"lower-case name\")", 1, "%A", "lower-case name"},
                     {"PutVar(%A,\"\")", 1, "%A", ""},
                     {"PutVar(%A,\"char(tab)\")", 1, "%A", "\t"},
                     {"PutVar(%A,\"CHAR(Return)\")", 1, "%A", "\r"},
                     {"PutVar(%A,\"char(bksp)\")", 1, "%A", "\b"},
                     {"PutVar(%A,\"char(linefeed)\")", 1, "%A", "\n"},
                     {"PutVar(%A,\"char(vtab)\")", 1, "%A", "\v"},
                     {"PutVar(%A,\"char(formfeed)\")", 1, "%A", "\f"},
                     {"PutVar(%A,\"char(escape)\")", 1, "%A", "\x1b"},
                     {"PutVar(%A,\"char(65)\")", 1, "%A", "A"},
                     {"PutVar(%A,\"char(233)\")", 1, "%A",
                      "\xC3\xA9"},  // a code point, written as UTF-8
                     {"PutVar(%A,\"char(0)\")", 1, "%A", ""},
                     {"PutVar(%A,\"char(-5)\")", 1, "%A", ""},
                     {"PutVar(%A,\"char(99999999999999999999)\")", 1, "%A", ""},
                     {"PutVar(%A,\"char(\")", 1, "%A", "char("},    // not longer than 6 characters
                     {"PutVar(%A,\"char(9\")", 1, "%A", "char(9"},  // nor this
                     {"PutVar(%A,\"char(9)\")", 1, "%A", "\t"},
                     {"PutVar(%A,\"chars(65)\")", 1, "%A", "chars(65)"},
                 });
}

TEST_F(VariableCommands, PutVarTakesAnotherVariablesValue) {
    RunCases({"PutVar(%SOURCE,\"copied\")"}, {{"PutVar(%TARGET,%SOURCE)", 1, "%TARGET", "copied"}});
}

TEST_F(VariableCommands, PutVarFromFileReadsSmallTextFiles) {
    WriteFile(File("welcome.txt"), "Hello\r\nsecond line\r\n");
    // The length 12 keeps the embedded NUL in the file, so the read can be shown to stop before
    // it.
    WriteFile(File("nul.txt"), std::string("before\0after", 12));
    WriteFile(File("empty.txt"), "");
    // (4 << 20) + 1 is 4194305 bytes, one past 4 MiB; reading it is expected to be refused.
    WriteFile(File("big.txt"), std::string((4u << 20) + 1, 'x'));
    // mkfifo must return 0 or the test stops; the FIFO case below then expects an answer of 0 and
    // the old value, not a hang.
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);  // no writer: must not wait for one
    // Every failing read answers 0 and leaves the value old, which RunCases writes again before
    // each case.
    RunCases({"PutVar(%MSG,\"old\")"},
             {
                 {"PutVarFromFile(%MSG," + Quoted("welcome.txt") + ")", 1, "%MSG",
                  "Hello\r\nsecond line\r\n"},
                 {"PutVarFromFile(%MSG," + Quoted("nul.txt") + ")", 1, "%MSG", "before"},
                 {"PutVarFromFile(%MSG," + Quoted("empty.txt") + ")", 1, "%MSG", ""},
                 {"PutVarFromFile(%MSG," + Quoted("missing.txt") + ")", 0, "%MSG", "old"},
                 {"PutVarFromFile(%MSG," + Quoted("") + ")", 0, "%MSG", "old"},  // a directory
                 {"PutVarFromFile(%MSG," + Quoted("big.txt") + ")", 0, "%MSG", "old"},
                 {"PutVarFromFile(%MSG," + Quoted("fifo") + ")", 0, "%MSG", "old"},
             });
}

// The cases expect a 64-bit signed number taken from the leading digits: empty or non-numeric text
// counts as 0, "7 apples" as 7, and 2147483647 steps past the 32-bit limit. At either 64-bit end,
// or when the text does not fit, the answer is 0 and the text is left as it was.
TEST_F(VariableCommands, IncrementAndDecrementStepBySixtyFourBitOne) {
    struct Case {
        const char* start;
        const char* line;
        int result;
        const char* after;
    } cases[] = {
        {"41", "Increment(%N)", 1, "42"},
        {"-1", "Increment(%N)", 1, "0"},
        {"", "Increment(%N)", 1, "1"},
        {"abc", "Decrement(%N)", 1, "-1"},
        {"7 apples", "Decrement(%N)", 1, "6"},
        {"2147483647", "Increment(%N)", 1, "2147483648"},
        {"9223372036854775807", "Increment(%N)", 0, "9223372036854775807"},
        {"-9223372036854775808", "Decrement(%N)", 0, "-9223372036854775808"},
        {"99999999999999999999", "Increment(%N)", 0, "99999999999999999999"},
    };
    for (const Case& c : cases) {
        COVEngine::SaveVariable("%N", c.start);
        EXPECT_EQ(Run(c.line), c.result) << c.start;
        // Even when the step is refused, the macro is not put into error.
        EXPECT_TRUE(m_macro.IsOk());
        EXPECT_EQ(Var("%N"), c.after) << c.start;
    }
}

TEST_F(VariableCommands, SwapAndClearVariables) {
    ASSERT_TRUE(Run("PutVar(%A,\"first\")"));
    ASSERT_TRUE(Run("PutVar(%B,\"second\")"));
    EXPECT_TRUE(Run("Swap(%A,%B)"));
    EXPECT_EQ(Var("%A"), "second");
    EXPECT_EQ(Var("%B"), "first");
    // An undefined partner counts as empty: %A becomes empty and %NEW is created holding %A's old
    // value.
    EXPECT_TRUE(Run("Swap(%A,%NEW)"));
    EXPECT_EQ(Var("%A"), "");
    EXPECT_EQ(Var("%NEW"), "second");

    // A global defined this way must survive ClearVariables, while the user variables made above
    // disappear.
    COVEngine::DefineGlobalVariable("%OV_APPLICATIONDIR", "/opt/orvandel");
    EXPECT_TRUE(Run("ClearVariables()"));
    EXPECT_FALSE(Defined("%A"));
    EXPECT_FALSE(Defined("%NEW"));
    EXPECT_EQ(Var("%OV_APPLICATIONDIR"), "/opt/orvandel");  // built-ins stay
}

TEST_F(VariableCommands, IndirectVariablesFollowThePointer) {
    // %POINTER holds a variable name, and the indirect commands read or write the variable it
    // names. Writing %POINTER through itself stores the name text in %TARGET, and a quoted
    // lower-case name works as a pointer too.
    RunCases({"PutVar(%POINTER,\"%TARGET\")", "PutVar(%TARGET,\"pointed at\")"},
             {
                 {"GetVarIndirect(%POINTER,%VALUE)", 1, "%VALUE", "pointed at"},
                 {"PutVarIndirect(%POINTER,\"written\")", 1, "%TARGET", "written"},
                 {"PutVarIndirect(%POINTER,%POINTER)", 1, "%TARGET", "%TARGET"},
                 {"GetVarIndirect(\"%target\",%VALUE)", 1, "%VALUE", "pointed at"},
             });
}

TEST_F(VariableCommands, IndirectVariableThatIsNoNameIsError123) {
    // None of these is a usable name: no %, empty, a bare %, or a leading space. Each command with
    // each of them must answer 0, put the macro in error 123 and leave %VALUE alone.
    const char* pointers[] = {"TARGET", "", "%", " %TARGET"};
    const char* lines[] = {"GetVarIndirect(%POINTER,%VALUE)", "PutVarIndirect(%POINTER,\"x\")"};
    for (const char* pointer : pointers) {
        for (const char* line : lines) {
            COVEngine::ClearVariables();
            COVEngine::SaveVariable("%POINTER", pointer);
            COVEngine::SaveVariable("%VALUE", "kept");
            EXPECT_EQ(Run(line), 0) << line << " with " << pointer;
            EXPECT_FALSE(m_macro.IsOk());
            EXPECT_EQ(m_macro.GetLastError(), 123u);
            EXPECT_EQ(Var("%VALUE"), "kept");
        }
    }
}

TEST_F(VariableCommands, IndirectErrorStopsTheMacro) {
    // %P holds plain text rather than a name, so the second line fails with 123 and RunMacro never
    // reaches the line that would define %AFTER.
    CMacro macro(std::vector<std::string>{"PutVar(%P,\"plain\")", "GetVarIndirect(%P,%V)",
                                          "PutVar(%AFTER,\"ran\")"});
    macro.RunMacro(1, 0);
    EXPECT_EQ(macro.GetStoppingError(), 123u);
    EXPECT_FALSE(Defined("%AFTER"));
}

TEST_F(VariableCommands, ReplaceVariablesFillsPlaceholdersOnce) {
    ASSERT_TRUE(Run("PutVar(%NAME,\"Bob\")"));
    ASSERT_TRUE(Run("PutVar(%DAY,\"Monday\")"));
    // Lower-case {%day} still finds %DAY, since names are case-insensitive.
    ASSERT_TRUE(Run("PutVar(%T,\"Hi {%NAME}, it is {%day}.\")"));
    EXPECT_EQ(Var("%T"), "Hi {%NAME}, it is {%day}.");  // never implicit
    EXPECT_TRUE(Run("ReplaceVariables(%T)"));
    EXPECT_EQ(Var("%T"), "Hi Bob, it is Monday.");

    struct Case {
        const char* text;
        const char* after;
    } cases[] = {
        {"{%NAME}{%NAME}", "BobBob"},
        {"{%UNKNOWN}!", "!"},
        {"no placeholders", "no placeholders"},
        {"{%NAME", "{%NAME"},
        {"{NAME} {%} %NAME", "{NAME} {%} %NAME"},
        {"{%A{%NAME}}", "{%ABob}"},
        {"{%SELF}", "again {%SELF}"},  // a value put in is not searched again
        {"", ""},
    };
    // An unknown name is replaced by nothing; an unclosed brace, a brace without %, or a bare {%}
    // is left as it is. In {%A{%NAME}} only the inner complete placeholder is filled, giving
    // {%ABob}.
    for (const Case& c : cases) {
        COVEngine::SaveVariable("%NAME", "Bob");
        COVEngine::SaveVariable("%SELF", "again {%SELF}");
        COVEngine::SaveVariable("%T", c.text);
        EXPECT_TRUE(Run("ReplaceVariables(%T)")) << c.text;
        EXPECT_EQ(Var("%T"), c.after) << c.text;
    }
}

}  // namespace
