/*
 * Parses veskmsg's display command line. The first argument is the file, and each later one must
 * be /timeout:N or /delete, in any case. The first bad argument ends parsing with a message in
 * error, and a repeated /timeout keeps its last value.
 */
#include "display_options.h"

#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view kTimeoutOption = "/timeout:";
constexpr std::string_view kDeleteOption = "/delete";
constexpr int kDecimal = 10;

// head must be lower case: only text's characters are folded, so /TIMEOUT: matches a lower-case
// head.
bool StartsWithNoCase(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != head[i]) return false;
    return true;
}

// The seconds of "/timeout:N": digits only, at most kMaxDisplaySeconds.
std::optional<int> Seconds(std::string_view digits) {
    // "/timeout:" with nothing after it is rejected rather than read as 0.
    if (digits.empty()) return std::nullopt;
    long value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * kDecimal + (c - '0');
        // Checked after each digit, so a long run of digits stops before value can overflow; 86401
        // fails at its fifth digit.
        if (value > kMaxDisplaySeconds) return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

std::optional<DisplayOptions> ParseDisplayOptions(const std::vector<std::string>& arguments,
                                                  std::string& error) {
    if (arguments.empty() || arguments[0].empty()) {
        error = "no message file named";
        return std::nullopt;
    }
    DisplayOptions options;
    options.file = arguments[0];
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Prefix match, since /timeout: carries its value; /delete below also needs the same
        // length, so /deleted is unknown.
        if (StartsWithNoCase(argument, kTimeoutOption)) {
            const std::optional<int> seconds =
                Seconds(std::string_view(argument).substr(kTimeoutOption.size()));
            if (!seconds) {
                error = "\"" + argument + "\" is no time-out (0 to " +
                        std::to_string(kMaxDisplaySeconds) + " seconds)";
                return std::nullopt;
            }
            options.timeoutSeconds = *seconds;
        } else if (argument.size() == kDeleteOption.size() &&
                   StartsWithNoCase(argument, kDeleteOption)) {
            options.deleteFile = true;
        } else {
            error = "unknown option \"" + argument + "\"";
            return std::nullopt;
        }
    }
    return options;
}
