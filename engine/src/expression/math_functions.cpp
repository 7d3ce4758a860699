/*
 * Maps the names an expression may call to their evaluators. The table is constant and holds 36
 * entries, each with a name, an argument count of 0, 1 or 2, and a plain function pointer that
 * takes two doubles and returns nullopt outside the function's domain. Entries that take fewer
 * arguments ignore the unused ones. FindMathFunction scans the table in order and returns a
 * pointer into it, which stays valid for the whole run because the table has static storage.
 * Reciprocal, Factorial and Log add the zero and size checks that turn an undefined result into
 * nullopt.
 */
#include "math_functions.h"

#include <array>
#include <cmath>

#include "common/text_case.h"

namespace {

// Shared by the pi entry and the four angle conversions, which multiply or divide by it.
constexpr double kPi = 3.141592653589793;

// Only an exact zero is refused. cos at the double nearest pi/2 is a tiny nonzero number, so sec
// there returns a very large value rather than nullopt.
std::optional<double> Reciprocal(double value) {
    if (value == 0.0) return std::nullopt;
    return 1.0 / value;
}

// The factorial of x truncated to a whole number, 1 below 1; past 170 it no
// longer fits a double, and is refused before any loop runs.
std::optional<double> Factorial(double x) {
    if (std::isnan(x)) return std::nullopt;
    // trunc drops the fraction toward zero, so 4.9 gives 4! = 24 and -0.5 gives -0, which the
    // check below maps to 1.
    const double n = std::trunc(x);
    // 170! is about 7.3e306 and still fits in a double. An infinite x also stops here, because
    // trunc keeps it infinite.
    if (n > 170) return std::nullopt;
    if (n < 2) return 1.0;  // also keeps a huge negative n out of the int below
    double product = 1.0;
    // The loop runs at most 169 times, for n = 170.
    for (int i = 2; i <= static_cast<int>(n); ++i) product *= i;
    return product;
}

// The logarithm is passed in so that ln and log share the zero check; only exactly 0 is refused.
std::optional<double> Log(double x, double (*log)(double)) {
    if (x == 0.0) return std::nullopt;
    return log(x);
}

// Lookup goes by position, so if a name were listed twice the earlier entry would win. The
// declared size must equal the entry count.
constexpr std::array<MathFunction, 36> kFunctions{{
    {"cos", 1, [](double x, double) -> std::optional<double> { return std::cos(x); }},
    {"sin", 1, [](double x, double) -> std::optional<double> { return std::sin(x); }},
    {"tan", 1, [](double x, double) -> std::optional<double> { return std::tan(x); }},
    {"sec", 1, [](double x, double) { return Reciprocal(std::cos(x)); }},
    {"csc", 1, [](double x, double) { return Reciprocal(std::sin(x)); }},
    {"cot", 1, [](double x, double) { return Reciprocal(std::tan(x)); }},
    {"acos", 1, [](double x, double) -> std::optional<double> { return std::acos(x); }},
    {"asin", 1, [](double x, double) -> std::optional<double> { return std::asin(x); }},
    {"atan", 1, [](double x, double) -> std::optional<double> { return std::atan(x); }},
    {"asec", 1,
     [](double x, double) -> std::optional<double> {
         // asec x is acos(1/x): x = 2 gives acos(0.5), about 1.047, and x = 0 has no reciprocal
         // and yields nullopt.
         auto r = Reciprocal(x);
         return r ? std::optional<double>(std::acos(*r)) : std::nullopt;
     }},
    {"acsc", 1,
     [](double x, double) -> std::optional<double> {
         auto r = Reciprocal(x);
         return r ? std::optional<double>(std::asin(*r)) : std::nullopt;
     }},
    {"acot", 1,
     [](double x, double) -> std::optional<double> {
         auto r = Reciprocal(x);
         return r ? std::optional<double>(std::atan(*r)) : std::nullopt;
     }},
    {"cosh", 1, [](double x, double) -> std::optional<double> { return std::cosh(x); }},
    {"sinh", 1, [](double x, double) -> std::optional<double> { return std::sinh(x); }},
    {"tanh", 1, [](double x, double) -> std::optional<double> { return std::tanh(x); }},
    {"sech", 1, [](double x, double) { return Reciprocal(std::cosh(x)); }},
    {"csch", 1, [](double x, double) { return Reciprocal(std::sinh(x)); }},
    {"coth", 1, [](double x, double) { return Reciprocal(std::tanh(x)); }},
    {"acosh", 1, [](double x, double) -> std::optional<double> { return std::acosh(x); }},
    {"asinh", 1, [](double x, double) -> std::optional<double> { return std::asinh(x); }},
    {"atanh", 1, [](double x, double) -> std::optional<double> { return std::atanh(x); }},
    {"asech", 1,
     [](double x, double) -> std::optional<double> {
         // asech x is acosh(1/x); for x = 0.5 that is acosh(2), about 1.317.
         auto r = Reciprocal(x);
         return r ? std::optional<double>(std::acosh(*r)) : std::nullopt;
     }},
    {"acsch", 1,
     [](double x, double) -> std::optional<double> {
         auto r = Reciprocal(x);
         return r ? std::optional<double>(std::asinh(*r)) : std::nullopt;
     }},
    {"acoth", 1,
     [](double x, double) -> std::optional<double> {
         auto r = Reciprocal(x);
         return r ? std::optional<double>(std::atanh(*r)) : std::nullopt;
     }},
    {"ln", 1, [](double x, double) { return Log(x, [](double v) { return std::log(v); }); }},
    {"log", 1, [](double x, double) { return Log(x, [](double v) { return std::log10(v); }); }},
    {"logb", 2,
     [](double x, double base) -> std::optional<double> {
         // Only x is checked; the base goes straight into the division, so base 2 with x = 8 gives
         // 3.
         if (x == 0.0) return std::nullopt;
         return std::log10(x) / std::log10(base);
     }},
    {"power", 2, [](double x, double y) -> std::optional<double> { return std::pow(x, y); }},
    {"exp", 1, [](double x, double) -> std::optional<double> { return std::exp(x); }},
    {"sqrt", 1,
     [](double x, double) -> std::optional<double> {
         // Negative input is refused here rather than passed to std::sqrt.
         if (x < 0) return std::nullopt;
         return std::sqrt(x);
     }},
    {"fact", 1, [](double x, double) { return Factorial(x); }},
    {"pi", 0, [](double, double) -> std::optional<double> { return kPi; }},
    {"rad_to_deg", 1, [](double x, double) -> std::optional<double> { return x * 180.0 / kPi; }},
    {"deg_to_rad", 1, [](double x, double) -> std::optional<double> { return x * kPi / 180.0; }},
    {"rad_to_grad", 1, [](double x, double) -> std::optional<double> { return x * 200.0 / kPi; }},
    {"grad_to_rad", 1, [](double x, double) -> std::optional<double> { return x * kPi / 200.0; }},
}};

}  // namespace

// Compares each entry's name with EqualsNoCase and returns the first match, or nullptr when none
// matches.
const MathFunction* FindMathFunction(std::string_view name) {
    for (const auto& function : kFunctions)
        if (EqualsNoCase(function.name, name)) return &function;
    return nullptr;
}
