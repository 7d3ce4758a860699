/*
 * Converts between text and numbers for the arithmetic and conversion commands. The whole-number
 * and based readers check each digit against the 64-bit range instead of clipping the value.
 * ReadDecimalNumber measures the longest decimal prefix itself before handing it to strtod, so
 * strtod's infinity, NaN and hexadecimal forms never reach it. Output passes through the engine's
 * decimal mask, which IsSafeDecimalMask vets so that snprintf sees exactly one double conversion.
 * WithoutNegativeZero then drops the sign from a result that shows only zeros.
 */
#include "commands/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/ov_engine.h"

namespace {

bool IsBlank(char c) {
    // Blanks are the space and the characters tab through carriage return, which is the C locale's
    // isspace set.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view SkipLeadingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    text = SkipLeadingBlanks(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the decimal number at the start of `text` (sign, digits,
// fraction, exponent), 0 when there is none.
size_t DecimalNumberLength(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // digits counts both integer and fraction digits. So "-" or "." alone give 0, while ".5" and
    // "5." are numbers.
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    // An exponent counts only with at least one digit: in "3e+" the length stays 1 and "e+" is
    // left out.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// One floating-point conversion: %[flags][width][.precision][l|L]<f F e E g G a A>,
// with "%%" allowed anywhere.
bool IsSafeDecimalMask(std::string_view mask) {
    int conversions = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '%') continue;
        // After the '%', i points at the next character; a second '%' makes "%%" literal text with
        // no conversion.
        if (++i < mask.size() && mask[i] == '%') continue;
        while (i < mask.size() && (mask[i] == '-' || mask[i] == '+' || mask[i] == ' ' ||
                                   mask[i] == '#' || mask[i] == '0'))
            ++i;
        // Width and precision of at most three digits: no field of a million blanks.
        size_t width = 0, precision = 0;
        while (i < mask.size() && IsDigit(mask[i])) ++i, ++width;
        if (i < mask.size() && mask[i] == '.') {
            ++i;
            while (i < mask.size() && IsDigit(mask[i])) ++i, ++precision;
        }
        if (width > 3 || precision > 3) return false;
        if (i < mask.size() && mask[i] == 'l') ++i;
        // The conversion must end in a floating-point letter. "%08.3f kg" passes, while "%d", "%s"
        // or a mask ending in a bare '%' fail.
        if (i >= mask.size() ||
            std::string_view("fFeEgGaA").find(mask[i]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    // Zero conversions fail, and so do two: "%f %f" would make snprintf read a second double that
    // is never passed.
    return conversions == 1;
}

}  // namespace

std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
    text = SkipLeadingBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulate downwards: the negative range is the larger one. The bound
    // is a constant, so no digit costs a division.
    constexpr std::int64_t kCutoff = INT64_MIN / 10;               // -922337203685477580
    constexpr int kLastDigit = -static_cast<int>(INT64_MIN % 10);  // 8
    // Up to 18 digits always fit: only the digits after them need the check.
    constexpr size_t kDigitsThatAlwaysFit = std::numeric_limits<std::int64_t>::digits10;
    std::int64_t value = 0;
    size_t i = 0;
    for (const size_t unchecked = std::min(text.size(), kDigitsThatAlwaysFit);
         i < unchecked && IsDigit(text[i]); ++i)
        value = value * 10 - (text[i] - '0');
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Once value equals kCutoff (the digits 922337203685477580 read), a last digit of 8 still
        // fits and gives INT64_MIN, while 9 returns nullopt.
        if (value < kCutoff || (value == kCutoff && digit > kLastDigit)) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // "9223372036854775808" reads as INT64_MIN, which is valid with a minus but has no positive
    // counterpart.
    if (value == INT64_MIN) return std::nullopt;
    return -value;
}

std::optional<double> ReadDecimalNumber(std::string_view text) {
    text = SkipLeadingBlanks(text);
    const size_t length = DecimalNumberLength(text);
    if (length == 0) return 0.0;
    // Copying just the measured prefix gives strtod a terminated string that ends where the vetted
    // number ends.
    const std::string number(text.substr(0, length));
    const double value = std::strtod(number.c_str(), nullptr);
    // An overflow such as "1e999" becomes infinity in strtod and is reported as nullopt.
    if (!std::isfinite(value)) return std::nullopt;
    return value;  // an underflow reads as 0 or a tiny value, as atof gives
}

namespace {

std::string FormatWithMask(double value) {
    const std::string& engineMask = COVEngine::GetDecimalMask();
    // A mask that fails the check falls back to two decimals.
    const char* mask = IsSafeDecimalMask(engineMask) ? engineMask.c_str() : "%.2f";
    if (value == 0.0) value = 0.0;  // no "-0.00"
    char buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Output is first written into the 512-byte stack buffer. Longer text, such as "%.999f"
    // applied to a large value, is formatted again into a string of the reported length plus room
    // for the terminator.
    const int length = std::snprintf(buffer, sizeof buffer, mask, value);
    // A negative length means snprintf failed, and the result is empty text.
    if (length < 0) return {};
    if (static_cast<size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), mask, value);
#pragma GCC diagnostic pop
    // Drops the terminator that snprintf wrote into the last byte.
    text.resize(static_cast<size_t>(length));
    return text;
}

// "-0.00" for -0.001: a value that rounds to zero shows no sign.
std::string WithoutNegativeZero(std::string text) {
    // Any nonzero digit means the value shows as nonzero, so the sign stays.
    if (text.find_first_of("123456789") != std::string::npos) return text;
    const size_t minus = text.find('-');
    // The minus is removed only when a digit or point follows it, so "-0.00" becomes "0.00".
    if (minus != std::string::npos && minus + 1 < text.size() &&
        (IsDigit(text[minus + 1]) || text[minus + 1] == '.'))
        text.erase(minus, 1);
    return text;
}

}  // namespace

std::string FormatWithDecimalMask(double value) {
    return WithoutNegativeZero(FormatWithMask(value));
}

std::string DecimalMaskFor(long long decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 20) decimals = 20;
    // For example, 3 gives "%.3f" and -1 gives "%.0f". At most two precision digits keeps the
    // result within IsSafeDecimalMask's limit.
    return "%." + std::to_string(decimals) + "f";
}

std::optional<std::uint64_t> ReadUnsignedInBase(std::string_view text, unsigned base) {
    text = TrimBlanks(text);
    // Empty or all-blank text gives nullopt, unlike ReadWholeNumber, which reads it as 0.
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (IsDigit(c))
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<unsigned>(c - 'a') + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<unsigned>(c - 'A') + 10;
        else
            return std::nullopt;
        // Letters map to 10 through 35, so they fail in any base up to 10, as do '8' in base 8 and
        // 'G' in base 16.
        if (digit >= base) return std::nullopt;
        // The check runs before multiplying, so value * base + digit never exceeds UINT64_MAX. For
        // example, a seventeenth hexadecimal digit always fails here.
        if (value > (UINT64_MAX - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

std::string WriteUnsignedInBase(std::uint64_t value, unsigned base) {
    // base must be 2 to 16 so that every remainder indexes a digit in kDigits.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        // Digits come out least significant first, so each is inserted at the front: 255 in base
        // 16 gives "F", then "FF".
        text.insert(text.begin(), kDigits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}
