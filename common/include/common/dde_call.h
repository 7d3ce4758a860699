#pragma once
// The text side of a DDE conversation over D-Bus: a method call written as
// `Interface.Method(arg, ...)` in a macro, its literal arguments, and the
// conversion of literals and plain text into D-Bus basic values of the type
// a method or property asks for. Pure text work: no bus here.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ddebus {

// Text made from a reply, or sent as a value, is capped at this size.
inline constexpr std::size_t kMaxValueText = 64 * 1024;

// An argument as written: "text" (or 'text'), a whole number, a number
// with a fraction or exponent, true/false, or an empty list [] (or {}).
struct Literal {
    enum Kind { kText, kInteger, kNumber, kBoolean, kEmptyList };
    Kind kind = kText;
    std::string text;  // the text without quotes and escapes; numbers as written
};

struct MethodCall {
    std::string interface;  // empty when the call names none
    std::string method;
    std::vector<Literal> arguments;
};

// Parses `Interface.Method(arg, ...)` or `Method(arg, ...)`. On failure
// `error` says what is wrong and where.
bool ParseMethodCall(std::string_view text, MethodCall& call, std::string& error);

// Parses one literal that makes up all of `text` (blanks around allowed).
bool ParseLiteral(std::string_view text, Literal& literal, std::string& error);

// One D-Bus basic value: `type` is its signature character.
struct BusArgument {
    char type = 's';  // 'a': an empty array of `elementType`
    std::string elementType;
    std::variant<std::string, std::int64_t, std::uint64_t, double, bool> value;
    bool boxed = false;  // sent inside a variant ("v")
};

// The D-Bus type a literal has when nothing asks for one: s, i (x when it
// does not fit 32 bits), d or b; 0 for an empty list, which has none.
char InferredType(const Literal& literal);

// The literal as a value of D-Bus `type` (a basic type, an array type for
// an empty list, or "v": the inferred type, boxed); false with `error` when
// it does not fit.
bool ToBusArgument(const Literal& literal, std::string_view type, BusArgument& argument,
                   std::string& error);

// A property value written as plain text (DdePoke): text types take it as
// it is, the others read it as a literal.
bool TextToBusArgument(const std::string& text, std::string_view type, BusArgument& argument,
                       std::string& error);

// Splits a complete signature into its single complete types ("sa{sv}i" →
// "s", "a{sv}", "i"); false when it is malformed.
bool SplitSignature(std::string_view signature, std::vector<std::string>& types);

}  // namespace ddebus
