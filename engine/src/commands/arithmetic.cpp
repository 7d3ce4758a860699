// Arithmetic commands: Add, Subtract, Multiply, Divide, Remainder, Random,
// FixDecimals, MathExpression, the base conversions and the colour bytes.
//
// Whole numbers are signed 64-bit. A result or an operand that does not fit
// (9223372036854775807 + 1, the smallest number divided by -1, twenty nines)
// is no result: nothing is stored and the answer is FALSE, the valid flag
// staying set as for every other failure of this family. Decimal results
// that are not finite are refused the same way. Division by zero records
// code 110.
#include <cmath>
#include <random>

#include "commands/dispatch.h"
#include "commands/number_text.h"
#include "common/text_case.h"
#include "engine/macro_errors.h"
#include "engine/math_expression.h"
#include "engine/ov_engine.h"

namespace {

// The remainder of the last whole-number Divide.
std::int64_t g_lastRemainder = 0;

enum class Operation { kAdd, kSubtract, kMultiply, kDivide };

bool IsDecimal(const std::string& text) {
    return text.find('.') != std::string::npos;
}

int WholeNumberOperation(CommandContext& ctx, Operation operation) {
    const std::optional<std::int64_t> a = ReadWholeNumber(ctx.Param(1));
    const std::optional<std::int64_t> b = ReadWholeNumber(ctx.Param(2));
    if (!a || !b) return 0;
    std::int64_t result = 0;
    bool overflow = false;
    switch (operation) {
        case Operation::kAdd:
            overflow = __builtin_add_overflow(*a, *b, &result);
            break;
        case Operation::kSubtract:
            overflow = __builtin_sub_overflow(*a, *b, &result);
            break;
        case Operation::kMultiply:
            overflow = __builtin_mul_overflow(*a, *b, &result);
            break;
        case Operation::kDivide:
            if (*b == 0) {
                ctx.macro.RecordError(kMacroErrorDivideByZero);
                return 0;
            }
            if (*a == INT64_MIN && *b == -1) return 0;  // the quotient does not fit
            result = *a / *b;
            g_lastRemainder = *a % *b;
            break;
    }
    if (overflow) return 0;
    COVEngine::SaveVariable(ctx.Param(3), std::to_string(result));
    return 1;
}

int DecimalOperation(CommandContext& ctx, Operation operation) {
    const std::optional<double> a = ReadDecimalNumber(ctx.Param(1));
    const std::optional<double> b = ReadDecimalNumber(ctx.Param(2));
    if (!a || !b) return 0;
    double result = 0.0;
    switch (operation) {
        case Operation::kAdd:
            result = *a + *b;
            break;
        case Operation::kSubtract:
            result = *a - *b;
            break;
        case Operation::kMultiply:
            result = *a * *b;
            break;
        case Operation::kDivide:
            if (*b == 0.0) {
                ctx.macro.RecordError(kMacroErrorDivideByZero);
                return 0;
            }
            result = *a / *b;
            break;
    }
    if (!std::isfinite(result)) return 0;
    COVEngine::SaveVariable(ctx.Param(3), FormatWithDecimalMask(result));
    return 1;
}

int Calculate(CommandContext& ctx, Operation operation) {
    if (IsDecimal(ctx.Param(1)) || IsDecimal(ctx.Param(2))) return DecimalOperation(ctx, operation);
    return WholeNumberOperation(ctx, operation);
}

int Add(CommandContext& ctx) {
    return Calculate(ctx, Operation::kAdd);
}
int Subtract(CommandContext& ctx) {
    return Calculate(ctx, Operation::kSubtract);
}
int Multiply(CommandContext& ctx) {
    return Calculate(ctx, Operation::kMultiply);
}
int Divide(CommandContext& ctx) {
    return Calculate(ctx, Operation::kDivide);
}

int Remainder(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(1), std::to_string(g_lastRemainder));
    return 1;
}

// Any two bounds, negative ones included, in either order.
int Random(CommandContext& ctx) {
    static std::mt19937_64 generator{std::random_device{}()};
    std::optional<std::int64_t> low = ReadWholeNumber(ctx.Param(1));
    std::optional<std::int64_t> high = ReadWholeNumber(ctx.Param(2));
    if (!low || !high) return 0;
    if (*low > *high) std::swap(low, high);
    std::uniform_int_distribution<std::int64_t> distribution(*low, *high);
    COVEngine::SaveVariable(ctx.Param(3), std::to_string(distribution(generator)));
    return 1;
}

int FixDecimals(CommandContext& ctx) {
    // Any count is clamped to 0..20, so the whole 64-bit range is taken.
    const std::optional<long long> decimals = ctx.ParamNumber(1, LLONG_MIN, LLONG_MAX);
    if (!decimals) return 0;
    COVEngine::SetDecimalMask(DecimalMaskFor(*decimals));
    return 1;
}

// A variable of the expression reads as the macro sees it: an unknown one
// is created empty and counts as 0.
std::optional<std::string> ReadVariableForExpression(std::string_view name) {
    std::string key(name);
    return COVEngine::GetVariable(key);
}

int MathExpression(CommandContext& ctx) {
    const MathResult result = EvaluateMathExpression(ctx.Param(2), ReadVariableForExpression);
    if (!result.ok) return 0;
    COVEngine::SaveVariable(ctx.Param(1), FormatWithDecimalMask(result.value));
    return 1;
}

// The base named by a format word; 0 for an unknown word.
unsigned BaseNamed(const std::string& word) {
    static const struct {
        const char* word;
        unsigned base;
    } kBases[] = {{"Decimal", 10}, {"Hex", 16}, {"Binary", 2}, {"Octal", 8}};
    for (const auto& named : kBases)
        if (EqualsNoCase(word, named.word)) return named.base;
    return 0;
}

// Unsigned whole numbers; an empty value, an invalid digit, a sign, more
// than 64 bits or an unknown format word give FALSE and store nothing.
int Convert(CommandContext& ctx, unsigned fromBase) {
    const unsigned toBase = BaseNamed(ctx.Param(2));
    const std::optional<std::uint64_t> value = ReadUnsignedInBase(ctx.Param(1), fromBase);
    if (toBase == 0 || !value) return 0;
    COVEngine::SaveVariable(ctx.Param(3), WriteUnsignedInBase(*value, toBase));
    return 1;
}

int ConvertDecimal(CommandContext& ctx) {
    return Convert(ctx, 10);
}
int ConvertHex(CommandContext& ctx) {
    return Convert(ctx, 16);
}
int ConvertOctal(CommandContext& ctx) {
    return Convert(ctx, 8);
}
int ConvertBinary(CommandContext& ctx) {
    return Convert(ctx, 2);
}

// A colour value is 0x00BBGGRR: red in the low byte.
constexpr std::int64_t kLargestColor = 0xFFFFFF;

// The byte of one component; FALSE for a value that is no colour or an
// unknown component word.
int GetPixelColorField(CommandContext& ctx) {
    static const struct {
        const char* word;
        int shift;
    } kComponents[] = {{"Red", 0}, {"Green", 8}, {"Blue", 16}};
    const std::optional<std::int64_t> rgb = ReadWholeNumber(ctx.Param(1));
    if (!rgb || *rgb < 0 || *rgb > kLargestColor) return 0;
    for (const auto& component : kComponents) {
        if (!EqualsNoCase(ctx.Word(2), component.word)) continue;
        COVEngine::SaveVariable(ctx.Param(3), std::to_string((*rgb >> component.shift) & 0xFF));
        return 1;
    }
    return 0;
}

// Into "%OV_RGB", and into the fourth parameter when there is one; FALSE
// for a component outside 0..255.
int GetPixelColorRGB(CommandContext& ctx) {
    std::int64_t rgb = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::optional<std::int64_t> component = ReadWholeNumber(ctx.Param(n));
        if (!component || *component < 0 || *component > 0xFF) return 0;
        rgb |= *component << (8 * (n - 1));
    }
    COVEngine::SaveVariable(ovvar::kRgb, std::to_string(rgb));
    if (ctx.ParamCount() >= 4) COVEngine::SaveVariable(ctx.Param(4), std::to_string(rgb));
    return 1;
}

}  // namespace

void RegisterArithmeticCommands(DispatchTable& table) {
    table.Register(kCmdAdd, Add);
    table.Register(kCmdSubtract, Subtract);
    table.Register(kCmdMultiply, Multiply);
    table.Register(kCmdDivide, Divide);
    table.Register(kCmdRemainder, Remainder);
    table.Register(kCmdRandom, Random);
    table.Register(kCmdFixDecimals, FixDecimals);
    table.Register(kCmdMathExpression, MathExpression);
    table.Register(kCmdConvertDecimal, ConvertDecimal);
    table.Register(kCmdConvertHex, ConvertHex);
    table.Register(kCmdConvertOctal, ConvertOctal);
    table.Register(kCmdConvertBinary, ConvertBinary);
    table.Register(kCmdGetPixelColorField, GetPixelColorField);
    table.Register(kCmdGetPixelColorRGB, GetPixelColorRGB);
}
