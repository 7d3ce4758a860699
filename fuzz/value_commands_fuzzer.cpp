// The value commands on hostile operands: numbers, expressions, positions,
// delimiters, placeholders and decimal masks from the input, run as macro
// lines. Any answer is fine but a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/vesk-fuzz-values-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("ORVANDEL_MACHINE_DIR", dir, 1);
    WriteProfileString("System", "ErrorLog", "/dev/null");
    COVEngine::SetErrorFile("/dev/null");
    COVEngine::SetEventFile("/dev/null");
    COVEngine::SetTraceFile("/dev/null");
    return 0;
}

namespace {

// Every line reads its operands from %A, %B and %C, so the fuzzer's bytes
// reach the commands untouched by line syntax.
const char* const kLines[] = {
    "Add(%A,%B,%X)",
    "Subtract(%A,%B,%X)",
    "Multiply(%A,%B,%X)",
    "Divide(%A,%B,%X)",
    "Remainder(%X)",
    "Random(%A,%B,%X)",
    "FixDecimals(%C)",
    "MathExpression(%X,%A)",
    "ConvertDecimal(%A,%B,%X)",
    "ConvertHex(%A,%B,%X)",
    "ConvertOctal(%A,%C,%X)",
    "ConvertBinary(%A,%C,%X)",
    "Left(%A,%B,%X)",
    "Right(%A,%B,%X)",
    "Mid(%A,%B,%C)",
    "GetCharacterAt(%A,%B,%X)",
    "RemoveCharacterAt(%A,%B,%X)",
    "TextContains(%A,%B,%X)",
    "TrimOffSpaces(%A,%B,%X)",
    "ProperCase(%A,%X)",
    "GetField(%A,%B,%C,%X)",
    "GetFieldCount(%A,%B,%X)",
    "PutVar(%X,%A)",
    "GetVarIndirect(%A,%X)",
    "PutVarIndirect(%B,%C)",
    "ReplaceVariables(%A)",
    "Increment(%B)",
    "Decrement(%C)",
    "GetStringLength(%A,%X)",
    "AddList(%A,%B)",
    "FindInList(%A,%B,%X)",
    "RemoveFromList(%B,%C)",
    "GetListItem(%C,%X)",
    "GetPixelColorField(%A,%B,%X)",
    "GetPixelColorRGB(%A,%B,%C,%X)",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Operands split at NUL bytes; a mask for the decimal results comes last.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size && parts.size() <= 4; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(4);
    COVEngine::ClearVariables();
    COVEngine::ClearInternalList();
    COVEngine::SetDecimalMask(parts[3]);
    CMacro macro(std::vector<std::string>{});
    for (const char* line : kLines) {
        COVEngine::SaveVariable("%A", parts[0]);
        COVEngine::SaveVariable("%B", parts[1]);
        COVEngine::SaveVariable("%C", parts[2]);
        macro.Execute(line);
    }
    return 0;
}
