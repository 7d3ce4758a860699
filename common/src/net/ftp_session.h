#pragma once
// What the FTP calls share: the process's one session (a libcurl handle
// whose connection every request reuses), the settings for later logins
// and transfers, and the last error. Every public call holds the lock for
// its whole run.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/ftp.h"
#include "curl_library.h"

struct FtpSearch {
    std::vector<FtpListEntry> entries;  // the matching entries
    std::size_t next = 0;               // the entry the next call gives
    bool active = false;
};

struct FtpSession {
    explicit FtpSession(const CurlLibrary& library) : curl(library), handle(library) {}
    const CurlLibrary& curl;
    CurlHandle handle;
    std::string baseUrl;  // "ftp://host:port/"
    std::string user;
    std::string password;
    bool passive = true;
    std::string directory = "/";  // the current remote directory, absolute
    bool hasMlsd = false;         // FEAT named MLST
    FtpSearch search;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct FtpState {
    std::mutex mutex;
    std::unique_ptr<FtpSession> session;
    bool ascii = false;
    int port = kDefaultFtpPort;
    std::string lastError;
};

FtpState& TheFtpState();

// The session for a call that needs one, with the last error cleared; null
// (and the error set) when nobody is logged in.
FtpSession* ActiveSession(FtpState& state);
// Sets the last error; 0 for the caller to return.
int FtpFailed(FtpState& state, const std::string& reason);

// Resets the handle's request options (its connection stays) and applies
// the session's: the URL, the login, the time-outs, the stop check, the
// transfer mode and the passive or active data connection.
bool PrepareFtpRequest(const FtpState& state, FtpSession& session, const std::string& url);
// Runs the prepared request; on failure the last error names `what` and
// libcurl's reason.
bool PerformFtpRequest(FtpState& state, FtpSession& session, const std::string& what);

// Remote paths: `path` taken relative to `directory` unless it starts with
// '/', with "." and ".." resolved ("/" for the root). Empty for an empty
// path or one holding a line break or NUL (which would end an FTP command
// early).
std::optional<std::string> ResolveRemotePath(const std::string& directory, const std::string& path);
// The URLs libcurl is given for an absolute directory (it changes into it)
// and for a file (it changes into the file's directory and names the file).
std::string FtpDirectoryUrl(const FtpSession& session, const std::string& directory);
std::string FtpFileUrl(const FtpSession& session, const std::string& file);

// "ftp://host:port/" for a server text ("host", "host:port", "[v6]:port",
// bare IPv6, optionally "ftp://host/"); empty with `problem` set when the
// text is not a host.
std::string FtpServerUrl(const std::string& server, int defaultPort, std::string& problem);
