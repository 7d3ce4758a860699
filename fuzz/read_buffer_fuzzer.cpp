// The read buffers (OpenFile, ReadLine) read any file a macro names. Line by
// line, the reader gives back every byte but the line ends (LF, and a CR
// before one), never a line over its bound, and always comes to the end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/line_reader.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    LineReader reader;
    if (reader.Open(file.Path()) != 0) std::abort();
    std::string rebuilt;
    std::string line;
    for (std::size_t count = 0; reader.Next(line); ++count) {
        if (line.size() > LineReader::kMaxLineBytes || line.find('\n') != std::string::npos)
            std::abort();
        if (count > size) std::abort();  // more lines than bytes: no progress
        rebuilt += line;
    }
    if (reader.Error() != 0) std::abort();
    std::string expected;  // the input without LFs and the CRs a reader drops
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool endsLine = i + 1 == text.size() || text[i + 1] == '\n';
        if (text[i] == '\n' || (text[i] == '\r' && endsLine)) continue;
        expected += text[i];
    }
    if (rebuilt != expected) std::abort();
    return 0;
}
