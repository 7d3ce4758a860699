// Window titles are other programs' bytes: COMPOUND_TEXT with any escape
// sequences, Latin-1, or what claims to be UTF-8. Whatever comes in, the
// result is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "x11_compound_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const std::string& text :
         {platform::x11::CompoundTextToUtf8(input), platform::x11::Latin1ToUtf8(input),
          platform::x11::SanitizeUtf8(input)})
        if (platform::x11::SanitizeUtf8(text) != text) std::abort();
    return 0;
}
