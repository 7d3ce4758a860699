#pragma once
// Downloads one URL (http, https or ftp) into a local file through libcurl.
//
// The data streams into an unnamed temporary file beside the target and is
// renamed into place only once the transfer is complete, so a failed,
// stalled or cancelled download leaves an existing file exactly as it was.
// Redirects are followed (at most kMaxDownloadRedirects, never to another
// scheme than the three); an HTTP error status (404, 500...) is a failure;
// a server that does not connect, or sends nothing, for the time-out ends
// the transfer. A stop request (platform::StopRequested) or the progress's
// cancel flag ends it as "aborted".
#include <atomic>
#include <cstdint>
#include <string>

inline constexpr long kDefaultDownloadTimeoutSeconds = 30;
inline constexpr long kMaxDownloadRedirects = 10;
// Settings of section "Download": "Timeout", the seconds a connection may
// take and a transfer may go without a byte (default 30); "CAFile", a PEM
// file of certificate authorities to trust (for private servers).
inline constexpr const char* kDownloadSection = "Download";

// Shared between the downloading thread and whoever shows its progress;
// DownloadToFile starts the counts afresh, and leaves `cancel` as it is.
struct DownloadProgress {
    std::atomic<std::uint64_t> received{0};
    // -1 while the size is not known (no Content-Length).
    std::atomic<std::int64_t> total{-1};
    std::atomic<bool> cancel{false};
};

// What happens to a file already at the target once the download is
// complete.
enum class ExistingTarget {
    kReplace,    // the new file takes its place
    kKeep,       // the download fails with kTargetExists
    kMoveAside,  // the old file is renamed "name (1).ext" (first free number)
};

struct DownloadRequest {
    std::string url;
    std::string file;
    ExistingTarget existing = ExistingTarget::kReplace;
    long timeoutSeconds = kDefaultDownloadTimeoutSeconds;
    // Certificate authorities to trust for https; empty: the system's.
    std::string caFile;
};

enum class DownloadStatus {
    kDone,
    kAborted,         // cancelled or stopped
    kBadUrl,          // refused before any connection
    kNoTransport,     // libcurl cannot be loaded
    kTransferFailed,  // connection, HTTP status, time-out, short body
    kFileFailed,      // the local file could not be written
    kTargetExists,    // ExistingTarget::kKeep and the file is there
};

struct DownloadOutcome {
    DownloadStatus status = DownloadStatus::kTransferFailed;
    // Why it failed, for the error log.
    std::string problem;
    // kMoveAside: where the old file went (empty when there was none).
    std::string movedAside;
};

DownloadOutcome DownloadToFile(const DownloadRequest& request, DownloadProgress& progress);

// Empty when `url` may be downloaded: an http, https or ftp URL with a host
// and no control characters (CR, LF...); else why not.
std::string CheckDownloadUrl(const std::string& url);

// The URL as logs and windows show it: a password in it ("user:secret@")
// becomes "***", and control characters (a line break that would start a
// forged log line) become '?'.
std::string UrlForDisplay(const std::string& url);

// The name an existing file moves to for kMoveAside: "report (3).txt" for
// "report.txt" and number 3; the number goes before the last extension of
// the last path part ("archive.tar (1).gz", ".profile (1)").
std::string AsideName(const std::string& path, unsigned number);

// The time-out and the CA file of the settings (section kDownloadSection).
long LoadDownloadTimeoutSeconds();
std::string LoadDownloadCaFile();
