// The functions that MathExpression may call: name, argument pattern,
// description.
#include "catalogue/tables.h"

namespace catalogue_data {

// Each row holds a name, an argument pattern and a description. FillArrayWithMathFunctions joins
// the name and pattern, so "logb" gives "logb(%X,%BASE)", and "pi" with its empty pattern gives
// "pi()". GetMathFunctionByName matches names without regard to case, so "LOG" finds "log". The
// array size comes from kMathFunctionCount (36), so adding a row without raising that count fails
// to compile.
const OV_MATHFUNCTION kMathFunctions[kMathFunctionCount] = {
    {"cos", "(%X)", "cosine"},
    {"sin", "(%X)", "sine"},
    {"tan", "(%X)", "tangent"},
    {"sec", "(%X)", "secant"},
    {"csc", "(%X)", "cosecant"},
    {"cot", "(%X)", "cotangent"},
    {"acos", "(%X)", "inverse cosine"},
    {"asin", "(%X)", "inverse sine"},
    {"atan", "(%X)", "inverse tangent"},
    {"asec", "(%X)", "inverse secant"},
    {"acsc", "(%X)", "inverse cosecant"},
    {"acot", "(%X)", "inverse cotangent"},
    {"cosh", "(%X)", "hyperbolic cosine"},
    {"sinh", "(%X)", "hyperbolic sine"},
    {"tanh", "(%X)", "hyperbolic tangent"},
    {"sech", "(%X)", "hyperbolic secant"},
    {"csch", "(%X)", "hyperbolic cosecant"},
    {"coth", "(%X)", "hyperbolic cotangent"},
    {"acosh", "(%X)", "inverse hyperbolic cosine"},
    {"asinh", "(%X)", "inverse hyperbolic sine"},
    {"atanh", "(%X)", "inverse hyperbolic tangent"},
    {"asech", "(%X)", "inverse hyperbolic secant"},
    {"acsch", "(%X)", "inverse hyperbolic cosecant"},
    {"acoth", "(%X)", "inverse hyperbolic cotangent"},
    {"ln", "(%X)", "natural logarithm (base e)"},
    {"log", "(%X)", "common logarithm (base 10)"},
    {"logb", "(%X,%BASE)", "logarithm (base b)"},
    {"power", "(%X,%Y)", "power (x to y)"},
    {"exp", "(%X)", "exponential (e to y)"},
    {"sqrt", "(%X)", "square root"},
    {"fact", "(%X)", "factorial (x!)"},
    {"pi", "()", "pi"},
    {"rad_to_deg", "(%RAD)", "radians to degrees"},
    {"deg_to_rad", "(%DEG)", "degrees to radians"},
    {"rad_to_grad", "(%RAD)", "radians to gradians"},
    {"grad_to_rad", "(%GRAD)", "gradians to radians"},
};

}  // namespace catalogue_data
