/*
 * Browses for a directory or for an existing file with the toolkit's file dialog, run through
 * RunModal. Both paths give kIdOk with the first selected path in native separators, or kIdCancel.
 */
#include "qtdialogs/dir_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "engine/dialog_host.h"
#include "qtdialogs/modal_run.h"
#include "qtdialogs/qt_text.h"

namespace {

// "*.txt;*.log" as the toolkit lists patterns: "*.txt *.log".
QString FilterOfMask(const std::string& mask) {
    // Trimming happens before the replacement. For example, " *.txt;*.log " becomes "*.txt *.log",
    // and a blank mask falls back to "*", which lists every file.
    QString patterns = qtdialogs::ToQString(mask).trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    return QStringLiteral("Special Files (%1)").arg(patterns);
}

int RunFileDialog(QFileDialog& dialog, std::string& chosen) {
    // A stop request answers Rejected, so it ends as Cancel too, and chosen is left untouched.
    if (qtdialogs::RunModal(dialog, QDialog::Rejected) != QDialog::Accepted) return kIdCancel;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no selected path still counts as Cancel.
    if (files.isEmpty()) return kIdCancel;
    chosen = qtdialogs::ToStdString(QDir::toNativeSeparators(files.front()));
    return kIdOk;
}

}  // namespace

int CDirDialog::DoBrowse(const std::string& start, std::string& chosen) {
    QFileDialog dialog(nullptr, QStringLiteral("Select Directory"), qtdialogs::ToQString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return RunFileDialog(dialog, chosen);
}

int CDirDialog::DoChooseFile(const std::string& directory, const std::string& mask,
                             std::string& chosen) {
    QFileDialog dialog(nullptr, QStringLiteral("Open"), qtdialogs::ToQString(directory));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(FilterOfMask(mask));
    return RunFileDialog(dialog, chosen);
}
