// Arithmetic commands run as macro lines: whole and decimal arithmetic, the
// remainder, random numbers, the decimal mask, math expressions and bases.
#include <set>

#include "value_commands_fixture.h"

namespace {

using ArithmeticCommands = ValueCommands;

// Runs single arithmetic lines through the ValueCommands fixture and checks each line's return
// value and the variable it stores. RunCases takes setup lines and rows of line, expected return,
// variable and expected text, while Run and Var run one line and read one variable. Later lines
// see what earlier ones left behind, as with Remainder after Divide or a mask set by FixDecimals.
// Failing rows first seed the variable with "kept", so a failure that stores nothing shows, and
// several rows sit at the edges of the signed and unsigned 64-bit ranges.
TEST_F(ArithmeticCommands, WholeNumbers) {
    RunCases({}, {
                     {"Add(2,2,%X)", 1, "%X", "4"},
                     {"Add(-7,3,%X)", 1, "%X", "-4"},
                     {"Add(9999999999,1,%X)", 1, "%X", "10000000000"},
                     {"Add(12abc,x,%X)", 1, "%X", "12"},  // leading digits, as _atoi64 reads
                     {"Subtract(10,15,%X)", 1, "%X", "-5"},
                     {"Multiply(3000000000,3,%X)", 1, "%X", "9000000000"},
                     {"Multiply(-4,5,%X)", 1, "%X", "-20"},
                     {"Divide(10,3,%Q)", 1, "%Q", "3"},
                     {"Divide(-7,2,%Q)", 1, "%Q", "-3"},
                     {"Add(9223372036854775806,1,%X)", 1, "%X", "9223372036854775807"},
                     {"Subtract(-9223372036854775807,1,%X)", 1, "%X", "-9223372036854775808"},
                 });
}

// Results and operands beyond 64 bits are no results: FALSE, nothing stored,
// the valid flag set.
TEST_F(ArithmeticCommands, OverflowStoresNothing) {
    // 9223372036854775807 is the largest signed 64-bit value and -9223372036854775808 the
    // smallest. Adding 1 to the first overflows, as does negating the second through Subtract,
    // Multiply or Divide by -1, or squaring 4294967296 to get 2 to the 64th. Twenty-digit operands
    // do not fit at all, and 1e308 times 10 goes past the largest double.
    RunCases({"PutVar(%X,\"kept\")"}, {
                                          {"Add(9223372036854775807,1,%X)", 0, "%X", "kept"},
                                          {"Subtract(-9223372036854775808,1,%X)", 0, "%X", "kept"},
                                          {"Subtract(0,-9223372036854775808,%X)", 0, "%X", "kept"},
                                          {"Multiply(4294967296,4294967296,%X)", 0, "%X", "kept"},
                                          {"Multiply(-9223372036854775808,-1,%X)", 0, "%X", "kept"},
                                          {"Divide(-9223372036854775808,-1,%X)", 0, "%X", "kept"},
                                          {"Add(99999999999999999999,1,%X)", 0, "%X", "kept"},
                                          {"Add(1,-99999999999999999999,%X)", 0, "%X", "kept"},
                                          {"Multiply(1e308,10.0,%X)", 0, "%X", "kept"},
                                          {"Add(1e999.,1,%X)", 0, "%X", "kept"},
                                      });
}

TEST_F(ArithmeticCommands, DivideKeepsTheRemainder) {
    // Whole-number division truncates toward zero, and the remainder takes the sign of the
    // dividend: 10 / 3 leaves 1, and -7 / 2 gives -3 and leaves -1.
    EXPECT_TRUE(Run("Divide(10,3,%Q)"));
    EXPECT_TRUE(Run("Remainder(%R)"));
    EXPECT_EQ(Var("%R"), "1");
    EXPECT_TRUE(Run("Divide(-7,2,%Q)"));
    EXPECT_TRUE(Run("Remainder(%R)"));
    EXPECT_EQ(Var("%R"), "-1");
    EXPECT_TRUE(Run("Divide(7.5,2,%Q)"));  // decimal: the remainder stays
    EXPECT_TRUE(Run("Remainder(%R)"));
    EXPECT_EQ(Var("%R"), "-1");
}

TEST_F(ArithmeticCommands, DivideByZeroRecordsCode110) {
    // Each divisor reads as zero, "abc" included, since it has no leading digits. The line returns
    // 0 and records error 110 while the macro stays runnable. The two-line macro below shows that
    // the following line still runs and that no stopping error is set.
    for (const char* line :
         {"Divide(1,0,%Q)", "Divide(1.5,0,%Q)", "Divide(1,0.0,%Q)", "Divide(1,abc,%Q)"}) {
        COVEngine::SaveVariable("%Q", "kept");
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;  // recorded, not an error that stops the macro
        EXPECT_EQ(m_macro.GetLastError(), 110u) << line;
        EXPECT_EQ(Var("%Q"), "kept") << line;
    }
    CMacro macro(std::vector<std::string>{"Divide(1,0,%Q)", "PutVar(%AFTER,\"ran\")"});
    macro.RunMacro(1, 0);
    EXPECT_EQ(macro.GetStoppingError(), 0u);
    EXPECT_EQ(Var("%AFTER"), "ran");
}

TEST_F(ArithmeticCommands, DecimalsFollowTheMask) {
    // One decimal operand makes the result decimal, written with the default mask of two places,
    // so 2.5 + 1 gives 3.50; a non-number operand such as x reads as 0.
    RunCases({}, {
                     {"Add(2.5,1,%X)", 1, "%X", "3.50"},
                     {"Subtract(1,0.25,%X)", 1, "%X", "0.75"},
                     {"Multiply(1.5,1.5,%X)", 1, "%X", "2.25"},
                     {"Divide(1.0,3,%X)", 1, "%X", "0.33"},
                     {"Add(.5,x,%X)", 1, "%X", "0.50"},
                     {"Add(1.5e3,0.,%X)", 1, "%X", "1500.00"},
                     {"Subtract(0.001,0.002,%X)", 1, "%X", "0.00"},  // no "-0.00"
                     {"Subtract(0.001,0.009,%X)", 1, "%X", "-0.01"},
                     {"Add(inf.,1,%X)", 1, "%X", "1.00"},  // no infinity from text
                 });
    // Each row sets the number of decimals and then runs a line. The count is clamped to the range
    // 0 through 20, as the rows for 30, -3 and 99999999999 show.
    struct Case {
        const char* fix;
        const char* line;
        const char* expected;
    } cases[] = {
        {"FixDecimals(0)", "Divide(10.0,4,%X)", "2"},
        {"FixDecimals(4)", "Divide(10.0,4,%X)", "2.5000"},
        {"FixDecimals(30)", "Add(0.5,0,%X)", "0.50000000000000000000"},  // above 20 is 20
        {"FixDecimals(-3)", "Add(2.5,0,%X)", "2"},                       // below 0 is 0
        {"FixDecimals(99999999999)", "Add(0.25,0,%X)", "0.25000000000000000000"},
        {"FixDecimals(2)", "Add(1e300,0.0,%X)", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.fix)) << c.fix;
        EXPECT_TRUE(Run(c.line)) << c.fix;
        if (c.expected != nullptr) {
            EXPECT_EQ(Var("%X"), c.expected) << c.fix;
        } else {
            // 1e300 prints all of its integer digits, so with two decimals the text is 301 digits,
            // a point and 2 decimals: 304 characters.
            EXPECT_EQ(Var("%X").size(), 304u) << c.fix;  // 301 digits, ".", 2 decimals
        }
    }
    EXPECT_TRUE(Run("FixDecimals(30)"));
    // The clamped count is stored as a printf mask, read back here.
    EXPECT_EQ(COVEngine::GetDecimalMask(), "%.20f");
}

// A mask that is not one floating-point conversion is not handed to printf.
TEST_F(ArithmeticCommands, UnsafeMaskFallsBackToTwoDecimals) {
    // Each refused mask converts something other than one floating-point value, holds two
    // conversions or none, or asks for a width or precision that is too large; the result then
    // falls back to two decimals, as with the default.
    for (const char* mask :
         {"%s", "%n", "%d", "%.2f %s", "no conversion", "%f%f", "%99999f", "%.99999f", "%"}) {
        COVEngine::SetDecimalMask(mask);
        EXPECT_TRUE(Run("Add(1.5,1,%X)")) << mask;
        EXPECT_EQ(Var("%X"), "2.50") << mask;
    }
    // A literal %% is allowed beside the one conversion: width 8 with 3 places gives three spaces,
    // 2.500 and a percent sign.
    COVEngine::SetDecimalMask("%8.3f%%");
    EXPECT_TRUE(Run("Add(1.5,1,%X)"));
    EXPECT_EQ(Var("%X"), "   2.500%");
}

TEST_F(ArithmeticCommands, RandomStaysInsideTheBounds) {
    struct Case {
        const char* low;
        const char* high;
        long long min;
        long long max;
    } cases[] = {{"1", "3", 1, 3},
                 {"3", "1", 1, 3},
                 {"-5", "-2", -5, -2},
                 {"7", "7", 7, 7},
                 {"-1", "1", -1, 1}};
    // Bounds in either order give the same closed range, and 200 draws are expected to hit every
    // value of these small ranges at least once.
    for (const Case& c : cases) {
        std::set<long long> seen;
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(Run(std::string("Random(") + c.low + "," + c.high + ",%R)"));
            const long long value = std::stoll(Var("%R"));
            ASSERT_GE(value, c.min);
            ASSERT_LE(value, c.max);
            seen.insert(value);
        }
        EXPECT_EQ(static_cast<long long>(seen.size()), c.max - c.min + 1)
            << c.low << ".." << c.high;
    }
    // The full signed 64-bit range is accepted as bounds; an operand beyond it fails and leaves
    // the variable as it was.
    EXPECT_TRUE(Run("Random(-9223372036854775808,9223372036854775807,%R)"));
    COVEngine::SaveVariable("%R", "kept");
    EXPECT_FALSE(Run("Random(1,99999999999999999999,%R)"));
    EXPECT_EQ(Var("%R"), "kept");
}

TEST_F(ArithmeticCommands, MathExpression) {
    // Variables set here are read inside the expression text, and results use the two-decimal
    // mask, so logb(100,10) gives 2.00.
    RunCases({"PutVar(%ANGLE,\"0\")", "PutVar(%X,\"100\")", "PutVar(%BASE,\"10\")"},
             {
                 {"MathExpression(%ANSWER,\"cos(%ANGLE)\")", 1, "%ANSWER", "1.00"},
                 {"MathExpression(%ANSWER,\"logb(%X,%BASE)\")", 1, "%ANSWER", "2.00"},
                 {"MathExpression(%ANSWER,\"sqrt(16)\")", 1, "%ANSWER", "4.00"},
                 {"MathExpression(%ANSWER,\"fact(5)\")", 1, "%ANSWER", "120.00"},
                 {"MathExpression(%ANSWER,\"pi()\")", 1, "%ANSWER", "3.14"},
                 {"MathExpression(%ANSWER,\"power(2,10)\")", 1, "%ANSWER", "1024.00"},
                 {"MathExpression(%ANSWER,\"rad_to_deg(pi())\")", 1, "%ANSWER", "180.00"},
                 {"MathExpression(%ANSWER,\"2+3*4\")", 1, "%ANSWER", "14.00"},
                 {"MathExpression(%ANSWER,\"sqrt(%UNSET)\")", 1, "%ANSWER",
                  "0.00"},  // an unset variable is 0
             });
}

TEST_F(ArithmeticCommands, MathExpressionFailureStoresNothing) {
    // Domain errors, division by zero anywhere in the expression, results beyond a double, unknown
    // functions, and unfinished or empty expressions all fail the same way: the line returns 0,
    // the macro stays runnable and the variable is left untouched.
    const char* failing[] = {"ln(-1)",
                             "ln(0)",
                             "acos(2)",
                             "1/0",
                             "sqrt(-1)",
                             "fact(171)",
                             "fact(1e300)",
                             "power(10,400)",
                             "sec(pi()/2)*0+1/0",
                             "nosuchfunction(1)",
                             "cos(",
                             "",
                             "log(0)"};
    for (const char* expression : failing) {
        COVEngine::SaveVariable("%ANSWER", "kept");
        EXPECT_EQ(Run(std::string("MathExpression(%ANSWER,\"") + expression + "\")"), 0)
            << expression;
        EXPECT_TRUE(m_macro.IsOk()) << expression;
        EXPECT_EQ(Var("%ANSWER"), "kept") << expression;
    }
}

TEST_F(ArithmeticCommands, BaseConversions) {
    // Target base words are read regardless of case, and hex digits are accepted in either case.
    // The unsigned 64-bit limit, FFFFFFFFFFFFFFFF or 18446744073709551615, converts in both
    // directions.
    RunCases(
        {},
        {
            {"ConvertBinary(10010,Decimal,%VALUE)", 1, "%VALUE", "18"},
            {"ConvertDecimal(255,Hex,%VALUE)", 1, "%VALUE", "FF"},
            {"ConvertDecimal(255,binary,%VALUE)", 1, "%VALUE", "11111111"},
            {"ConvertDecimal(8,Octal,%VALUE)", 1, "%VALUE", "10"},
            {"ConvertDecimal(0,Binary,%VALUE)", 1, "%VALUE", "0"},
            {"ConvertOctal(44,Hex,%VALUE)", 1, "%VALUE", "24"},
            {"ConvertHex(ff,Decimal,%VALUE)", 1, "%VALUE", "255"},
            {"ConvertHex(FFFFFFFFFFFFFFFF,Decimal,%VALUE)", 1, "%VALUE", "18446744073709551615"},
            {"ConvertDecimal(18446744073709551615,Hex,%VALUE)", 1, "%VALUE", "FFFFFFFFFFFFFFFF"},
            {"ConvertHex(1A,Hex,%VALUE)", 1, "%VALUE", "1A"},
        });
    // Each of these fails without storing: a digit outside the source base (2 in binary, 8 in
    // octal, G in hex), a sign, an empty or fractional value, a value one past the unsigned 64-bit
    // limit, or an unknown target base.
    RunCases({"PutVar(%VALUE,\"kept\")"},
             {
                 {"ConvertBinary(102,Decimal,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertOctal(8,Decimal,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertHex(G1,Decimal,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertDecimal(-5,Hex,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertDecimal(,Hex,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertDecimal(12.5,Hex,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertDecimal(18446744073709551616,Hex,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertHex(10000000000000000,Decimal,%VALUE)", 0, "%VALUE", "kept"},
                 {"ConvertDecimal(10,Roman,%VALUE)", 0, "%VALUE", "kept"},
             });
}

TEST_F(ArithmeticCommands, ColourBytes) {
    // The colour is a number from 0 to 16777215 with red in the low byte: 1231124 gives red 0x14 =
    // 20, green 0xC9 = 201 and blue 0x12 = 18. GetPixelColorRGB packs the three back and also
    // stores the result in %OV_RGB. A component outside 0 to 255, or an unknown field name, fails.
    RunCases({"PutVar(%OUT,\"kept\")"},
             {
                 {"GetPixelColorField(1231124,Red,%OUT)", 1, "%OUT", "20"},  // 0x12C914
                 {"GetPixelColorField(1231124,green,%OUT)", 1, "%OUT", "201"},
                 {"GetPixelColorField(1231124,BLUE,%OUT)", 1, "%OUT", "18"},
                 {"GetPixelColorField(16777215,Blue,%OUT)", 1, "%OUT", "255"},
                 {"GetPixelColorField(16777216,Red,%OUT)", 0, "%OUT", "kept"},
                 {"GetPixelColorField(-1,Red,%OUT)", 0, "%OUT", "kept"},
                 {"GetPixelColorField(1231124,Alpha,%OUT)", 0, "%OUT", "kept"},
                 {"GetPixelColorRGB(20,201,18,%OUT)", 1, "%OUT", "1231124"},
                 {"GetPixelColorRGB(20,201,18,%OUT)", 1, "%OV_RGB", "1231124"},
                 {"GetPixelColorRGB(255,255,255,%OUT)", 1, "%OUT", "16777215"},
                 {"GetPixelColorRGB(256,0,0,%OUT)", 0, "%OUT", "kept"},
                 {"GetPixelColorRGB(0,-1,0,%OUT)", 0, "%OUT", "kept"},
             });
}

}  // namespace
