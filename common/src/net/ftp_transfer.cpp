// Uploads and downloads. A download goes into a new file beside the target
// that takes the target's place only when the whole file has arrived.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ftp_replies.h"
#include "ftp_session.h"
#include "platform/atomic_file.h"

namespace {

constexpr long kOn = 1;
constexpr mode_t kNewFileMode = 0666;  // less the umask
// Larger reads than libcurl's 16 KiB mean fewer calls for big files.
constexpr long kReceiveBufferBytes = 256 * 1024;

class ReadOnlyFile {
  public:
    // Opening never blocks (a FIFO is refused afterwards, not waited on).
    explicit ReadOnlyFile(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (m_fd >= 0) close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int Fd() const { return m_fd; }

    static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self) {
        const int fd = static_cast<ReadOnlyFile*>(self)->m_fd;
        for (;;) {
            const ssize_t got = read(fd, buffer, size * count);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return CURL_READFUNC_ABORT;
        }
    }

  private:
    int m_fd;
};

struct DownloadSink {
    platform::AtomicFileWriter writer;
    curl_off_t received = 0;
    curl_off_t announced = -1;  // the SIZE reply
    int error = 0;

    static std::size_t OnReply(char* data, std::size_t size, std::size_t count, void* self) {
        if (const auto announced = ParseSizeReply(std::string_view(data, size * count)))
            static_cast<DownloadSink*>(self)->announced = *announced;
        return size * count;
    }

    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self) {
        auto* sink = static_cast<DownloadSink*>(self);
        sink->error = sink->writer.Write(data, size * count);
        if (sink->error != 0) return 0;
        sink->received += static_cast<curl_off_t>(size * count);
        return size * count;
    }
};

// The data connection's end is the file's end (libcurl would stop early at
// a SIZE that is too small); the size the server announced is asked for
// separately and must match what came, else the server lied or the file
// changed meanwhile. Line-end conversion changes the count in ASCII mode.
bool CheckAnnouncedSize(FtpState& state, const DownloadSink& sink) {
    if (state.ascii || sink.announced == -1 || sink.announced == sink.received) return true;
    const std::string announced = sink.announced == kUnreadableSize
                                      ? "an unreadable size"
                                      : std::to_string(sink.announced) + " bytes";
    FtpFailed(state, "the server announced " + announced + " but sent " +
                         std::to_string(sink.received) + " bytes");
    return false;
}

// The session and the absolute remote path, or null with the error set.
FtpSession* SessionForFile(FtpState& state, const std::string& remote, std::string& path) {
    FtpSession* session = ActiveSession(state);
    if (!session) return nullptr;
    const std::optional<std::string> resolved = ResolveRemotePath(session->directory, remote);
    if (!resolved || *resolved == "/") {
        FtpFailed(state, "no remote file is named");
        return nullptr;
    }
    path = *resolved;
    return session;
}

}  // namespace

int Ftp_UploadFile(const std::string& local, const std::string& remote) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    std::string path;
    FtpSession* session = SessionForFile(state, remote, path);
    if (!session) return 0;
    ReadOnlyFile file(local);
    struct stat info {};
    if (file.Fd() < 0 || fstat(file.Fd(), &info) != 0)
        return FtpFailed(state, "cannot open " + local + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return FtpFailed(
            state, local + " is " + platform::DescribeFileError(platform::kErrorNotRegularFile));
    const CurlLibrary& curl = session->curl;
    CURL* handle = session->handle.Get();
    if (!PrepareFtpRequest(state, *session, FtpFileUrl(*session, path))) return 0;
    curl.easySetopt(handle, CURLOPT_UPLOAD, kOn);
    curl.easySetopt(handle, CURLOPT_READFUNCTION, &ReadOnlyFile::OnRead);
    curl.easySetopt(handle, CURLOPT_READDATA, &file);
    // In ASCII mode line ends change on the way, so the size would not match.
    if (!state.ascii)
        curl.easySetopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    return PerformFtpRequest(state, *session, "uploading " + local + " to " + path) ? 1 : 0;
}

int Ftp_DownloadFile(const std::string& remote, const std::string& local) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    std::string path;
    FtpSession* session = SessionForFile(state, remote, path);
    if (!session) return 0;
    if (local.empty()) return FtpFailed(state, "no local file is named");
    DownloadSink sink;
    if (const int error = sink.writer.Open(local, kNewFileMode))
        return FtpFailed(state,
                         "cannot write " + local + ": " + platform::DescribeFileError(error));
    const CurlLibrary& curl = session->curl;
    CURL* handle = session->handle.Get();
    if (!PrepareFtpRequest(state, *session, FtpFileUrl(*session, path))) return 0;
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &DownloadSink::OnData);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, &sink);
    curl.easySetopt(handle, CURLOPT_IGNORE_CONTENT_LENGTH, kOn);
    curl.easySetopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    CurlList sizeQuery(curl);
    // '*': a server without SIZE still sends the file.
    sizeQuery.Append("*SIZE " + path);
    curl.easySetopt(handle, CURLOPT_PREQUOTE, sizeQuery.Get());
    curl.easySetopt(handle, CURLOPT_HEADERFUNCTION, &DownloadSink::OnReply);
    curl.easySetopt(handle, CURLOPT_HEADERDATA, &sink);
    if (!PerformFtpRequest(state, *session, "downloading " + path)) {
        curl.easySetopt(handle, CURLOPT_PREQUOTE, nullptr);
        if (sink.error)
            state.lastError +=
                " (writing " + local + ": " + platform::DescribeFileError(sink.error) + ")";
        return 0;
    }
    curl.easySetopt(handle, CURLOPT_PREQUOTE, nullptr);
    if (!CheckAnnouncedSize(state, sink)) return 0;
    if (const int error = sink.writer.Commit())
        return FtpFailed(
            state, "cannot put " + local + " in place: " + platform::DescribeFileError(error));
    return 1;
}
