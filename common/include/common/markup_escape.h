#pragma once
// Text put into XML or HTML, as element content or a quoted attribute: the
// characters that would end or change the markup become references. A CR
// becomes "&#13;" so that a parser's line-end folding keeps it.
#include <string>
#include <string_view>

inline std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
