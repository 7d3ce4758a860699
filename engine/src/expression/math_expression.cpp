/*
 * Evaluates arithmetic by recursive descent. Expression handles + and -, Term handles *, / and %,
 * Unary handles signs, Power handles ^, and Primary reads parentheses, numbers, variables and
 * function calls. Each level returns an empty optional on error, and Fail keeps only the first
 * message with its 1-based position, so that message reaches the caller unchanged. Results are
 * checked for finiteness where each is computed, and Run rejects any text left after the
 * expression. Variable text comes from the caller's reader and functions from FindMathFunction.
 */
#include "engine/math_expression.h"

#include <cmath>
#include <cstdlib>

#include "math_functions.h"

namespace {

// Deeper nesting than any person writes; it keeps the recursion off the
// end of the stack for hostile input.
constexpr int kMaxDepth = 200;

// Names of both functions and variables use only ASCII letters, digits and underscore.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A number the way the macro language reads one: leading blanks, then the
// longest prefix that is a number; nothing numeric counts as 0.
double ReadNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod skips leading blanks, and end equals start when nothing numeric is read. So " 12abc"
    // gives 12 and "abc" gives 0.
    return end == start ? 0.0 : value;
}

class Parser {
  public:
    Parser(std::string_view text, const MathVariableReader& readVariable)
        : m_text(text), m_read(readVariable) {}

    MathResult Run() {
        std::optional<double> value = Expression(0);
        SkipBlanks();
        // Example: in "1 2" the parse stops after 1, so Run reports unexpected "2" at position 3.
        if (value && m_pos != m_text.size())
            value = Fail("unexpected \"" + std::string(1, m_text[m_pos]) + "\"");
        if (value && !std::isfinite(*value)) value = Fail("the result is not a finite number");
        if (!value) return {false, 0.0, m_error.empty() ? "not an expression" : m_error};
        return {true, *value == 0.0 ? 0.0 : *value, {}};  // no "-0"
    }

  private:
    using Value = std::optional<double>;

    Value Fail(std::string error) {
        // Only the first error is kept, so outer levels failing afterwards cannot replace the
        // message nearest the cause. Positions are 1-based: m_pos 2 reports position 3.
        if (m_error.empty())
            m_error = std::move(error) + " at position " + std::to_string(m_pos + 1);
        return std::nullopt;
    }

    void SkipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }

    bool Accept(char c) {
        // Blanks and tabs are skipped before the test, so operators may be spaced. m_pos moves
        // past c only on a match.
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Checks each intermediate result, so an overflow is named where it happens.
    Value Finite(Value value, const char* what) {
        if (value && !std::isfinite(*value))
            return Fail(std::string(what) + " gives no finite number");
        return value;
    }

    Value Expression(int depth) {
        // Depth grows with parentheses, function arguments and signs. Both Expression and Unary
        // check it, so long runs of signs such as "----1" are bounded too.
        if (depth > kMaxDepth) return Fail("the expression is nested too deeply");
        Value left = Term(depth);
        // This loop makes + and - left-associative: 8 - 3 - 2 is (8 - 3) - 2 = 3.
        while (left) {
            if (Accept('+')) {
                const Value right = Term(depth);
                left = right ? Finite(*left + *right, "the sum") : std::nullopt;
            } else if (Accept('-')) {
                const Value right = Term(depth);
                left = right ? Finite(*left - *right, "the difference") : std::nullopt;
            } else {
                break;
            }
        }
        return left;
    }

    Value Term(int depth) {
        Value left = Unary(depth);
        while (left) {
            if (Accept('*')) {
                const Value right = Unary(depth);
                left = right ? Finite(*left * *right, "the product") : std::nullopt;
            } else if (Accept('/')) {
                const Value right = Unary(depth);
                // Zero divisors are caught before dividing, so 1/0 reports division by zero rather
                // than a non-finite quotient, and 5 % 0 gives its own message.
                if (right && *right == 0.0) return Fail("division by zero");
                left = right ? Finite(*left / *right, "the quotient") : std::nullopt;
            } else if (Accept('%')) {
                const Value right = Unary(depth);
                if (right && *right == 0.0) return Fail("remainder of a division by zero");
                left = right ? Finite(std::fmod(*left, *right), "the remainder") : std::nullopt;
            } else {
                break;
            }
        }
        return left;
    }

    Value Unary(int depth) {
        if (depth > kMaxDepth) return Fail("the expression is nested too deeply");
        // Signs bind looser than ^ because Unary calls Power: -2^2 is -(2^2) = -4.
        if (Accept('-')) {
            const Value value = Unary(depth + 1);
            return value ? Value(-*value) : std::nullopt;
        }
        if (Accept('+')) return Unary(depth + 1);
        return Power(depth);
    }

    Value Power(int depth) {
        const Value base = Primary(depth);
        if (!base || !Accept('^')) return base;
        // The exponent is parsed by Unary, which makes ^ right-associative and allows signed
        // exponents: 2^3^2 is 2^9 = 512, and 2^-1 is 0.5.
        const Value exponent = Unary(depth + 1);
        return exponent ? Finite(std::pow(*base, *exponent), "the power") : std::nullopt;
    }

    Value Primary(int depth) {
        SkipBlanks();
        if (m_pos >= m_text.size()) return Fail("the expression ends too early");
        const char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            const Value value = Expression(depth + 1);
            if (value && !Accept(')')) return Fail("missing \")\"");
            return value;
        }
        // A % where an operand is expected starts a variable. After an operand, Term has already
        // taken the % as the remainder operator.
        if (c == '%') return Variable();
        // Only a digit or a dot leads here, so words such as inf and nan are read as function
        // names by Call.
        if ((c >= '0' && c <= '9') || c == '.') return Number();
        if (IsNameChar(c)) return Call(depth);
        return Fail("unexpected \"" + std::string(1, c) + "\"");
    }

    Value Number() {
        // rest is copied so that strtod reads from a null-terminated string.
        const std::string rest(m_text.substr(m_pos));
        char* end = nullptr;
        const double value = std::strtod(rest.c_str(), &end);
        const size_t length = static_cast<size_t>(end - rest.c_str());
        // strtod would also take "inf", "nan" and hex; numbers here are decimal.
        if (length == 0 || rest.find_first_of("xXnN") < length)
            return Fail("a number was expected");
        m_pos += length;
        return Finite(value, "the number");
    }

    Value Variable() {
        const size_t start = m_pos++;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos])) ++m_pos;
        // A % with no name character after it is an error. The name passed to the reader includes
        // the leading %.
        if (m_pos == start + 1) return Fail("a variable name was expected after \"%\"");
        const std::string_view name = m_text.substr(start, m_pos - start);
        // With an empty reader, every variable reads as undefined.
        const auto text = m_read ? m_read(name) : std::nullopt;
        if (!text) return Fail("the variable " + std::string(name) + " is not defined");
        // Variable text that is not numeric counts as 0 through ReadNumber, so "abc" reads as 0.
        return Finite(ReadNumber(*text), "the variable");
    }

    Value Call(int depth) {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos])) ++m_pos;
        const std::string_view name = m_text.substr(start, m_pos - start);
        const MathFunction* function = FindMathFunction(name);
        if (function == nullptr) return Fail("unknown function \"" + std::string(name) + "\"");
        if (!Accept('(')) return Fail("\"(\" expected after " + std::string(name));
        // Slots the function does not use stay 0, so a one-argument function receives 0 as its
        // second argument.
        double arguments[2] = {0.0, 0.0};
        for (int i = 0; i < function->arguments; ++i) {
            if (i > 0 && !Accept(','))
                return Fail(std::string(name) + " takes " + std::to_string(function->arguments) +
                            " arguments");
            // Each argument is a full expression parsed one level deeper. An argument that fails
            // returns at once, keeping its own message.
            const Value argument = Expression(depth + 1);
            if (!argument) return std::nullopt;
            arguments[i] = *argument;
        }
        // Extra arguments fail here: when one argument is expected, "(1,2" stops at the comma and
        // reports that ")" is missing.
        if (!Accept(')')) return Fail("\")\" expected after the arguments of " + std::string(name));
        const Value result = function->apply(arguments[0], arguments[1]);
        // An empty result from apply and a non-finite one share this single message.
        if (!result || !std::isfinite(*result))
            return Fail(std::string(name) + " is not defined there");
        return result;
    }

    std::string_view m_text;
    // Both the view and the reference must outlive the Parser, which holds because it lives only
    // inside EvaluateMathExpression.
    const MathVariableReader& m_read;
    size_t m_pos = 0;
    std::string m_error;
};

}  // namespace

MathResult EvaluateMathExpression(std::string_view expression,
                                  const MathVariableReader& readVariable) {
    return Parser(expression, readVariable).Run();
}

bool IsMathFunctionImplemented(std::string_view name) {
    // True when the name is in the same table that Call consults.
    return FindMathFunction(name) != nullptr;
}
