/*
 * Exercises EvaluateMathExpression with a fixed table of variables reached through a lookup
 * callback. Eval wraps the evaluator with that lookup. The tests check computed values, inputs
 * that must fail with an error message instead of giving infinity or NaN, nesting deep enough to
 * exhaust a naive recursive parser, and that every math function in the catalogue is implemented.
 */
#include "engine/math_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/catalogue.h"

namespace {

// The names keep their leading %, and Eval matches them in any case, so "%x" finds "%X".
const std::map<std::string, std::string> kVariables = {
    {"%ANGLE", "0"}, {"%X", "2.5"}, {"%BASE", "10"}, {"%TEXT", "abc"}, {"%LEADING", "  42 apples"},
    {"%EMPTY", ""}};

MathResult Eval(const std::string& text) {
    // Names are compared character by character through toupper on unsigned char, which keeps
    // negative char values away from toupper. An unknown name yields nullopt, which "%NOPE" below
    // must turn into a failure.
    return EvaluateMathExpression(text, [](std::string_view name) -> std::optional<std::string> {
        for (const auto& [key, value] : kVariables)
            if (key.size() == name.size() &&
                std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                }))
                return value;
        return std::nullopt;
    });
}

}  // namespace

// "2 ^ 3 ^ 2" = 512 shows ^ groups to the right, and "-2 ^ 2" = -4 shows ^ binds tighter than
// unary minus. Non-numeric text counts as 0, a leading number is read ("  42 apples" / 2 = 21),
// and fact gives 1 for non-integers and negatives.
TEST(MathExpression, Evaluates) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"cos(%ANGLE)", 1.0},
        {"logb(1000,%BASE)", 3.0},
        {"LOGB(8, 2)", 3.0},
        {"pi()", 3.141592653589793},
        {"1 + 2 * 3", 7.0},
        {"(1 + 2) * 3", 9.0},
        {"2 ^ 3 ^ 2", 512.0},
        {"-2 ^ 2", -4.0},
        {"10 - 4 - 3", 3.0},
        {"7 % 4", 3.0},
        {"--3", 3.0},
        {"%X * 2", 5.0},
        {"%x + 1", 3.5},
        {"%TEXT + 1", 1.0},
        {"%LEADING / 2", 21.0},
        {"%EMPTY", 0.0},
        {"fact(5)", 120.0},
        {"fact(0.5)", 1.0},
        {"fact(-3)", 1.0},
        {"fact(-4^30)", 1.0},
        {"power(2, 10)", 1024.0},
        {"sqrt(16) + exp(0)", 5.0},
        {"rad_to_deg(pi())", 180.0},
        {"deg_to_rad(180)", 3.141592653589793},
        {"rad_to_grad(pi())", 200.0},
        {"grad_to_rad(200)", 3.141592653589793},
        {"1.5e3", 1500.0},
        {" ( ( 1 ) ) ", 1.0},
        {"sin(0) * -1", 0.0},
    };
    for (const auto& c : cases) {
        const MathResult result = Eval(c.text);
        ASSERT_TRUE(result.ok) << c.text << ": " << result.error;
        // The tolerance is relative, 1e-9 times the larger of 1 and the expected magnitude, so
        // 1500 may differ by up to 1.5e-6.
        EXPECT_NEAR(result.value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text;
    }
    // fact(170) stays finite, while fact(171) is in the failing list.
    EXPECT_TRUE(std::isfinite(Eval("fact(170)").value));
    EXPECT_FALSE(std::signbit(Eval("sin(0) * -1").value));  // no "-0" to show
}

// Each input must fail and carry a non-empty error message; the list mixes domain errors, overflow
// and malformed syntax.
TEST(MathExpression, FailsInsteadOfGivingInfinityOrNaN) {
    const char* failing[] = {
        "ln(-1)",
        "ln(0)",
        "log(0)",
        "logb(0, 10)",
        "logb(10, 1)",
        "acos(2)",
        "asin(-2)",
        "sqrt(-1)",
        "1/0",
        "5 % 0",
        "fact(171)",
        "fact(1e300)",
        "power(10, 400)",
        "10^400",
        "exp(1000)",
        "sec(pi()/2) * 0 + csc(0)",
        "cot(0)",
        "asec(0)",
        "acsc(0)",
        "acot(0)",
        "coth(0)",
        "csch(0)",
        "acosh(0)",
        "atanh(1)",
        "acoth(1)",
        "asech(0)",
        "asech(2)",
        "1e400",
        "%NOPE",
        "unknown(1)",
        "cos",
        "cos(",
        "cos(1,2)",
        "logb(1)",
        "1 +",
        "(1",
        "1)",
        "",
        "   ",
        "%",
        "0x10",
        "2 3",
        "cos(1))",
        "nan",
        "inf",
    };
    for (const char* text : failing) {
        const MathResult result = Eval(text);
        EXPECT_FALSE(result.ok) << text << " gave " << result.value;
        EXPECT_FALSE(result.error.empty()) << text;
    }
}

// Each input nests 10000 or more levels deep, through brackets, unary minus, calls, or one very
// long number before a dangling ^, and each must end as an error result.
TEST(MathExpression, DeepNestingIsAnErrorNotACrash) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "(";
    deep += "1";
    EXPECT_FALSE(Eval(deep).ok);
    EXPECT_FALSE(Eval(std::string(100000, '-') + "1").ok);
    EXPECT_FALSE(Eval(std::string(50000, '2') + "^").ok);
    std::string nestedCalls;
    for (int i = 0; i < 10000; ++i) nestedCalls += "cos(";
    EXPECT_FALSE(Eval(nestedCalls + "0").ok);
}

// The catalogue must list exactly 36 math functions, and the evaluator must implement each one by
// name.
TEST(MathExpression, EveryCatalogueFunctionIsImplemented) {
    ASSERT_EQ(GetMathFunctionCount(), 36u);
    for (unsigned i = 0; i < GetMathFunctionCount(); ++i) {
        const std::string name(GetMathFunctionByIndex(i)->name);
        EXPECT_TRUE(IsMathFunctionImplemented(name)) << name;
    }
}
