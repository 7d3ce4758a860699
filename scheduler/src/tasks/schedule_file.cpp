// Reading and writing the schedule file. A save never replaces a file that
// changed on disk since this scheduler read or last wrote it: the runs to
// save stay in memory, and the refusal is logged and reported.
#include <string>

#include "common/logging.h"
#include "platform/atomic_file.h"
#include "scheduler/tasks/scheduler.h"

namespace {

// Schedule files hold passwords.
constexpr mode_t kScheduleFileMode = 0600;
constexpr int kBytesPerMiB = 1 << 20;

std::string DescribeReadError(int error) {
    if (error == platform::kErrorFileTooLarge)
        return "larger than " + std::to_string(CScheduler::kMaxFileBytes / kBytesPerMiB) + " MiB";
    return platform::DescribeFileError(error);
}

}  // namespace

int CScheduler::Open(const std::string& path) {
    // Taken before the read: a change during the read then counts as a
    // change, never the other way round.
    const std::optional<platform::FileVersion> stamp = platform::FileVersion::Of(path);
    std::string bytes;
    const int error = platform::ReadWholeFile(path, bytes, kMaxFileBytes);
    if (error != 0) {
        m_strLastError = "Error opening schedule " + path + ": " + DescribeReadError(error);
        ::LogError(m_strLastError);
        return 0;
    }
    std::string reason;
    std::unique_ptr<CObject> object = ReadArchiveObject(bytes, classCScheduler, reason);
    if (!object) {
        m_strLastError = "Error reading schedule " + path + ": " + reason;
        ::LogError(m_strLastError);
        return 0;
    }
    std::lock_guard<std::mutex> saving(m_saveMutex);
    Lock lock(m_lock);
    AdoptStoredState(static_cast<CScheduler&>(*object));
    m_strPath = path;
    m_bGuardFile = true;
    m_fileStamp = stamp;
    m_strLastError.clear();
    return 1;
}

int CScheduler::Save() {
    std::string error;
    if (!WriteScheduleFile(error)) {
        m_strLastError = error;
        ::LogError(error);
        return 0;
    }
    m_strLastError.clear();
    return 1;
}

int CScheduler::SaveAs(const std::string& path) {
    {
        std::lock_guard<std::mutex> saving(m_saveMutex);
        Lock lock(m_lock);
        m_strPath = path;
        m_bGuardFile = false;  // told where to write: whatever is there goes
    }
    return Save();
}

// While the file is guarded, only the version last read or written is
// replaced: the check and the replacement are one exchange of names.
int CScheduler::ReplaceScheduleFile(const std::string& path, const std::string& bytes) {
    platform::AtomicFileWriter writer;
    int code = writer.Open(path, kScheduleFileMode);
    if (code == 0) code = writer.Write(bytes);
    if (code == 0) {
        if (!m_bGuardFile)
            code = writer.Commit();
        else if (m_fileStamp)
            code = writer.CommitIfUnchanged(*m_fileStamp);
        else
            code = platform::kErrorFileChanged;
    }
    if (code == 0) m_fileStamp = writer.Written();
    return code;
}

bool CScheduler::WriteScheduleFile(std::string& error) {
    std::lock_guard<std::mutex> saving(m_saveMutex);
    std::string bytes;
    std::string path;
    {
        Lock lock(m_lock);
        path = m_strPath;
        if (path.empty()) {
            error = "Error saving schedule: no file name";
            return false;
        }
        bytes = WriteArchiveObject(*StoredSnapshot());
    }
    // Saves of other processes (another daemon, an editor) wait for ours.
    platform::FileLock fileLock(path + ".lock");
    if (!fileLock.Held()) {
        error =
            "Error saving schedule " + path + ": " + platform::DescribeFileError(fileLock.Error());
        return false;
    }
    const int code = ReplaceScheduleFile(path, bytes);
    if (code == platform::kErrorFileChanged) {
        error = "Not saving schedule " + path +
                ": the file changed on disk since it was read, and is left as it is";
        return false;
    }
    if (code != 0) {
        error = "Error saving schedule " + path + ": " + platform::DescribeFileError(code);
        return false;
    }
    m_bGuardFile = true;
    return true;
}

bool CScheduler::SaveRuns() {
    m_bSaveWanted = false;
    if (GetPath().empty()) return true;
    std::string error;
    const bool saved = WriteScheduleFile(error);
    {
        std::lock_guard<std::mutex> saving(m_saveMutex);
        if (saved) {
            m_strReportedSaveError.clear();
            return true;
        }
        m_bSaveWanted = true;  // the runs stay in memory for a later save
        m_strLastError = error;
        if (error == m_strReportedSaveError) return false;
        m_strReportedSaveError = error;
    }
    ::LogError(error);
    TextFunction report;
    {
        std::lock_guard<std::mutex> guard(m_callbackMutex);
        report = m_pfnSaveFailure;
    }
    if (report) report(error);
    return false;
}
