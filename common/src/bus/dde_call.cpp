/*
 * Parses the text a macro writes for a D-Bus method call, "Interface.Method(arguments)", and turns
 * its literals into BusArgument values of basic D-Bus types. ParseMethodCall splits off the names
 * and hands the argument list to ParseArguments, which reads each literal as quoted text, an empty
 * list, or a word that is a number or true/false. ToBusArgument then converts one literal to a
 * type, usually one piece of a signature cut up by SplitSignature, and checks integer ranges.
 * TextToBusArgument does the same for a single value given as text.
 */
#include "common/dde_call.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace ddebus {

namespace {

// Calls with more than this many arguments are refused.
constexpr std::size_t kMaxArguments = 64;
// D-Bus allows 32 levels of arrays and 32 of structs.
constexpr int kMaxSignatureDepth = 64;
// The basic types a macro can write (no file descriptors).
constexpr const char* kWritableTypes = "sogbdynqiuxt";

bool IsIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars accepts no leading '+', so it is skipped first. The whole text must be used and the
// result must be finite: "1.5x", "inf" and "1e400" all fail.
bool ParseDouble(const std::string& text, double& number) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto parsed = std::from_chars(first, last, number);
    return parsed.ec == std::errc() && parsed.ptr == last && std::isfinite(number);
}

// "a.b.c": dot-separated identifiers, none empty.
bool IsDottedName(std::string_view name) {
    bool atStart = true;
    for (const char c : name) {
        if (c == '.') {
            if (atStart) return false;
            atStart = true;
        } else if (atStart ? IsIdentifierStart(c) : IsIdentifierChar(c)) {
            atStart = false;
        } else {
            return false;
        }
    }
    return !atStart;
}

// Only n, t and r have meanings; any other escaped character stands for itself, so a backslash
// before a quote or before another backslash gives that character.
char Unescape(char c) {
    switch (c) {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        default:
            return c;
    }
}

// A quoted text from text[i] (its quote); moves i past the closing quote.
bool ReadQuoted(std::string_view text, std::size_t& i, Literal& literal, std::string& error) {
    // The closing quote must match the opening one, so 'say "hi"' keeps its double quotes. A
    // backslash as the last character is kept as it is, and the text then has no closing quote.
    const char quote = text[i];
    literal.kind = Literal::kText;
    literal.text.clear();
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == quote) {
            ++i;
            return true;
        }
        if (c == '\\' && i + 1 < text.size()) c = Unescape(text[++i]);
        literal.text += c;
    }
    error = "a text argument has no closing quote";
    return false;
}

bool IsNumberChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
}

// A number or true/false from text[i]; moves i past it.
bool ReadWord(std::string_view text, std::size_t& i, Literal& literal, std::string& error) {
    // Takes the run of letters, digits, '.', '+' and '-'. true and false in any case become
    // lowercase booleans; any other word must parse as a finite number, and it counts as a whole
    // number unless it holds '.', 'e' or 'E': "-7" is kInteger, while "2.5" and "1e3" are kNumber.
    // An empty run means an argument is missing.
    const std::size_t begin = i;
    while (i < text.size() && IsNumberChar(text[i])) ++i;
    const std::string word(text.substr(begin, i - begin));
    std::string lower;
    for (const char c : word)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    literal.text = word;
    if (lower == "true" || lower == "false") {
        literal.kind = Literal::kBoolean;
        literal.text = lower;
        return true;
    }
    double number = 0;
    if (!ParseDouble(word, number)) {
        error = word.empty() ? "an argument is missing"
                             : "\"" + word + "\" is no number, true or false (text goes in quotes)";
        return false;
    }
    literal.kind =
        word.find_first_of(".eE") == std::string::npos ? Literal::kInteger : Literal::kNumber;
    return true;
}

// "[]" or "{}", blanks allowed inside; moves i past it.
bool ReadEmptyList(std::string_view text, std::size_t& i, Literal& literal, std::string& error) {
    // Only an empty list can be written, and its closing bracket must match the opening one, so
    // "[}" fails.
    const char close = text[i] == '[' ? ']' : '}';
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size() || text[i] != close) {
        error = "lists can only be written empty: [] or {}";
        return false;
    }
    ++i;
    literal.kind = Literal::kEmptyList;
    literal.text = close == ']' ? "[]" : "{}";
    return true;
}

bool ReadLiteral(std::string_view text, std::size_t& i, Literal& literal, std::string& error) {
    if (text[i] == '"' || text[i] == '\'') return ReadQuoted(text, i, literal, error);
    if (text[i] == '[' || text[i] == '{') return ReadEmptyList(text, i, literal, error);
    return ReadWord(text, i, literal, error);
}

void SkipBlanks(std::string_view text, std::size_t& i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
}

// Blank text gives no arguments. A comma followed by nothing reaches ReadWord with no characters,
// so "1," fails as a missing argument. The count is checked before each argument, so 64 arguments
// pass and a 65th fails.
bool ParseArguments(std::string_view text, std::vector<Literal>& arguments, std::string& error) {
    std::size_t i = 0;
    SkipBlanks(text, i);
    if (i == text.size()) return true;
    while (true) {
        if (arguments.size() == kMaxArguments) {
            error = "more than " + std::to_string(kMaxArguments) + " arguments";
            return false;
        }
        SkipBlanks(text, i);
        if (i == text.size()) return ReadWord(text, i, arguments.emplace_back(), error);
        if (!ReadLiteral(text, i, arguments.emplace_back(), error)) return false;
        SkipBlanks(text, i);
        if (i == text.size()) return true;
        if (text[i] != ',') {
            error = "a comma is missing after argument " + std::to_string(arguments.size());
            return false;
        }
        ++i;
    }
}

// As in ParseDouble, a leading '+' is skipped and the whole text must be read; a value outside
// Integer's range fails.
template <typename Integer>
bool ParseInteger(const std::string& text, Integer& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto parsed = std::from_chars(first, last, value);
    return parsed.ec == std::errc() && parsed.ptr == last;
}

// An integer literal into an integer of `type` (y n q i u x t) within range.
bool ToInteger(const Literal& literal, char type, BusArgument& argument) {
    if (literal.kind != Literal::kInteger) return false;
    if (type == 't') {
        std::uint64_t value = 0;
        if (!ParseInteger(literal.text, value)) return false;
        argument.value = value;
        return true;
    }
    std::int64_t value = 0;
    if (!ParseInteger(literal.text, value)) return false;
    struct Range {
        char type;
        std::int64_t low, high;
    };
    static constexpr Range kRanges[] = {
        {'y', 0, std::numeric_limits<std::uint8_t>::max()},
        {'n', std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()},
        {'q', 0, std::numeric_limits<std::uint16_t>::max()},
        {'i', std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
        {'u', 0, std::numeric_limits<std::uint32_t>::max()},
        {'x', std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}};
    for (const Range& range : kRanges)
        if (range.type == type) {
            if (value < range.low || value > range.high) return false;
            argument.value = value;
            return true;
        }
    return false;
}

bool IsTextType(char type) {
    return type == 's' || type == 'o' || type == 'g';
}

std::string KindName(const Literal& literal) {
    static const char* const kNames[] = {"text", "whole number", "number", "true/false",
                                         "empty list"};
    return kNames[literal.kind];
}

std::string TypeName(char type) {
    switch (type) {
        case 's':
        case 'o':
        case 'g':
            return "text";
        case 'd':
            return "a number";
        case 'b':
            return "true or false";
        default:
            return std::string("a whole number of type '") + type + "' in its range";
    }
}

}  // namespace

// Exactly one literal, with blanks around it allowed. Blank text reports a missing argument, and
// anything after the value fails.
bool ParseLiteral(std::string_view text, Literal& literal, std::string& error) {
    const std::string_view trimmed = Trim(text);
    std::size_t i = 0;
    if (trimmed.empty()) return ReadWord(trimmed, i, literal, error);
    if (!ReadLiteral(trimmed, i, literal, error)) return false;
    if (i == trimmed.size()) return true;
    error = "unexpected text after the value";
    return false;
}

// "org.a.Player.Play(1, 'x')" gives interface "org.a.Player", method "Play" and two arguments;
// without a dot the interface stays empty. The argument text lies between the first '(' and the
// final ')'.
bool ParseMethodCall(std::string_view text, MethodCall& call, std::string& error) {
    call = MethodCall();
    const std::string_view trimmed = Trim(text);
    const std::size_t open = trimmed.find('(');
    if (open == std::string_view::npos || trimmed.back() != ')') {
        error = "a method call is written Interface.Method(arguments)";
        return false;
    }
    const std::string_view name = Trim(trimmed.substr(0, open));
    const std::size_t dot = name.rfind('.');
    call.method = std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
    if (dot != std::string_view::npos) call.interface = std::string(name.substr(0, dot));
    // The method must be one identifier, and the interface, when given, a dotted name.
    if (!IsDottedName(call.method) || call.method.find('.') != std::string::npos ||
        (dot != std::string_view::npos && !IsDottedName(call.interface))) {
        error = "\"" + std::string(name) + "\" is no interface and method name";
        return false;
    }
    return ParseArguments(trimmed.substr(open + 1, trimmed.size() - open - 2), call.arguments,
                          error);
}

// A whole number becomes 'i' when it fits int32_t, else 'x', so 3000000000 gives 'x'. An empty
// list gets 0, meaning no type, because its element type cannot be seen.
char InferredType(const Literal& literal) {
    switch (literal.kind) {
        case Literal::kText:
            return 's';
        case Literal::kBoolean:
            return 'b';
        case Literal::kNumber:
            return 'd';
        case Literal::kEmptyList:
            return 0;
        case Literal::kInteger: {
            std::int32_t small = 0;
            return ParseInteger(literal.text, small) ? 'i' : 'x';
        }
    }
    return 's';
}

bool ToBusArgument(const Literal& literal, std::string_view type, BusArgument& argument,
                   std::string& error) {
    // An empty list fits any array type and becomes an empty array of the element type, with "as"
    // giving 's'; no other list can be written.
    if (type.size() > 1 && type[0] == 'a' && literal.kind == Literal::kEmptyList) {
        argument.type = 'a';
        argument.elementType = std::string(type.substr(1));
        argument.boxed = false;
        return true;
    }
    // For "v" the literal's own type is used and the value is boxed. Any other type longer than
    // one character gives 0 and fails, as does 'h'.
    const char wanted = type == "v" ? InferredType(literal) : (type.size() == 1 ? type[0] : 0);
    if (wanted == 0 || std::string_view(kWritableTypes).find(wanted) == std::string_view::npos) {
        error = literal.kind == Literal::kEmptyList
                    ? "an empty list where \"" + std::string(type) + "\" is wanted"
                    : "arguments of type \"" + std::string(type) +
                          "\" cannot be written in a macro (lists only empty: [])";
        return false;
    }
    argument.type = wanted;
    argument.boxed = type == "v";
    bool fits = false;
    if (IsTextType(wanted)) {
        fits = literal.kind == Literal::kText;
        argument.value = literal.text;
    } else if (wanted == 'b') {
        fits = literal.kind == Literal::kBoolean;
        argument.value = literal.text == "true";
    } else if (wanted == 'd') {
        // A whole number is accepted where 'd' is wanted: "5" becomes 5.0.
        fits = literal.kind == Literal::kNumber || literal.kind == Literal::kInteger;
        double number = 0;
        fits = fits && ParseDouble(literal.text, number);
        argument.value = number;
    } else {
        fits = ToInteger(literal, wanted, argument);
    }
    if (!fits)
        error = "\"" + literal.text + "\" (" + KindName(literal) + ") where " + TypeName(wanted) +
                " is wanted";
    return fits;
}

bool TextToBusArgument(const std::string& text, std::string_view type, BusArgument& argument,
                       std::string& error) {
    // Text types take the value whole, quotes and blanks included, without parsing it. For a
    // variant, text that is no literal is sent as a string: hello gives 's' "hello".
    if (type.size() == 1 && IsTextType(type[0])) {
        argument.type = type[0];
        argument.value = text;
        return true;
    }
    Literal literal;
    if (!ParseLiteral(text, literal, error)) {
        if (type != "v") return false;
        literal = Literal{Literal::kText, text};
    }
    return ToBusArgument(literal, type, argument, error);
}

namespace {

// One complete type from signature[i]; moves i past it.
bool SkipCompleteType(std::string_view signature, std::size_t& i, int depth) {
    if (i >= signature.size() || depth > kMaxSignatureDepth) return false;
    const char c = signature[i++];
    if (std::string_view("ybnqiuxtdsoghv").find(c) != std::string_view::npos) return true;
    if (c == 'a') {
        if (i < signature.size() && signature[i] == '{') {
            ++i;
            if (!SkipCompleteType(signature, i, depth + 1) ||
                !SkipCompleteType(signature, i, depth + 1))
                return false;
            return i < signature.size() && signature[i++] == '}';
        }
        return SkipCompleteType(signature, i, depth + 1);
    }
    if (c != '(') return false;
    if (i < signature.size() && signature[i] == ')') return false;
    while (i < signature.size() && signature[i] != ')')
        if (!SkipCompleteType(signature, i, depth + 1)) return false;
    // True only when the ')' is there; i then moves past it.
    return i++ < signature.size();
}

}  // namespace

// "sa{sv}(ii)" gives "s", "a{sv}" and "(ii)", and an empty signature gives no types. On failure,
// types keeps the types split so far.
bool SplitSignature(std::string_view signature, std::vector<std::string>& types) {
    types.clear();
    std::size_t i = 0;
    while (i < signature.size()) {
        const std::size_t begin = i;
        if (!SkipCompleteType(signature, i, 0)) return false;
        types.emplace_back(signature.substr(begin, i - begin));
    }
    return true;
}

}  // namespace ddebus
