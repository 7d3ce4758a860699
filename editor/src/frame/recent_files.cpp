/*
 * Holds the recent paths in memory and mirrors them to the settings; every Add or Remove rewrites
 * all the slots at once.
 */
#include "frame/recent_files.h"

#include "common/profile.h"

namespace {

constexpr const char* kSection = "Recent File List";

std::string EntryName(int index) {
    // Slots are 1-based in the settings: index 0 maps to "File1", index 3 to "File4".
    return "File" + std::to_string(index + 1);
}

}  // namespace

void CRecentFileList::Load() {
    m_files.clear();
    for (int index = 0; index < kSize; ++index) {
        const std::string path = GetProfileString(kSection, EntryName(index));
        // Empty slots are skipped, so gaps close up on load.
        if (!path.empty()) m_files.append(QString::fromStdString(path));
    }
}

void CRecentFileList::Add(const QString& path) {
    // Removing first turns re-adding a listed path into a move to the front rather than a
    // duplicate.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > kSize) m_files.removeLast();
    Save();
}

void CRecentFileList::Remove(const QString& path) {
    m_files.removeAll(path);
    Save();
}

void CRecentFileList::Save() const {
    // Unused slots get an empty string, so a dropped entry is cleared from the settings too.
    for (int index = 0; index < kSize; ++index)
        WriteProfileString(kSection, EntryName(index),
                           index < m_files.size() ? m_files[index].toStdString() : std::string());
}
