/*
 * Holds one macro's lines, its path, the modified flag and the file's modification stamp. Opening
 * reads and checks the file before any state changes. Saving writes through QSaveFile. Both record
 * the stamp afterwards, so IsFileChangedOutside reports only changes made since by other programs.
 * The save prompts go through DoFileSave, which falls back to DoSaveAs for an untitled document;
 * both end in SaveTo, which shows any error.
 */
#include "document/orvdl_doc.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <cstdlib>

#include "document/macro_text.h"
#include "engine/macro.h"
#include "platform/atomic_file.h"

namespace {

constexpr const char* kCaption = "Orvandel";
constexpr const char* kFileFilter = "Orvandel Files (*.ov)";
constexpr const char* kDefaultSuffix = "ov";

struct FileStamp {
    // False for an empty path, or when stat fails, for example because the file was deleted.
    bool exists = false;
    std::time_t seconds = 0;
    long nanoseconds = 0;
};

FileStamp StampOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    // Keeps both the seconds and the nanoseconds of the last change, so two saves within one
    // second still give different stamps.
    return {true, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Reads the file's lines, refusing what is no macro: a device or FIFO, a
// file beyond the engine's size limit, binary data.
bool ReadMacroFile(const QString& path, std::vector<std::string>& lines, QString* error) {
    std::string bytes;
    const int failure = platform::ReadWholeFile(QFile::encodeName(path).toStdString(), bytes,
                                                static_cast<std::size_t>(kMaxMacroBytes));
    if (failure != 0) {
        if (error) *error = QString::fromStdString(platform::DescribeFileError(failure));
        return false;
    }
    // Checked before splitting, so a refused file leaves the lines untouched.
    if (LooksBinary(bytes)) {
        if (error) *error = QObject::tr("the file holds binary data, not macro lines");
        return false;
    }
    lines = SplitMacroText(bytes);
    return true;
}

// A save never replaces a device, a FIFO or a directory by a file.
bool TargetIsWritable(const QString& path, QString* error) {
    // Through a symbolic link the save replaces the link's target.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // For a path that does not exist yet the canonical path is empty, so the path itself is
    // checked.
    const QFileInfo target(canonical.isEmpty() ? path : canonical);
    // A missing target passes, since a save may create a new file.
    if (target.exists() && !target.isFile()) {
        if (error) *error = QObject::tr("it is not a regular file");
        return false;
    }
    return true;
}

}  // namespace

COrvdlDoc::COrvdlDoc() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void COrvdlDoc::DeleteContents() {
    m_lines.clear();
}

bool COrvdlDoc::OnNewDocument() {
    DeleteContents();
    m_pathName.clear();
    // With the path cleared the stamp reads as missing, so a new document is never reported as
    // changed outside.
    RecordFileStamp();
    SetModifiedFlag(false);
    emit pathChanged(m_pathName);
    emit linesReplaced();
    return true;
}

bool COrvdlDoc::OnOpenDocument(const QString& path, QString* error) {
    std::vector<std::string> lines;
    // On any failure the document's lines, path and modified flag stay as they were.
    if (!ReadMacroFile(path, lines, error)) return false;
    m_lines = std::move(lines);
    SetPathName(path);
    SetModifiedFlag(false);
    emit linesReplaced();
    return true;
}

bool COrvdlDoc::OnSaveDocument(const QString& path, QString* error) {
    if (!TargetIsWritable(path, error)) return false;
    QSaveFile file(path);
    const std::string bytes = JoinMacroLines(m_lines);
    // A short write counts as a failure. QSaveFile replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                             static_cast<qint64>(bytes.size()) &&
                         file.commit();
    if (!written) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The stamp is recorded after the write, so the editor's own save is not later taken for an
    // outside change.
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

void COrvdlDoc::SetPathName(const QString& path) {
    // Stored as an absolute path; an empty path stays empty for an untitled document.
    m_pathName = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    RecordFileStamp();
    emit pathChanged(m_pathName);
}

QString COrvdlDoc::GetTitle() const {
    return m_pathName.isEmpty() ? tr("Untitled") : QFileInfo(m_pathName).fileName();
}

void COrvdlDoc::SetModifiedFlag(bool modified) {
    // Emits only when the flag actually changes.
    if (m_modified == modified) return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void COrvdlDoc::RecordFileStamp() {
    const FileStamp stamp = StampOf(m_pathName);
    m_fileTime = stamp.seconds;
    m_fileTimeNanoseconds = stamp.nanoseconds;
}

bool COrvdlDoc::IsFileChangedOutside() const {
    const FileStamp stamp = StampOf(m_pathName);
    // A missing file never counts as changed; otherwise a difference in either part of the stamp
    // counts.
    return stamp.exists &&
           (stamp.seconds != m_fileTime || stamp.nanoseconds != m_fileTimeNanoseconds);
}

bool COrvdlDoc::SaveTo(QWidget* parent, const QString& path) {
    QString error;
    if (OnSaveDocument(path, &error)) return true;
    QMessageBox::critical(parent, kCaption,
                          tr("Could not save %1: %2\nThe file on disk was left as it was; "
                             "your changes are still here.")
                              .arg(path, error));
    return false;
}

bool COrvdlDoc::DoSaveAs(QWidget* parent) {
    QFileDialog dialog(parent, tr("Save As"), m_pathName, kFileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(kDefaultSuffix);
    // An untitled document is offered the name "Untitled.ov".
    if (m_pathName.isEmpty()) dialog.selectFile(GetTitle() + "." + kDefaultSuffix);
    // Cancelling returns false, and nothing is saved.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return SaveTo(parent, dialog.selectedFiles().constFirst());
}

bool COrvdlDoc::DoFileSave(QWidget* parent) {
    if (m_pathName.isEmpty()) return DoSaveAs(parent);
    return SaveTo(parent, m_pathName);
}

bool COrvdlDoc::SaveModified(QWidget* parent) {
    // True means the caller may go on: there was nothing to save, the user chose No, or the save
    // succeeded. Cancel or a failed save gives false.
    if (!m_modified) return true;
    const auto answer =
        QMessageBox::question(parent, kCaption, tr("Save changes to %1?").arg(GetTitle()),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) return true;
    return DoFileSave(parent);
}

bool COrvdlDoc::SaveBeforeExternalEdit(QWidget* parent) {
    // An untitled document is always saved first, modified or not, so that there is a file to hand
    // on.
    if (m_pathName.isEmpty()) return DoFileSave(parent);
    if (!m_modified) return true;
    const auto answer =
        QMessageBox::question(parent, kCaption, tr("File has been modified. Save changes?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    // The editor would open the old file: a failed save stops it too.
    if (answer == QMessageBox::Yes) return DoFileSave(parent);
    // No goes on without saving.
    return true;
}
