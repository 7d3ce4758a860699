#include "qtdialogs/modal_run.h"

#include <QDialog>
#include <QTimer>
#include <QWindow>

#include "engine/dialog_host.h"
#include "platform/display.h"
#include "platform/stop_request.h"

namespace qtdialogs {

namespace {

// How often an open dialog looks for a stop request (SIGINT, SIGTERM, the
// stop icon): short enough that a stopped run ends at once for a person.
constexpr int kStopCheckIntervalMs = 50;

}  // namespace

int RunModal(QDialog& dialog, int answerOnStop) {
    if (platform::StopRequested()) return answerOnStop;
    // Once the dialog's own event loop runs, it is mapped: bring it forward.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    // A signal only sets the stop flag; the modal loop would go on waiting
    // for a person, so it looks for the flag itself.
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &dialog, [&dialog, answerOnStop] {
        if (platform::StopRequested()) dialog.done(answerOnStop);
    });
    stopCheck.start(kStopCheckIntervalMs);
    // The window the macro drives gets the keyboard back afterwards.
    const HWND previous = platform::ActiveWindow();
    const int answer = dialog.exec();
    if (previous != kNoWindow) platform::ActivateWindow(previous);
    return answer;
}

int RunOkCancel(QDialog& dialog) {
    return RunModal(dialog, QDialog::Rejected) == QDialog::Accepted ? kIdOk : kIdCancel;
}

std::unique_ptr<QWindow> AttachToOwner(QDialog& dialog, HWND owner) {
    if (owner == kNoWindow) return nullptr;
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(static_cast<WId>(owner)));
    if (!foreign) return nullptr;
    dialog.winId();  // makes the dialog's native window, to which the owner is set
    if (QWindow* window = dialog.windowHandle()) window->setTransientParent(foreign.get());
    return foreign;
}

}  // namespace qtdialogs
