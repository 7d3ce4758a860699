// `ov --check` reads any file it is given: any bytes, many lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/macro_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<MacroCheckIssue> issues = CheckMacroText(text);
    // Every issue names a line of the text and says what is wrong.
    const auto lineBreaks = static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                             std::count(text.begin(), text.end(), '\r'));
    for (const MacroCheckIssue& issue : issues)
        if (issue.line < 1 || issue.line > lineBreaks + 1 || issue.message.empty()) std::abort();
    if (!std::is_sorted(
            issues.begin(), issues.end(),
            [](const MacroCheckIssue& a, const MacroCheckIssue& b) { return a.line < b.line; }))
        std::abort();
    return 0;
}
