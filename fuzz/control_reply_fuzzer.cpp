// The control client reads reply lines from whatever server it is pointed
// at: each line's code and whether it ends the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scheduler/remote/scheduler_comm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    bool last = false;
    const int code = ReplyLineCode(line, last);
    if (code < 0 || code > 999) std::abort();
    // A line that does not start with three digits is a failed reply.
    const bool digits = line.size() >= 3 && line.find_first_not_of("0123456789") >= 3;
    if (!digits && (code != CSchedulerComm::kFailedReply || !last)) std::abort();
    if (digits && last != (line.size() == 3 || line[3] == ' ')) std::abort();
    return 0;
}
