// Macro lines come from macro files, the editor and variables: any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/macro_line.h"
#include "engine/ov_engine.h"
#include "line/syntax_detail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    COVEngine::ClearVariables();
    COVEngine::SaveVariable("%A", "If(%A)");
    COVEngine::SaveVariable("%B", "Beep()");
    int code = -1;
    const int ok = CheckSyntax(line, code);
    if (ok ? code != 0 : (code != 102 && code != 112 && code != 113)) std::abort();
    // Every refusal is explained; the explanations quote the line in pieces.
    ParsedLine parsed;
    ParseMacroLine(line, false, parsed);
    if (!ok && DescribeSyntaxError(parsed, static_cast<std::uint32_t>(code), 0).empty())
        std::abort();
    (void)DescribeDoubtfulLine(parsed);
    for (bool translate : {false, true}) {
        const CMacroCommand command(line, translate);
        for (int n = 0; n <= command.GetNumberOfParameters() + 1; ++n) {
            // Without replacement a parameter is a piece of the line.
            if (!translate && command.GetParameterAsString(n).size() > size) std::abort();
            (void)command.GetParameterAsInt(n);
        }
        (void)command.GetHelpStringId();
        (void)command.GetHelpFileIndex();
        (void)CMacroCommand::FindEndingQuote(line, 0);
    }
    (void)GetHelpIdFromLine(line);
    return 0;
}
