#pragma once
// The four most recently opened macros, newest first, kept in the settings
// ("Recent File List", "File1" to "File4").
#include <QStringList>

class CRecentFileList {
  public:
    static constexpr int kSize = 4;

    void Load();
    // Moves the path to the front (dropping the oldest) and saves the list.
    void Add(const QString& path);
    // A file that could not be opened leaves the list.
    void Remove(const QString& path);
    const QStringList& Files() const { return m_files; }

  private:
    void Save() const;
    QStringList m_files;
};
