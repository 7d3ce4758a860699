/*
 * Shows a message by writing the translated text to a new temporary file and starting kCompanion
 * from the program directory with that file, the time-out and /delete. The child is released
 * rather than waited on, and m_dwResult becomes kStarted once it has been spawned. Range, file and
 * spawn failures set kFailed through Fail and log the reason.
 */
#include "scheduler/actions/display_message.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "scheduler/actions/program_process.h"

VESK_IMPLEMENT_SERIAL(CDisplayMessage, CBaseAction, 1);

namespace {

constexpr const char* kFilePrefix = "VESK";
constexpr const char* kFileSuffix = "XXXXXX";
// The longest time-out veskmsg accepts: a day.
constexpr int kMaxTimeOutSeconds = 24 * 60 * 60;

// $TMPDIR as it stands (a directory that is missing is an error to report,
// not a reason to write elsewhere), else /tmp.
std::string TemporaryDirectory() {
    const char* chosen = std::getenv("TMPDIR");
    return chosen && *chosen ? chosen : "/tmp";
}

// Writes all of `text` to `fd`; 0 or an errno.
int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried; a write that makes no progress is reported
        // as EIO.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return wrote < 0 ? errno : EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

std::string HexError(int error) {
    // 16 bytes hold the 8 hexadecimal digits of any 32-bit value plus the terminating NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(error));
    return text;
}

}  // namespace

// Only the message and the time-out are copied; the run state (result and pid) is not.
CDisplayMessage::CDisplayMessage(const CDisplayMessage& other)
    : CBaseAction(other), m_strMessage(other.m_strMessage), m_nTimeOut(other.m_nTimeOut) {}

CDisplayMessage& CDisplayMessage::operator=(const CDisplayMessage& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        m_strMessage = other.m_strMessage;
        m_nTimeOut = other.m_nTimeOut;
    }
    return *this;
}

std::string CDisplayMessage::GetLastResultAsString() const {
    // kStarted is the only success: it means the window program was launched, not that the message
    // was read.
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kStarted ? "Success" : "Error";
}

void CDisplayMessage::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strMessage);
    ar.Int(m_nTimeOut);
}

void CDisplayMessage::Fail(const std::string& line) {
    m_dwResult = kFailed;
    LogError(line);
}

bool CDisplayMessage::WriteMessageFile(std::string& path) {
    // mkostemp replaces the trailing six X's in place, hence the writable name.data(). O_CLOEXEC
    // keeps the descriptor out of the spawned child.
    std::string name = TemporaryDirectory() + "/" + kFilePrefix + kFileSuffix;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail("Error " + HexError(errno) + ". Could not open output file " + name);
        return false;
    }
    const int error = WriteAll(fd, TranslateString(m_strMessage, false));
    // A failed close also counts as a failure, and the partial file is removed. When only close
    // failed, the error reported is EIO.
    if (::close(fd) != 0 || error != 0) {
        ::unlink(name.c_str());
        Fail("Error " + HexError(error ? error : EIO) + ". Could not open output file " + name);
        return false;
    }
    path = name;
    return true;
}

void CDisplayMessage::Run() {
    // Reset first so that a failed run does not report the pid of an earlier one.
    m_nStartedPid = -1;
    // Accepted range is 0 to 86400 seconds.
    if (m_nTimeOut < 0 || m_nTimeOut > kMaxTimeOutSeconds)
        return Fail("Error during display message: the time-out of " + std::to_string(m_nTimeOut) +
                    " seconds is out of range (0 to " + std::to_string(kMaxTimeOutSeconds) + ")");
    std::string file;
    if (!WriteMessageFile(file)) return;
    const std::string program = platform::ProgramDirectory() + "/" + kCompanion;
    platform::SpawnRequest request;
    request.executable = program;
    // After a successful start the file is not removed here; it is handed to the child with
    // /delete. It is unlinked in this function only when the start fails.
    request.argv = {program, file, "/timeout:" + std::to_string(m_nTimeOut), "/delete"};
    CProgramProcess process;
    if (const int error = process.Start(request); error != 0) {
        ::unlink(file.c_str());
        return Fail("Error during display message. Error: " + std::to_string(error) + " (" +
                    program + ")");
    }
    m_nStartedPid = process.Pid();
    m_dwResult = kStarted;
    // The window stays as long as it likes; it is reaped when it ends.
    process.Release();
}
