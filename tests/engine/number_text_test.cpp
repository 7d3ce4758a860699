// Whole numbers as the arithmetic and variable commands read them: the
// digits next to the 64-bit bounds, where a wrong limit shows first.
#include "commands/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// A number is read after leading whitespace. A sign must be followed directly by digits ("- 12"
// gives 0), and reading stops at the first non-digit ("1.9" gives 1, "0x1F" gives 0). Text with no
// digits gives 0, and only a value beyond the 64-bit range gives no number. Leading zeros do not
// count toward the limit. The negative side reaches one further: -9223372036854775808 is accepted
// while 9223372036854775808 is refused.
TEST(NumberText, ReadWholeNumberAtTheBoundsAndAroundTheDigits) {
    // The empty optional marks text that is out of range.
    const std::optional<std::int64_t> kNoNumber;
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {"-0", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"abc", 0},
        {"+x1", 0},
        {"--1", 0},
        {"12abc", 12},
        {"12 34", 12},
        {"1.9", 1},
        {"1e5", 1},
        {"0x1F", 0},
        {" \t\n\v\f\r-12", -12},
        {"- 12", 0},
        {"922337203685477580", 922337203685477580},
        {"922337203685477589", 922337203685477589},
        {"9223372036854775799", INT64_MAX - 8},
        {"9223372036854775806", INT64_MAX - 1},
        {"9223372036854775807", INT64_MAX},
        {"+9223372036854775807", INT64_MAX},
        {"9223372036854775807x", INT64_MAX},
        {"00000000000000000000009223372036854775807", INT64_MAX},
        {"9223372036854775808", kNoNumber},
        {"9223372036854775809", kNoNumber},
        {"9223372036854775810", kNoNumber},
        {"92233720368547758070", kNoNumber},
        {"9999999999999999999", kNoNumber},
        {"99999999999999999999", kNoNumber},
        {"-9223372036854775799", INT64_MIN + 9},
        {"-9223372036854775807", INT64_MIN + 1},
        {"-9223372036854775808", INT64_MIN},
        {"-00009223372036854775808", INT64_MIN},
        {"-9223372036854775809", kNoNumber},
        {"-9223372036854775810", kNoNumber},
        {"-92233720368547758080", kNoNumber},
        {"-9999999999999999999", kNoNumber},
        {"999999999999999999", 999999999999999999},
        {"-99999999999999999999", kNoNumber},
    };
    // The text is quoted in the message so that empty and whitespace cases stay visible.
    for (const auto& c : cases) EXPECT_EQ(ReadWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
