// The line-protocol server reads whatever a network client sends: the bytes
// go through the reader as they arrive, and each line is split for dispatch.
// The first byte picks the limit: cutting long lines, or refusing them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/simple_protocol_server.h"

namespace {

constexpr std::size_t kRefusedOver = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ProtocolLineReader reader;
    const bool refuseLong = (data[0] & 1) != 0;
    if (refuseLong) reader.SetLimit(kRefusedOver, true);
    const std::size_t limit = refuseLong ? kRefusedOver : CSimpleProtocolServer::kMaxLineLength;
    for (std::size_t i = 1; i < size; ++i) {
        switch (reader.Feed(data[i])) {
            case ProtocolLineReader::Step::line: {
                const std::string& line = reader.Line();
                if (line.size() > limit) std::abort();
                if (line.find_first_of("\r\n") != std::string::npos) std::abort();
                std::string word;
                std::string argument;
                SplitProtocolCommand(line, word, argument);
                if (word.find(' ') != std::string::npos) std::abort();
                if (word.size() + argument.size() > line.size()) std::abort();
                break;
            }
            case ProtocolLineReader::Step::refuse:
                if (reader.Refusal()[0] != 255 || reader.Refusal()[2] != data[i]) std::abort();
                break;
            case ProtocolLineReader::Step::tooLong:
                if (!refuseLong || reader.Line().size() != limit) std::abort();
                break;
            case ProtocolLineReader::Step::more:
                break;
        }
    }
    return 0;
}
