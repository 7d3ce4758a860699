/*
 * Fires on the state of a file named by a path or a glob pattern: it exists, it does not exist, it
 * exists unlocked, it changed, it changed and is unlocked, or it was accessed. ResolveFile turns
 * the configured name into one path and StatusOf reads its stat data. StatusMoved compares that
 * data with the status recorded at the last change, and loading or the first check sets that
 * status. The result passes with m_nLastState through sched::ApplyEdgeRule.
 */
#include "scheduler/triggers/file_trigger.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "common/drive_map.h"
#include "scheduler/triggers/edge_state.h"

VESK_IMPLEMENT_SERIAL(CFileTrigger, CBaseTimedTrigger, 1);

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// Gives no status when there is no path or stat fails, so a missing file and an unreadable one
// look the same.
std::optional<CFileTrigger::Status> StatusOf(const std::optional<std::string>& path) {
    struct stat info {};
    if (!path || stat(path->c_str(), &info) != 0) return std::nullopt;
    CFileTrigger::Status status;
    status.device = info.st_dev;
    status.inode = info.st_ino;
    status.size = info.st_size;
    status.modifiedNs = Nanoseconds(info.st_mtim);
    status.changedNs = Nanoseconds(info.st_ctim);
    status.accessedNs = Nanoseconds(info.st_atim);
    return status;
}

// Locked: the file cannot be opened for writing, or another process holds
// a lock on it. Never blocks (a FIFO without a reader counts as locked).
bool IsLocked(const std::string& path) {
    // Write access is needed, so a file that is missing or not writable by this process counts as
    // locked. The exclusive lock is tried without waiting and released at once, so only a lock
    // held elsewhere makes it fail.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked) flock(fd, LOCK_UN);
    close(fd);
    return locked;
}

bool HasPatternCharacters(const std::string& path) {
    return path.find_first_of("*?[") != std::string::npos;
}

}  // namespace

CFileTrigger::CFileTrigger() {
    SetCheckInterval(COleDateTimeSpan(0, 0, 1, 0));
}

std::string CFileTrigger::GetNextRunTimeAsString() const {
    static const std::array<const char*, 6> texts = {
        "File exists", "File doesn't exist",         "File exists and not locked",
        "File change", "File change and not locked", "File access",
    };
    // An out-of-range operation shows the first text, just as CheckTrigger's default tests for
    // existence.
    if (m_nOperation < 0 || m_nOperation >= static_cast<std::int32_t>(texts.size()))
        return texts[0];
    return texts[static_cast<std::size_t>(m_nOperation)];
}

std::optional<std::string> CFileTrigger::ResolveFile() const {
    const std::string name = TranslateString(m_strFileName, false);
    if (name.empty()) return std::nullopt;
    std::optional<std::string> native = NativePath(name);
    if (!native || !HasPatternCharacters(*native)) return native;
    glob_t matches{};
    std::optional<std::string> first;
    // With GLOB_NOSORT the chosen match is the first one glob returned, not the first in sorted
    // order. No match gives no path.
    if (glob(native->c_str(), GLOB_NOSORT, nullptr, &matches) == 0 && matches.gl_pathc > 0)
        first = matches.gl_pathv[0];
    globfree(&matches);
    return first;
}

void CFileTrigger::RecordStatus() {
    m_status = StatusOf(ResolveFile());
    m_bStatusRecorded = true;
}

bool CFileTrigger::StatusMoved(const std::optional<Status>& now, bool access) {
    // The first reading only records a baseline and never counts as a change.
    if (!m_bStatusRecorded) {
        m_status = now;
        m_bStatusRecorded = true;
        return false;
    }
    bool moved = false;
    // A file appearing or disappearing counts as a change. Access compares only the access time.
    // Change compares size, times, inode and device, so a file replaced under the same name also
    // counts.
    if (now.has_value() != m_status.has_value()) {
        moved = true;
    } else if (now) {
        const Status& before = *m_status;
        moved = access ? now->accessedNs != before.accessedNs
                       : now->size != before.size || now->modifiedNs != before.modifiedNs ||
                             now->changedNs != before.changedNs || now->inode != before.inode ||
                             now->device != before.device;
    }
    // The baseline moves only when there is a change.
    if (moved) m_status = now;
    return moved;
}

bool CFileTrigger::CheckTrigger() {
    const std::optional<std::string> path = ResolveFile();
    const std::optional<Status> now = StatusOf(path);
    const bool exists = now.has_value();
    bool holds = false;
    switch (m_nOperation) {
        case opNotExists:
            holds = !exists;
            break;
        case opExistsNotLocked:
            // path is set whenever exists is true, since StatusOf gives a status only for a path.
            holds = exists && !IsLocked(*path);
            break;
        case opChanged:
            // StatusMoved runs before the existence test, so the baseline follows a deletion even
            // though the deletion itself does not hold.
            holds = StatusMoved(now, false) && exists;
            break;
        case opChangedNotLocked:
            holds = StatusMoved(now, false) && exists && !IsLocked(*path);
            break;
        case opAccessed:
            holds = StatusMoved(now, true) && exists;
            break;
        default:
            holds = exists;
            break;
    }
    return sched::ApplyEdgeRule(holds, m_nLastState);
}

void CFileTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(1);
    ar.String(m_strFileName);
    ar.Int(m_nOperation);
    if (!ar.IsLoading()) return;
    m_nLastState = -1;
    m_bStatusRecorded = false;
    // Recording the status at load makes a change between loading and the first check count, for
    // the operations from opChanged to opAccessed.
    if (m_nOperation >= opChanged && m_nOperation <= opAccessed) RecordStatus();
}
