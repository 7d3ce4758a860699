// The one-line FTP commands: making, removing and renaming. Each is sent
// with the absolute path, before libcurl's own directory change.
#include <initializer_list>

#include "ftp_session.h"

namespace {

// The "on" value for libcurl's long-valued switches; with CURLOPT_NOBODY below it asks for no data
// transfer, so the request only logs in and runs the quoted commands.
constexpr long kOn = 1;

// One command of a request: an FTP verb and the path it acts on, resolved against the session's
// directory before sending. The path is held by pointer, so the string must live until
// SendCommands returns.
struct RemoteCommand {
    const char* verb;
    const std::string* path;
};

// Sends the commands in one request; each must succeed.
int SendCommands(const char* what, std::initializer_list<RemoteCommand> commands) {
    // The lock is held for the whole request, so the session cannot be swapped or closed while the
    // commands run.
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    FtpSession* session = ActiveSession(state);
    if (!session) return 0;
    CurlList list(session->curl);
    std::string described;
    for (const RemoteCommand& command : commands) {
        const std::optional<std::string> path =
            ResolveRemotePath(session->directory, *command.path);
        // An empty path, or one with a line break or NUL, stops the request before anything is
        // sent.
        if (!path) return FtpFailed(state, std::string(what) + ": no remote path is named");
        if (!list.Append(std::string(command.verb) + " " + *path))
            return FtpFailed(state, "out of memory");
        // Builds "a" for one path and "a to b" for a rename, for the failure text.
        described += (described.empty() ? "" : " to ") + *path;
    }
    // PrepareFtpRequest resets every option on the handle, so NOBODY and the quote list must be
    // set after it.
    if (!PrepareFtpRequest(state, *session, session->baseUrl)) return 0;
    session->curl.easySetopt(session->handle.Get(), CURLOPT_NOBODY, kOn);
    session->curl.easySetopt(session->handle.Get(), CURLOPT_QUOTE, list.Get());
    const bool ok = PerformFtpRequest(state, *session, std::string(what) + " " + described);
    // Cleared so the handle holds no pointer to this call's command list once it is gone.
    session->curl.easySetopt(session->handle.Get(), CURLOPT_QUOTE, nullptr);
    return ok ? 1 : 0;
}

}  // namespace

int Ftp_CreateDirectory(const std::string& directory) {
    return SendCommands("creating", {{"MKD", &directory}});
}

int Ftp_RemoveDirectory(const std::string& directory) {
    return SendCommands("removing the directory", {{"RMD", &directory}});
}

int Ftp_DeleteFile(const std::string& file) {
    return SendCommands("deleting", {{"DELE", &file}});
}

int Ftp_RenameFile(const std::string& from, const std::string& to) {
    // Both commands go in one request, RNFR before RNTO, and each path is resolved against the
    // same directory.
    return SendCommands("renaming", {{"RNFR", &from}, {"RNTO", &to}});
}
