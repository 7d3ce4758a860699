#pragma once
// The functions an expression may call, by name.
#include <optional>
#include <string_view>

struct MathFunction {
    std::string_view name;
    int arguments;  // 0, 1 or 2
    // The result, or nullopt outside the function's domain.
    std::optional<double> (*apply)(double x, double y);
};

const MathFunction* FindMathFunction(std::string_view name);
