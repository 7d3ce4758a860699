#pragma once
// The process's one FTP session, through libcurl. Login opens the control
// connection; every later call reuses it. Remote paths are taken relative to
// the current remote directory (an absolute path starts with '/'). Every
// call answers 1 on success and 0 on failure, with the reason in
// Ftp_LastError(); without a logged-in session every call but the two
// settings fails. Each wait is bounded by the time-outs below and ends on a
// stop request (platform::StopRequested).
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ftp_listing.h"

// How long connecting, each server reply, and a transfer without progress
// may take.
inline constexpr long kFtpConnectTimeoutSeconds = 30;
inline constexpr long kFtpReplyTimeoutSeconds = 30;
inline constexpr long kFtpStallSeconds = 60;
inline constexpr int kDefaultFtpPort = 21;
// The largest listing text read for a search (about half a million entries).
inline constexpr std::size_t kMaxFtpListingBytes = std::size_t{64} << 20;

// False when libcurl cannot be loaded; Ftp_LastError() then says why
// ("Unable to locate the FTP functions of libcurl: ...").
bool Ftp_Available();
// Why the last call failed (empty after a success).
std::string Ftp_LastError();

// Logs in to `server` ("host", "host:port", "[v6]:port", optionally
// written as ftp://host) at the port of Ftp_UsePort unless the text has
// one. An earlier session is closed first. `passive`: passive transfers
// (EPSV, then PASV); otherwise active ones (PORT/EPRT on the address the
// control connection uses).
int Ftp_Login(const std::string& server, const std::string& user, const std::string& password,
              int passive);
int Ftp_Logout();
bool Ftp_LoggedIn();

int Ftp_CreateDirectory(const std::string& directory);
int Ftp_RemoveDirectory(const std::string& directory);
int Ftp_ChangeDirectory(const std::string& directory);
int Ftp_GetDirectory(std::string& directory);
int Ftp_RenameFile(const std::string& from, const std::string& to);
int Ftp_DeleteFile(const std::string& file);
// Sends a regular local file.
int Ftp_UploadFile(const std::string& local, const std::string& remote);
// Fetches into a new file beside `local` that replaces it only once the
// whole file has arrived: a failed download leaves an existing file as it
// was.
int Ftp_DownloadFile(const std::string& remote, const std::string& local);

// Lists the current remote directory (MLSD where the server offers it,
// LIST otherwise) and gives the first entry whose name matches `mask`
// ('*' any run, '?' one character; empty or "*.*" is every entry). An
// earlier search ends.
int Ftp_GetFirstFileInDirectory(const std::string& mask, std::string& name);
int Ftp_GetNextFileInDirectory(std::string& name);
// Whether `name` matches a search mask (see above); names are compared as
// the server writes them, case and all.
bool FtpMaskMatches(std::string_view name, std::string_view mask);
// About the current search entry; 0 when there is none.
int Ftp_IsDirectory();
int Ftp_GetFileSize(std::uint64_t& size);
int Ftp_GetFileProperties(FtpListEntry& entry);

// Settings for later transfers and logins: ASCII (line ends converted to
// and from CR LF on the wire) or binary (the default); the port (21).
void Ftp_UseAsciiTransfer(int ascii);
void Ftp_UsePort(int port);
