#include "qtdialogs/modal_run.h"

#include <QDialog>
#include <QTimer>
#include <QWindow>

#include "engine/dialog_host.h"

namespace qtdialogs {

int RunModal(QDialog& dialog) {
    // Once the dialog's own event loop runs, it is mapped: bring it forward.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

int RunOkCancel(QDialog& dialog) {
    return RunModal(dialog) == QDialog::Accepted ? kIdOk : kIdCancel;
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
