/*
 * Copies actions to, and pastes them from, a process-wide clipboard backend installed by
 * SetClipboardBackend. A copy stores the action's archive bytes under kActionClipboardFormat. A
 * paste reads those bytes back, rebuilds an object of class CBaseAction and adds it to the task.
 * With no backend installed, both calls log an error and return false.
 */
#include "scheduler/actions/action_clipboard.h"

#include <atomic>

#include "common/logging.h"
#include "scheduler/tasks/task.h"

namespace {

// Atomic so that installing the backend on one thread and reading it on another does not race on
// the pointer; the pointer is not owned here.
std::atomic<CClipboardBackend*> g_backend{nullptr};

CClipboardBackend* Backend() {
    CClipboardBackend* backend = g_backend.load();
    if (backend == nullptr) ::LogError("No clipboard is available to copy or paste actions");
    return backend;
}

}  // namespace

void SetClipboardBackend(CClipboardBackend* backend) {
    g_backend.store(backend);
}

bool CopyActionToClipboard(const CBaseAction& action) {
    CClipboardBackend* backend = Backend();
    return backend != nullptr &&
           backend->SetData(kActionClipboardFormat, WriteArchiveObject(action));
}

bool PasteActionFromClipboard(CTask& task) {
    CClipboardBackend* backend = Backend();
    std::string bytes;
    if (backend == nullptr || !backend->GetData(kActionClipboardFormat, bytes)) return false;
    std::string error;
    const std::unique_ptr<CObject> action =
        ReadArchiveObject(bytes, CBaseAction::classCBaseAction, error);
    if (!action) {
        task.LogError("The clipboard does not hold an action: " + error);
        return false;
    }
    // The cast rests on the CBaseAction class passed to ReadArchiveObject. The unique_ptr frees
    // the rebuilt object when this function returns, so AddAction must not keep a reference to it.
    task.AddAction(static_cast<const CBaseAction&>(*action));
    return true;
}
