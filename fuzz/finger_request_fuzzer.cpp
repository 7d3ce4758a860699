// The finger server reads one request line from whoever connects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/finger_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string request;
    for (std::size_t i = 0; i < size; ++i) {
        const bool complete = CFingerServer::TakeRequestByte(request, static_cast<char>(data[i]));
        if (request.size() > CFingerServer::kMaxRequestLength) std::abort();
        if (request.find('\r') != std::string::npos) std::abort();
        if (complete) request.clear();  // the next connection's request
    }
    return 0;
}
