// Clipboard texts are other programs' bytes. Whatever comes in, Latin-1 read
// as UTF-8 and served again as STRING is the same bytes, and serving any text
// as STRING never makes it longer, and no plain ASCII character is lost.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "x11_clipboard_text.h"
#include "x11_compound_text.h"

// The ASCII characters of a text other than the '?' that stands for what
// Latin-1 cannot hold.
static std::string PlainAscii(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '?'; });
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (platform::x11::Utf8ToLatin1(platform::x11::Latin1ToUtf8(input)) != input) std::abort();
    const std::string latin1 = platform::x11::Utf8ToLatin1(input);
    if (latin1.size() > input.size()) std::abort();
    if (PlainAscii(latin1) != PlainAscii(input)) std::abort();
    return 0;
}
