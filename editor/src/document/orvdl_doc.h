#pragma once
// COrvdlDoc: the lines of one macro file in memory, read and written as
// 8-bit text (CR LF on save), with the file's modification time so that the
// window notices when another program changed it.
//
// The bytes of a line are kept exactly as read; only the view decodes them
// for display. Saving goes through QSaveFile: a failed save reports why and
// leaves the old file as it was.
#include <QObject>
#include <QString>
#include <ctime>
#include <string>
#include <vector>

class QWidget;

class COrvdlDoc : public QObject {
    Q_OBJECT

  public:
    COrvdlDoc();

    // One element per line, without its line end; element 0 is line 1.
    std::vector<std::string> m_lines;

    // Empties the lines, forgets the path; the stamp is zero.
    bool OnNewDocument();
    // Reads the file; on failure the document keeps what it held and
    // `error` says why.
    bool OnOpenDocument(const QString& path, QString* error);
    // Writes every line with CR LF; on failure the file on disk and the
    // document stay as they were and `error` says why.
    bool OnSaveDocument(const QString& path, QString* error);
    void DeleteContents();

    const QString& GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path);
    // The file's name, or "Untitled" for a new document.
    QString GetTitle() const;

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    void RecordFileStamp();
    bool IsFileChangedOutside() const;

    // The prompts, owned by `parent`. SaveModified asks "Save changes to
    // <title>?" when modified; false for Cancel and for a save that failed.
    bool SaveModified(QWidget* parent);
    // Saves to the path, or through the Save As dialog when there is none;
    // false when cancelled or when the save failed (the failure is shown).
    bool DoFileSave(QWidget* parent);
    bool DoSaveAs(QWidget* parent);
    bool SaveBeforeExternalEdit(QWidget* parent);

  signals:
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);
    // The lines were replaced as a whole (new, open, reload).
    void linesReplaced();

  private:
    bool SaveTo(QWidget* parent, const QString& path);

    QString m_pathName;
    bool m_modified = false;
    std::time_t m_fileTime = 0;
    long m_fileTimeNanoseconds = 0;
};
