// The text wrappers of tasks and schedules arrive over the network.
// Whatever reads must wrap again and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scheduler/tasks/text_wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto task = TaskFromText(text, error)) {
        const std::string wrapped = TaskToText(*task);
        const auto again = TaskFromText(wrapped, error);
        if (!again || TaskToText(*again) != wrapped) std::abort();
    }
    if (const auto scheduler = SchedulerFromText(text, error)) {
        const std::string wrapped = SchedulerToText(*scheduler);
        const auto again = SchedulerFromText(wrapped, error);
        if (!again || SchedulerToText(*again) != wrapped) std::abort();
    }
    return 0;
}
