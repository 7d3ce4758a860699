#pragma once
// Arithmetic expressions for MathExpression: numbers, %variables, the math
// functions of the catalogue (cos(x), logb(x,base), pi(), ...), parentheses,
// and the operators, from the loosest binding to the tightest:
//
//   + -          add, subtract (left to right)
//   * / %        multiply, divide, remainder (left to right)
//   - +          sign
//   ^            power (right to left: 2^3^2 is 2^9)
//
// Names of functions compare without regard to case. A variable's value is
// read as a number the way the macro language reads numbers: leading blanks,
// then as many characters as make a number; anything else counts as 0.
// Every result is finite: a division by zero, a function outside its domain
// (ln(0), acos(2), sqrt(-1)), an overflow (fact(171), power(10,400)) is an
// error, never an infinity or a NaN.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct MathResult {
    bool ok = false;
    double value = 0.0;
    std::string error;  // what went wrong, for the error log
};

// The value of a variable ("%NAME"), or nullopt when it is not defined.
using MathVariableReader = std::function<std::optional<std::string>(std::string_view name)>;

MathResult EvaluateMathExpression(std::string_view expression,
                                  const MathVariableReader& readVariable);

// Whether the evaluator knows a function (for checking it against the catalogue).
bool IsMathFunctionImplemented(std::string_view name);
