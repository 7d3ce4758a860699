// MathExpression text comes straight from macro lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/math_expression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MathResult result =
        EvaluateMathExpression(text, [](std::string_view name) -> std::optional<std::string> {
            // Names of even length resolve to the name minus its first character, e.g. "%A" gives
            // "A"; odd lengths are unknown, so both lookups get exercised.
            if (name.size() % 2 == 0) return std::string(name.substr(1));
            return std::nullopt;
        });
    // A success must be finite; a failure must say why.
    if (result.ok && !std::isfinite(result.value)) std::abort();
    if (!result.ok && result.error.empty()) std::abort();
    return 0;
}
