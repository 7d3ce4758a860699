// Schedule files and archived objects come from disk, the clipboard and the
// network. Whatever reads must write out again and read back to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scheduler/tasks/scheduler.h"

namespace {

void CheckStable(std::string_view bytes, const CRuntimeClass& expected) {
    std::string error;
    const std::unique_ptr<CObject> object = ReadArchiveObject(bytes, expected, error);
    if (!object) return;
    const std::string written = WriteArchiveObject(*object);
    const std::unique_ptr<CObject> again = ReadArchiveObject(written, expected, error);
    if (!again || WriteArchiveObject(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckStable(bytes, CScheduler::classCScheduler);
    CheckStable(bytes, CTask::classCTask);
    CheckStable(bytes, CBaseTrigger::classCBaseTrigger);
    CheckStable(bytes, CBaseAction::classCBaseAction);
    return 0;
}
