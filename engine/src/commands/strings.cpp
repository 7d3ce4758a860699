// String commands. Positions and lengths count characters from 1; a
// character is one UTF-8 sequence (a stray byte counts as one character),
// so cutting text never splits a character. Case changes fold ASCII only.
#include <vector>

#include "commands/dispatch.h"
#include "common/string_ex.h"
#include "common/text_case.h"
#include "engine/ov_engine.h"

namespace {

// Byte offsets of every character's start, followed by the text's size.
std::vector<size_t> CharacterStarts(std::string_view text) {
    std::vector<size_t> starts;
    starts.reserve(text.size() + 1);
    int continuations = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (continuation && !starts.empty() && continuations < 3) {
            ++continuations;
            continue;
        }
        continuations = 0;
        starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

// A view of text as characters.
class Characters {
  public:
    explicit Characters(const std::string& text) : m_text(text), m_starts(CharacterStarts(text)) {}
    long long Count() const { return static_cast<long long>(m_starts.size()) - 1; }
    // Characters [first, first + count) with 0-based first; both already in range.
    std::string Slice(long long first, long long count) const {
        const size_t begin = m_starts[static_cast<size_t>(first)];
        const size_t end = m_starts[static_cast<size_t>(first + count)];
        return m_text.substr(begin, end - begin);
    }
    // The 1-based position of the character holding byte `offset`.
    long long PositionOfByte(size_t offset) const {
        long long position = 0;
        while (static_cast<size_t>(position) + 1 < m_starts.size() &&
               m_starts[static_cast<size_t>(position)] <= offset)
            ++position;
        return position;
    }

  private:
    const std::string& m_text;
    std::vector<size_t> m_starts;
};

long long Clamp(long long value, long long low, long long high) {
    return value < low ? low : value > high ? high : value;
}

std::string ValueOf(const std::string& name) {
    std::string key = name;
    return COVEngine::GetVariable(key);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int AddString(CommandContext& ctx) {
    COVEngine::AppendToVariable(ctx.Param(1), ctx.Param(2));
    return 1;
}

int GetStringLength(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(2), std::to_string(Characters(ctx.Param(1)).Count()));
    return 1;
}

int GetCharacterAt(CommandContext& ctx) {
    const Characters text(ctx.Param(1));
    const std::optional<int> given = ctx.ParamInt(2);
    if (!given) return 0;
    const long long position = *given;
    if (position < 1 || position > text.Count()) return 0;
    COVEngine::SaveVariable(ctx.Param(3), text.Slice(position - 1, 1));
    return 1;
}

// A count below 0 takes nothing, one beyond the text takes all of it.
int Left(CommandContext& ctx) {
    const Characters text(ctx.Param(1));
    const std::optional<int> count = ctx.ParamInt(2);
    if (!count) return 0;
    COVEngine::SaveVariable(ctx.Param(3), text.Slice(0, Clamp(*count, 0, text.Count())));
    return 1;
}

int Right(CommandContext& ctx) {
    const Characters text(ctx.Param(1));
    const std::optional<int> given = ctx.ParamInt(2);
    if (!given) return 0;
    const long long count = Clamp(*given, 0, text.Count());
    COVEngine::SaveVariable(ctx.Param(3), text.Slice(text.Count() - count, count));
    return 1;
}

// A start below 1 counts from the first character; a count below 0 takes
// nothing; the slice ends at the end of the text.
int Mid(CommandContext& ctx) {
    const Characters text(ctx.Param(1));
    const std::optional<int> start = ctx.ParamInt(2);
    const std::optional<int> length = start ? ctx.ParamInt(3) : std::nullopt;
    if (!length) return 0;
    const long long first = Clamp(static_cast<long long>(*start) - 1, 0, text.Count());
    const long long count = Clamp(*length, 0, text.Count() - first);
    COVEngine::SaveVariable(ovvar::kText, text.Slice(first, count));
    return 1;
}

int LowerCase(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(2), LowerAscii(ctx.Param(1)));
    return 1;
}

int UpperCase(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(2), UpperAscii(ctx.Param(1)));
    return 1;
}

// Only a..z starting a word change; the rest of each word stays as written.
int ProperCase(CommandContext& ctx) {
    std::string text = ctx.Param(1);
    for (size_t i = 0; i < text.size(); ++i)
        if (i == 0 || IsBlank(text[i - 1])) text[i] = ToUpperAscii(text[i]);
    COVEngine::SaveVariable(ctx.Param(2), text);
    return 1;
}

// Position 0 is the last character; a position outside the text removes
// nothing, stores nothing and answers FALSE.
int RemoveCharacterAt(CommandContext& ctx) {
    const Characters text(ctx.Param(1));
    const std::optional<int> given = ctx.ParamInt(2);
    if (!given) return 0;
    long long position = *given;
    if (position == 0) position = text.Count();
    if (position < 1 || position > text.Count()) return 0;
    COVEngine::SaveVariable(
        ctx.Param(3), text.Slice(0, position - 1) + text.Slice(position, text.Count() - position));
    return 1;
}

int TextContains(CommandContext& ctx) {
    const std::string& text = ctx.Param(1);
    const size_t found = text.find(ctx.Param(2));
    if (ctx.ParamCount() >= 3 && !ctx.Param(3).empty()) {
        const long long position =
            found == std::string::npos ? 0 : Characters(text).PositionOfByte(found);
        COVEngine::SaveVariable(ctx.Param(3), std::to_string(position));
    }
    return found != std::string::npos ? 1 : 0;
}

int TrimOffSpaces(CommandContext& ctx) {
    std::string_view text = ctx.Param(1);
    const std::string& where = ctx.Param(2);
    const bool leading = !EqualsNoCase(where, "Trailing");
    const bool trailing = !EqualsNoCase(where, "Leading");
    while (leading && !text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (trailing && !text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    COVEngine::SaveVariable(ctx.Param(3), text);
    return 1;
}

// An empty delimiter cannot occur in the text: one field, the whole text.
int GetFieldCount(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(3),
                            CStringEx(ctx.Param(1)).GetFieldCount(std::string_view(ctx.Param(2))));
    return 1;
}

// Also into the optional fourth parameter. A negative field number takes the
// whole text.
int GetField(CommandContext& ctx) {
    const std::optional<int> index = ctx.ParamInt(3);
    if (!index) return 0;
    const std::string field =
        CStringEx(ctx.Param(1)).GetField(std::string_view(ctx.Param(2)), *index);
    COVEngine::SaveVariable(ovvar::kText, field);
    if (ctx.ParamCount() >= 4) COVEngine::SaveVariable(ctx.Param(4), field);
    return 1;
}

int ReplaceString(CommandContext& ctx) {
    const std::string& name = ctx.Param(1);
    CStringEx text(ValueOf(name));
    text.FindReplace(ctx.Param(2), ctx.Param(3));
    COVEngine::SaveVariable(name, text);
    return 1;
}

}  // namespace

void RegisterStringsCommands(DispatchTable& table) {
    table.Register(kCmdAddString, AddString);
    table.Register(kCmdGetStringLength, GetStringLength);
    table.Register(kCmdGetCharacterAt, GetCharacterAt);
    table.Register(kCmdLeft, Left);
    table.Register(kCmdRight, Right);
    table.Register(kCmdMid, Mid);
    table.Register(kCmdLowerCase, LowerCase);
    table.Register(kCmdUpperCase, UpperCase);
    table.Register(kCmdProperCase, ProperCase);
    table.Register(kCmdRemoveCharacterAt, RemoveCharacterAt);
    table.Register(kCmdTextContains, TextContains);
    table.Register(kCmdTrimOffSpaces, TrimOffSpaces);
    table.Register(kCmdGetFieldCount, GetFieldCount);
    table.Register(kCmdGetField, GetField);
    table.Register(kCmdReplaceString, ReplaceString);
}
