#pragma once
// Copying and pasting actions through the clipboard under the format
// "CF_QT_ACTION": the raw archive bytes of one action. The clipboard itself is
// a backend the host installs (the display's clipboard); without one, copy
// and paste fail and say so.
#include <string>

#include "scheduler/actions/base_action.h"

class CTask;

// The formats the library registers; hosts use all but "CF_QT_ACTION".
inline constexpr const char* kClipboardFormats[] = {
    "CF_QT_SEARCHKEYEVENT", "CF_QT_SEARCHKEYTEXT", "CF_QT_WATCHTEXT",   "CF_QT_WATCHEVENT",
    "CF_QT_TASK",           "CF_QT_ACTION",        "CF_QT_MONEVENTLOG", "CF_QT_MONTEXTLOG"};
inline constexpr const char* kActionClipboardFormat = "CF_QT_ACTION";

class CClipboardBackend {
  public:
    virtual ~CClipboardBackend() = default;
    // Replaces the clipboard's contents with `bytes` under `format`.
    virtual bool SetData(const std::string& format, const std::string& bytes) = 0;
    // The bytes under `format`; false when the clipboard holds none.
    virtual bool GetData(const std::string& format, std::string& bytes) = 0;
};

// Installs the clipboard (null removes it); the caller keeps ownership.
void SetClipboardBackend(CClipboardBackend* backend);

bool CopyActionToClipboard(const CBaseAction& action);
// Reads one action from the clipboard and appends a copy to `task`.
bool PasteActionFromClipboard(CTask& task);
