#pragma once
// Runs a dialog modally on the calling thread.
#include <memory>

#include "platform/window_handle.h"

class QDialog;
class QWindow;

namespace qtdialogs {

// Shows the dialog raised and activated, so a person sees it on top of
// everything, and answers its result once it is closed; the window that was
// active before gets the focus back. A stop request closes it with
// `answerOnStop` (or keeps it from opening).
int RunModal(QDialog& dialog, int answerOnStop);

// The same for a dialog with OK and Cancel: kIdOk or kIdCancel.
int RunOkCancel(QDialog& dialog);

// Keeps the dialog above the given window of another program (0: none).
// The returned stand-in for that window must outlive the dialog.
std::unique_ptr<QWindow> AttachToOwner(QDialog& dialog, HWND owner);

}  // namespace qtdialogs
