/*
 * Replaces %NAME% references with environment values in one left-to-right scan.
 */
#include "commands/environment_text.h"

#include <cstdlib>

std::string ExpandEnvironmentReferences(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('%', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        // Without a closing sign, the rest of the text, including that lone %, is copied unchanged
        // by the final append.
        if (close == std::string_view::npos) break;
        out.append(text, at, open - at);
        const std::string name(text.substr(open + 1, close - open - 1));
        // A NUL or "=" cannot be part of a name: getenv would look up another one.
        const bool valid =
            !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string::npos;
        const char* value = valid ? std::getenv(name.c_str()) : nullptr;
        if (value) {
            out += value;
            at = close + 1;
        } else {
            // Copies "%NAME" but not its closing %, so "%NOPE%PATH%" keeps "%NOPE" and still
            // expands %PATH%.
            out.append(text, open, close - open);
            at = close;
        }
    }
    out.append(text, at, std::string_view::npos);
    return out;
}
