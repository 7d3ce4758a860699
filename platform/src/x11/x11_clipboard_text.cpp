#include "x11_clipboard_text.h"

namespace platform::x11 {
namespace {

constexpr unsigned char kLatin1Unknown = '?';

bool IsContinuation(unsigned char ch) {
    return (ch & 0xC0) == 0x80;
}

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto ch = static_cast<unsigned char>(utf8[i]);
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if ((ch == 0xC2 || ch == 0xC3) && i + 1 < utf8.size() &&
                   IsContinuation(static_cast<unsigned char>(utf8[i + 1]))) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            out += static_cast<char>(((ch & 0x03) << 6) | (next & 0x3F));
        } else if (!IsContinuation(ch)) {
            out += static_cast<char>(kLatin1Unknown);  // a lead byte; its continuation is skipped
        }
    }
    return out;
}

}  // namespace platform::x11
