#pragma once
// The OK and Cancel buttons of a dialog, wired to accept and reject it.
class QDialog;
class QDialogButtonBox;

namespace qtdialogs {

QDialogButtonBox* MakeOkCancel(QDialog& dialog);

}  // namespace qtdialogs
