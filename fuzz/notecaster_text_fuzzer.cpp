// A message's text through the markup conversion, and a received datagram
// through veskmsg's line: any bytes give text, and a line never holds a
// line break or a control code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/notecaster_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ConvertNotecasterMarkup(text).size() > size) std::abort();
    const std::string line = DatagramAsLine(text.data(), text.size());
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    return 0;
}
