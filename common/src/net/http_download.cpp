/*
 * Fetches an HTTP, HTTPS or FTP URL into a local file through an atomic file writer, so the target
 * changes only when a complete body has arrived. DownloadToFile checks the URL and the library,
 * opens the writer and builds a fresh libcurl handle per call, configured by ApplyOptions.
 * WriteBlock and ProgressCheck share one Transfer, which also holds the caller's DownloadProgress:
 * they add received bytes, store the total and watch the cancel flag. Each failure becomes a
 * DownloadStatus with a problem text. On success PutInPlace replaces, moves aside or keeps any
 * existing target as the request asks.
 */
#include "common/http_download.h"

#include <cerrno>

#include "common/profile.h"
#include "curl_library.h"
#include "download_aside.h"
#include "platform/atomic_file.h"
#include "platform/stop_request.h"

namespace {

constexpr long kOn = 1;
constexpr long kOff = 0;
// Below one byte a second for the whole time-out counts as a stalled server.
constexpr long kLowSpeedBytes = 1;
// libcurl's setting that requires the certificate's name to match the host.
constexpr long kVerifyHostName = 2;
// Large reads: fewer calls per megabyte on a fast local link.
constexpr long kReceiveBufferBytes = 512L * 1024;
// New files get these permissions less the umask.
constexpr mode_t kNewFileMode = 0666;
// Limits both the first URL and every redirect to these schemes.
constexpr const char* kAllowedProtocols = "http,https,ftp";

// What the callbacks of one transfer share.
struct Transfer {
    // Collects the body until PutInPlace commits it.
    platform::AtomicFileWriter writer;
    // The caller's object; it must outlive the transfer.
    DownloadProgress& progress;
    // The writer's error code, kept so a failed write is reported as a file problem rather than
    // libcurl's generic write error.
    int writeError = 0;
};

size_t WriteBlock(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    const int error = transfer.writer.Write(data, bytes);
    if (error != 0) {
        transfer.writeError = error;
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    // Counts only bytes the writer accepted; DownloadToFile compares this total with the announced
    // size.
    transfer.progress.received.fetch_add(bytes, std::memory_order_relaxed);
    return bytes;
}

// Called at least once a second, also while the server is silent.
int ProgressCheck(void* context, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    // An unknown total, which libcurl reports as 0, is stored as -1.
    transfer.progress.total.store(total > 0 ? total : -1, std::memory_order_relaxed);
    // A non-zero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which TransferFailure
    // reports as kAborted.
    return platform::StopRequested() || transfer.progress.cancel.load() ? 1 : 0;
}

bool ApplyOptions(const CurlLibrary& curl, CURL* handle, const DownloadRequest& request,
                  Transfer& transfer, char* errorBuffer) {
    constexpr long kMillisecondsPerSecond = 1000;
    // The options chained into `ok` are the ones the transfer cannot do without. After the first
    // refusal the rest of the chain is skipped; the options after it are set without checking.
    bool ok = curl.easySetopt(handle, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
    // libcurl writes its detail text here, so the buffer must outlive the perform.
    ok = ok && curl.easySetopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &WriteBlock) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &ProgressCheck) == CURLE_OK;
    ok = ok && curl.easySetopt(handle, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    // Without this, libcurl never calls ProgressCheck, and neither cancelling nor the total would
    // work.
    ok = ok && curl.easySetopt(handle, CURLOPT_NOPROGRESS, kOff) == CURLE_OK;
    // An HTTP error status fails the transfer instead of writing the error page into the file.
    ok = ok && curl.easySetopt(handle, CURLOPT_FAILONERROR, kOn) == CURLE_OK;
    // Time-outs then raise no signals, which matters when downloads run off the main thread.
    curl.easySetopt(handle, CURLOPT_NOSIGNAL, kOn);
    curl.easySetopt(handle, CURLOPT_FOLLOWLOCATION, kOn);
    curl.easySetopt(handle, CURLOPT_MAXREDIRS, kMaxDownloadRedirects);
    // Seconds to milliseconds: a 30 s time-out gives 30000.
    curl.easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                    request.timeoutSeconds * kMillisecondsPerSecond);
    curl.easySetopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, request.timeoutSeconds);
    // Fewer than kLowSpeedBytes a second for the whole time-out aborts the transfer.
    curl.easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl.easySetopt(handle, CURLOPT_LOW_SPEED_TIME, request.timeoutSeconds);
    curl.easySetopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl.easySetopt(handle, CURLOPT_SSL_VERIFYPEER, kOn);
    curl.easySetopt(handle, CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
    // An empty CA file leaves libcurl's default certificate store in use.
    if (!request.caFile.empty()) curl.easySetopt(handle, CURLOPT_CAINFO, request.caFile.c_str());
    return ok;
}

DownloadOutcome Failure(DownloadStatus status, std::string problem) {
    DownloadOutcome outcome;
    outcome.status = status;
    outcome.problem = std::move(problem);
    return outcome;
}

DownloadOutcome FileFailure(const std::string& file, int error) {
    return Failure(DownloadStatus::kFileFailed,
                   "cannot write " + file + ": " + platform::DescribeFileError(error));
}

DownloadOutcome TransferFailure(const CurlLibrary& curl, CURLcode code, const char* errorBuffer,
                                const Transfer& transfer, const DownloadRequest& request) {
    // ProgressCheck returns 1 for both a stop request and the cancel flag, so the reason is told
    // apart here.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return Failure(DownloadStatus::kAborted,
                       platform::StopRequested() ? "stopped by a stop request" : "cancelled");
    // A write error counts as a file failure only when WriteBlock recorded one.
    if (code == CURLE_WRITE_ERROR && transfer.writeError != 0)
        return FileFailure(request.file, transfer.writeError);
    std::string text = curl.easyStrerror(code);
    // Appends libcurl's detail text when the buffer holds any.
    if (*errorBuffer) text += std::string(": ") + errorBuffer;
    return Failure(DownloadStatus::kTransferFailed, text);
}

// The size the last response announced, -1 when it named none.
curl_off_t AnnouncedSize(const CurlLibrary& curl, CURL* handle) {
    curl_off_t size = -1;
    // The size stays -1 if the query fails; libcurl also reports -1 when no size was announced.
    if (curl.easyGetinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK) return -1;
    return size;
}

// Puts the complete file in place as the request says.
DownloadOutcome PutInPlace(Transfer& transfer, const DownloadRequest& request) {
    DownloadOutcome outcome;
    // Starts as done; every failure path returns another outcome instead.
    outcome.status = DownloadStatus::kDone;
    platform::AtomicFileWriter& writer = transfer.writer;
    if (request.existing == ExistingTarget::kReplace) {
        // kReplace commits over any existing target.
        const int error = writer.Commit();
        return error == 0 ? outcome : FileFailure(request.file, error);
    }
    if (request.existing == ExistingTarget::kMoveAside) {
        // The existing target is renamed and its new name recorded in movedAside. On failure the
        // error names the first aside name.
        const int moved = MoveAside(writer.Target(), outcome.movedAside);
        if (moved != 0) return FileFailure(AsideName(writer.Target(), 1), moved);
    }
    // kKeepExisting makes the commit fail with EEXIST instead of overwriting.
    const int error = writer.Commit(platform::AtomicFileWriter::kKeepExisting);
    if (error == 0) return outcome;
    // Undoes the move-aside, so a failed commit leaves the original target where it was.
    if (!outcome.movedAside.empty()) MoveBack(outcome.movedAside, writer.Target());
    if (error == EEXIST)
        return Failure(DownloadStatus::kTargetExists, request.file + " exists already");
    return FileFailure(request.file, error);
}

}  // namespace

DownloadOutcome DownloadToFile(const DownloadRequest& request, DownloadProgress& progress) {
    // Rejected before the library or the file is touched.
    const std::string problem = CheckDownloadUrl(request.url);
    if (!problem.empty()) return Failure(DownloadStatus::kBadUrl, problem);
    const CurlLibrary& curl = Curl();
    if (!curl.Usable())
        return Failure(DownloadStatus::kNoTransport, "Downloads need libcurl: " + curl.problem);
    // Reset so the caller's counters describe only this download.
    progress.received = 0;
    progress.total = -1;
    Transfer transfer{{}, progress, 0};
    if (const int error = transfer.writer.Open(request.file, kNewFileMode); error != 0)
        return FileFailure(request.file, error);
    // A new handle per call, released by CurlHandle on every return path.
    CurlHandle handle(curl);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!handle.Get() || !ApplyOptions(curl, handle.Get(), request, transfer, errorBuffer))
        return Failure(DownloadStatus::kTransferFailed, "libcurl refused the transfer's settings");
    const CURLcode code = curl.easyPerform(handle.Get());
    if (code != CURLE_OK) return TransferFailure(curl, code, errorBuffer, transfer, request);
    // A body shorter than its announced size is a broken transfer, whatever
    // the protocol reported.
    const curl_off_t announced = AnnouncedSize(curl, handle.Get());
    // An announced 1000 bytes with 900 received fails here. A size of -1 skips the check.
    if (announced >= 0 && static_cast<std::uint64_t>(announced) != progress.received.load())
        return Failure(DownloadStatus::kTransferFailed,
                       "the server sent " + std::to_string(progress.received.load()) +
                           " bytes of the " + std::to_string(announced) + " it announced");
    return PutInPlace(transfer, request);
}

long LoadDownloadTimeoutSeconds() {
    const int seconds = GetProfileInt(kDownloadSection, "Timeout",
                                      static_cast<int>(kDefaultDownloadTimeoutSeconds));
    // Zero or negative profile values fall back to the default.
    return seconds > 0 ? seconds : kDefaultDownloadTimeoutSeconds;
}

std::string LoadDownloadCaFile() {
    // An empty result leaves libcurl's default store, as ApplyOptions shows.
    return GetProfileString(kDownloadSection, "CAFile");
}
