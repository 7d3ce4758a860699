// Variable commands: PutVar, PutVarFromFile, Increment, Decrement, Swap,
// ClearVariables, the indirect variables and ReplaceVariables.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

#include "commands/dispatch.h"
#include "commands/number_text.h"
#include "common/drive_map.h"
#include "common/text_case.h"
#include "common/utf8.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"

namespace {

// PutVarFromFile is for small texts; a bigger file is refused rather than
// pulled into memory whole.
constexpr std::size_t kMaxVariableFileBytes = std::size_t{4} << 20;

bool IsVariableName(std::string_view name) {
    return name.size() >= 2 && name[0] == '%';
}

std::string ValueOf(const std::string& name) {
    std::string key = name;
    return COVEngine::GetVariable(key);
}

// The value ValueOf would give, where it is stored: for a line run many
// times (Increment in a loop) the value is read without a copy. Valid until
// the variables change.
std::string_view CurrentValue(const std::string& name) {
    std::string upper;
    std::string_view key = name;
    if (std::any_of(name.begin(), name.end(), [](char c) { return c != ToUpperAscii(c); })) {
        upper = UpperAscii(name);
        key = upper;
    }
    if (!IsVariableName(key)) return {};
    if (const std::string* value = COVEngine::FindVariable(key)) return *value;
    COVEngine::CreateEmptyVariable(std::string(key));
    return {};
}

// An int64 in decimal: its digits10 digits, one more, and a sign.
constexpr int kSignAndSpareDigit = 2;

// "char(tab)", "char(65)": the one character the value stands for. Codes
// are Unicode code points written as UTF-8; a code of 0, below 0 or beyond
// U+10FFFF stands for no character.
std::string CharacterFromCode(std::string_view argument) {
    static const struct {
        const char* word;
        char code;
    } kNamed[] = {{"bksp", 8},      {"tab", 9},     {"linefeed", 10}, {"vtab", 11},
                  {"formfeed", 12}, {"return", 13}, {"escape", 27}};
    for (const auto& named : kNamed) {
        const std::string_view word(named.word);
        if (argument.size() >= word.size() && EqualsNoCase(argument.substr(0, word.size()), word))
            return std::string(1, named.code);
    }
    const std::optional<std::int64_t> code = ReadWholeNumber(argument);
    if (!code || *code <= 0 || *code > 0x10FFFF) return {};
    std::string text;
    AppendUtf8(text, static_cast<char32_t>(*code));
    return text;
}

int PutVar(CommandContext& ctx) {
    const std::string& value = ctx.Param(2);
    if (value.size() > 6 && EqualsNoCase(std::string_view(value).substr(0, 5), "char("))
        COVEngine::SaveVariable(ctx.Param(1), CharacterFromCode(std::string_view(value).substr(5)));
    else
        COVEngine::SaveVariable(ctx.Param(1), value);
    return 1;
}

int PutVarFromFile(CommandContext& ctx) {
    const std::optional<std::string> path = NativePath(ctx.Param(2));
    std::string text;
    const int error = path ? platform::ReadWholeFile(*path, text, kMaxVariableFileBytes) : ENOENT;
    if (error != 0) {
        COVEngine::OVLogError("PutVarFromFile %s: %s", ctx.Param(2).c_str(),
                              platform::DescribeFileError(error).c_str());
        return 0;
    }
    // The text ends at its first NUL, as a C string would.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    COVEngine::SaveVariable(ctx.Param(1), text);
    return 1;
}

// A step of one; at the ends of the 64-bit range the value stays and the
// answer is FALSE.
int Step(CommandContext& ctx, int by) {
    const std::string& name = ctx.Param(1);
    const std::optional<std::int64_t> value = ReadWholeNumber(CurrentValue(name));
    std::int64_t result = 0;
    if (!value || __builtin_add_overflow(*value, by, &result)) return 0;
    char digits[std::numeric_limits<std::int64_t>::digits10 + kSignAndSpareDigit];
    const std::to_chars_result written =
        std::to_chars(std::begin(digits), std::end(digits), result);
    COVEngine::SaveVariable(name, std::string_view(digits, written.ptr));
    return 1;
}

int Increment(CommandContext& ctx) {
    return Step(ctx, 1);
}
int Decrement(CommandContext& ctx) {
    return Step(ctx, -1);
}

int Swap(CommandContext& ctx) {
    const std::string first = ValueOf(ctx.Param(1));
    const std::string second = ValueOf(ctx.Param(2));
    COVEngine::SaveVariable(ctx.Param(1), second);
    COVEngine::SaveVariable(ctx.Param(2), first);
    return 1;
}

int ClearVariables(CommandContext&) {
    COVEngine::ClearVariables();
    return 1;
}

// The pointer parameter arrives as the pointer variable's value: the name
// of the variable it points to.
int GetVarIndirect(CommandContext& ctx) {
    const std::string& target = ctx.Param(1);
    if (!IsVariableName(target)) return ctx.Fail(kMacroErrorIllegalIndirectVariable);
    COVEngine::SaveVariable(ctx.Param(2), ValueOf(target));
    return 1;
}

int PutVarIndirect(CommandContext& ctx) {
    const std::string& target = ctx.Param(1);
    if (!IsVariableName(target)) return ctx.Fail(kMacroErrorIllegalIndirectVariable);
    COVEngine::SaveVariable(target, ctx.Param(2));
    return 1;
}

// One pass from left to right: a value put in is not searched again, so a
// variable that names itself cannot loop.
int ReplaceVariables(CommandContext& ctx) {
    const std::string& name = ctx.Param(1);
    const std::string text = ValueOf(name);
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find("{%", at);
        const size_t close =
            open == std::string::npos ? std::string::npos : text.find('}', open + 2);
        if (close == std::string::npos) break;
        if (const size_t inner = text.find("{%", open + 2);
            inner < close) {  // "{%A{%B}": "{%A" is text
            result.append(text, at, inner - at);
            at = inner;
            continue;
        }
        const std::string placeholder = text.substr(open + 1, close - open - 1);
        result.append(text, at, open - at);
        if (IsVariableName(placeholder)) {
            result += ValueOf(placeholder);
        } else {
            result.append(text, open, close - open + 1);
        }
        at = close + 1;
    }
    result.append(text, at);
    COVEngine::SaveVariable(name, result);
    return 1;
}

}  // namespace

void RegisterVariablesCommands(DispatchTable& table) {
    table.Register(kCmdPutVar, PutVar);
    table.Register(kCmdPutVarFromFile, PutVarFromFile);
    table.Register(kCmdIncrement, Increment);
    table.Register(kCmdDecrement, Decrement);
    table.Register(kCmdSwap, Swap);
    table.Register(kCmdClearVariables, ClearVariables);
    table.Register(kCmdGetVarIndirect, GetVarIndirect);
    table.Register(kCmdPutVarIndirect, PutVarIndirect);
    table.Register(kCmdReplaceVariables, ReplaceVariables);
}
