// Line classes and the parse of a command line into name and parameters.
#include "engine/macro_line.h"

#include <climits>

#include "common/text_case.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "state/variable_lookup.h"

namespace {

// These are the characters TrimWhite strips: space, tab, carriage return and newline, but not
// vertical tab or form feed.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimWhite(std::string_view text) {
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    return text;
}

// Skips spaces only; a leading tab stays, so "\t// x" does not count as a comment for IsComment.
std::string_view AfterLeadingSpaces(std::string_view line) {
    const size_t start = line.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// GetParameterAsString returns this by reference for an out-of-range number, so it needs static
// storage to outlive every caller's use.
const std::string kEmpty;

// The parameter text: from the first "(" of the trimmed line, without the
// "(" itself, the last ")" and what follows it, trimmed again.
std::string_view ParameterText(std::string_view trimmed) {
    const size_t open = trimmed.find('(');
    if (open == std::string_view::npos) return {};
    std::string_view text = trimmed.substr(open + 1);
    // rfind takes the last ")", so "A(B(1), 2)" yields "B(1), 2"; with no ")" everything after the
    // "(" is kept.
    const size_t close = text.rfind(')');
    if (close != std::string_view::npos) text = text.substr(0, close);
    return TrimWhite(text);
}

// A quoted token from text[i] (a double quote): ends at a quote followed by
// "," or ")" or standing last. Returns the value between the first and the
// last quote collected; moves i past the closing quote and one more char.
void ReadQuotedToken(std::string_view text, size_t& i, std::string& out) {
    const size_t begin = i;
    const size_t last = text.size() - 1;
    size_t end = last;
    for (size_t j = i + 1; j <= last; ++j) {
        if (text[j] != '"') continue;
        // j == last is tested first, so text[j + 1] is never read past the end.
        if (j == last || text[j + 1] == ',' || text[j + 1] == ')') {
            end = j;
            break;
        }
    }
    // Strip with type 2 drops everything up to and including the first quote and from the last
    // quote on: for "\"a,b\", x" the end is 4 and the token is a,b.
    out = CMacroCommand::Strip(text.substr(begin, end - begin + 1), '"', 2);
    // The extra step skips the comma only when it follows directly; for "\"a\", x" i lands on the
    // blank, so the next token begins with that blank.
    i = end + 2;
}

// An unquoted token: runs to a comma outside parentheses, which is skipped.
void ReadPlainToken(std::string_view text, size_t& i, std::string& out) {
    const size_t begin = i;
    // depth is signed: a stray ")" drives it below zero, after which commas no longer split, so
    // "a),b" stays one token.
    long depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            break;
        }
        ++i;
    }
    out.assign(text.substr(begin, i - begin));
    // i passes the end when no comma was found, which ends the caller's loop. A trailing comma
    // ends it too, so "a," yields one token, while "a,,b" yields three with an empty middle one.
    ++i;  // past the comma (or past the end)
}

bool TranslationAllowed(bool translate, const OV_COMMAND* command, int n) {
    if (!translate) return false;
    // With no known command, or for numbers beyond the four catalogued parameters, any token may
    // be translated.
    if (command == nullptr || n < 1 || n > 4) return true;
    // A parameter flagged to receive a result keeps its name as written: it is neither uppercased
    // nor marked as a variable.
    return (command->Param(n) & kParamResultVariable) == 0;
}

bool LooksLikeVariable(std::string_view token) {
    return token.size() >= 2 && token[0] == '%';
}

void UpperInPlace(std::string& text) {
    for (char& c : text) c = ToUpperAscii(c);
}

}  // namespace

// Only spaces count, so an empty line is blank but a line of tabs is not.
int IsBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos ? 1 : 0;
}

int IsComment(std::string_view line) {
    const std::string_view rest = AfterLeadingSpaces(line);
    return (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') ? 1 : 0;
}

int IsLabel(std::string_view line) {
    const std::string_view rest = AfterLeadingSpaces(line);
    return (!rest.empty() && rest[0] == ':') ? 1 : 0;
}

void ParseMacroLine(std::string_view line, bool translate, ParsedLine& out) {
    // out may be reused across calls, so every field is reset before the line is classified.
    out.line.assign(line);
    out.name.clear();
    out.isNot = 0;
    out.commandIndex = -1;
    out.command = nullptr;
    out.tokens.clear();
    // Blank is tested before comment and label; anything else, including a tab-only line, is a
    // command line.
    out.lineClass = IsBlank(line)     ? ParsedLine::kBlank
                    : IsComment(line) ? ParsedLine::kComment
                    : IsLabel(line)   ? ParsedLine::kLabel
                                      : ParsedLine::kCommand;
    // Only an empty line stops here; a nonempty blank, comment or label line is still split into a
    // name and tokens.
    if (line.empty()) return;
    // Only the stored copy gains "()". The parse below reads the original view, where a missing
    // "(" makes the whole trimmed line the name and leaves no parameters.
    if (line.find('(') == std::string_view::npos) out.line += "()";

    const std::string_view trimmed = TrimWhite(line);
    // The name is all of the trimmed line before its first "(", including any blanks just before
    // the "(".
    std::string_view name = trimmed.substr(0, trimmed.find('('));
    if (!name.empty() && name.front() == '!') {
        out.isNot = 1;
        name.remove_prefix(1);
    }
    out.name.assign(name);
    out.commandIndex = FindCommandIndex(out.name);
    // For an unknown name, commandIndex stays -1 and command stays null.
    if (out.commandIndex >= 0)
        out.command = GetCommandByIndex(static_cast<unsigned>(out.commandIndex));

    const std::string_view text = ParameterText(trimmed);
    size_t i = 0;
    while (i < text.size()) {
        // The token is appended before it is read, and the loop runs only while text remains, so
        // empty parameter text gives zero tokens.
        ParsedLine::Token& token = out.tokens.emplace_back();
        // Only a quote in a token's first position makes it quoted, and quoted tokens are never
        // variable candidates.
        if (text[i] == '"') {
            ReadQuotedToken(text, i, token.text);
            token.quoted = true;
            continue;
        }
        ReadPlainToken(text, i, token.text);
        // n is the token's 1-based parameter number, the numbering that TranslationAllowed and the
        // catalogue use.
        const int n = static_cast<int>(out.tokens.size());
        if (TranslationAllowed(translate, out.command, n) && LooksLikeVariable(token.text)) {
            // Variable names are stored uppercased; their values are looked up later, not here.
            UpperInPlace(token.text);
            token.isVariable = true;
        }
    }
}

// A missing variable is created empty, and the token then reads as the name itself.
void ResolveVariableToken(const std::string& upperName, std::string& out) {
    if (const std::string* value = COVEngine::FindVariable(upperName)) {
        out.assign(*value);
        return;
    }
    COVEngine::CreateEmptyVariable(upperName);
    out.assign(upperName);
}

CMacroCommand::CMacroCommand(std::string_view line, bool translate) {
    ParseMacroLine(line, translate, m_owned);
    Assign(m_owned, translate);
}

// m_pParsed and the literal entries of m_aParameters point into parsed, so parsed must outlive
// this command or be reassigned first.
void CMacroCommand::Assign(const ParsedLine& parsed, bool translate, unsigned* createdMask) {
    m_pParsed = &parsed;
    m_bTranslate = translate;
    m_bOkToTest = parsed.command ? parsed.command->IsTestable() : 0;
    const size_t count = parsed.tokens.size();
    m_aParameters.resize(count);
    // m_aValues only grows. Growing it can move its strings, but every pointer into it is set
    // again in the loop below.
    if (m_aValues.size() < count) m_aValues.resize(count);
    if (createdMask) *createdMask = 0;
    for (size_t i = 0; i < count; ++i) {
        const ParsedLine::Token& token = parsed.tokens[i];
        if (!token.isVariable) {
            m_aParameters[i] = &token.text;
            continue;
        }
        std::string& value = m_aValues[i];
        if (const std::string* found = FindVariableKept(token)) {
            value.assign(*found);
        } else if (!createdMask) {
            COVEngine::CreateEmptyVariable(token.text);
            value.assign(token.text);
        } else {
            COVEngine::CreateEmptyVariable(token.text);
            value.clear();
            // Only the first 32 parameters can be flagged; a variable created at a later position
            // is created but not recorded.
            if (i < 32) *createdMask |= 1u << i;
        }
        m_aParameters[i] = &value;
    }
}

const std::string& CMacroCommand::GetParameterAsString(int n) const {
    // Parameters are numbered from 1; 0, negative numbers and numbers past the last give the empty
    // string.
    if (n < 1 || static_cast<size_t>(n) > m_aParameters.size()) return kEmpty;
    return *m_aParameters[static_cast<size_t>(n - 1)];
}

int CMacroCommand::GetParameterAsInt(int n) const {
    const std::string& text = GetParameterAsString(n);
    // An empty parameter gives -1, which tells it apart from "0"; text with no leading digits,
    // such as "abc", gives 0.
    return text.empty() ? -1 : AtoiLike(text);
}

std::uint32_t CMacroCommand::GetHelpStringId() const {
    // Non-command lines get fixed ids; a command line takes its catalogue record's id, or a fixed
    // one when the name is unknown.
    switch (m_pParsed->lineClass) {
        case ParsedLine::kBlank:
            return 141;
        case ParsedLine::kComment:
            return kMacroErrorNotAllowedHere;
        case ParsedLine::kLabel:
            return 140;
        case ParsedLine::kCommand:
            break;
    }
    return GetCommand() ? GetCommand()->helpStringId : 339;
}

std::uint32_t CMacroCommand::GetHelpFileIndex() const {
    switch (m_pParsed->lineClass) {
        case ParsedLine::kBlank:
            return 0;
        case ParsedLine::kComment:
            return kMacroErrorIllegalIndirectVariable;
        case ParsedLine::kLabel:
            return 236;
        case ParsedLine::kCommand:
            break;
    }
    return GetCommand() ? GetCommand()->helpFileIndex : 0;
}

int CMacroCommand::FindNextChar(std::string_view text, int start, char ch) {
    // A negative start is clamped to 0, and a miss gives -1.
    if (start < 0) start = 0;
    const size_t at = text.find(ch, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

char CMacroCommand::GetNextNonWhiteChar(std::string_view text, int start) {
    for (size_t i = static_cast<size_t>(start < 0 ? 0 : start); i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t') return text[i];
    // '#' marks that only blanks remain; FindEndingQuote compares the result only against "," and
    // ")".
    return '#';
}

int CMacroCommand::FindEndingQuote(std::string_view text, int start) {
    // Unlike ReadQuotedToken, this allows blanks between the closing quote and its "," or ")".
    int lastQuote = -1;
    for (size_t i = static_cast<size_t>(start < 0 ? 0 : start); i < text.size(); ++i) {
        if (text[i] != '"') continue;
        lastQuote = static_cast<int>(i);
        const char next = GetNextNonWhiteChar(text, static_cast<int>(i + 1));
        if (next == ',' || next == ')') return lastQuote;
    }
    // When no quote qualifies, the last quote seen is returned, or -1 if there was none: for
    // "\"a\"" from 0 the result is 2.
    return lastQuote;
}

std::string CMacroCommand::Strip(std::string_view text, char ch, int type) {
    // Type 0 drops through the first ch, type 1 drops from the last ch on, and type 2 does both;
    // any other type returns the text unchanged. With a single ch, type 2 keeps what follows it:
    // "x\"y" gives "y".
    if (type == 0 || type == 2) {
        const size_t first = text.find(ch);
        if (first != std::string_view::npos) text = text.substr(first + 1);
    }
    if (type == 1 || type == 2) {
        const size_t last = text.rfind(ch);
        if (last != std::string_view::npos) text = text.substr(0, last);
    }
    return std::string(text);
}

int CMacroCommand::OkToTranslateVariableParameter(int n) const {
    return TranslationAllowed(m_bTranslate, GetCommand(), n) ? 1 : 0;
}

void CMacroCommand::TranslateVariableParameters(std::string& token, int n) const {
    // Translates only where ParseMacroLine would mark a variable, then resolves it, creating the
    // variable if it is missing.
    if (!OkToTranslateVariableParameter(n) || !LooksLikeVariable(token)) return;
    UpperInPlace(token);
    std::string value;
    ResolveVariableToken(token, value);
    token = std::move(value);
}

int AtoiLike(std::string_view text) {
    // Parsed at 64 bits and then narrowed to the low 32 bits, so "4294967297" gives 1.
    const long long value = Atoi64Like(text);
    return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(value)));
}

long long Atoi64Like(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated downwards, where the range is the larger; the bound is a
    // constant so that no digit costs a division.
    constexpr long long kCutoff = LLONG_MIN / 10;                  // -922337203685477580
    constexpr int kLastDigit = -static_cast<int>(LLONG_MIN % 10);  // 8
    long long value = 0;
    // Stops at the first non-digit; a text with no digits gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // "9223372036854775808" reaches the cutoff with a last digit of 8 and still fits, as
        // LLONG_MIN. A larger last digit, or any digit after that, saturates to LLONG_MIN and
        // stops the loop.
        if (value < kCutoff || (value == kCutoff && digit > kLastDigit)) {
            value = LLONG_MIN;
            break;
        }
        // For "123", value runs 0, -1, -12, -123.
        value = value * 10 - digit;
    }
    if (negative) return value;
    // LLONG_MIN cannot be negated, so the positive case becomes LLONG_MAX; "123" returns 123.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}
