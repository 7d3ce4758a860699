/*
 * Carries out --remote: finds a password, builds a CRemoteScheduler for the URL and checks that it
 * answered, then either prints its tasks in the same formats as a local --list or applies the same
 * ApplyEdit used on schedule files. Edits that change a task object in place are sent afterwards
 * by SendEdit.
 */
#include "remote_commands.h"

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "list_formats.h"
#include "report.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/remote_scheduler.h"
#include "text_commands.h"

namespace tidewatch {
namespace {

constexpr const char* kPasswordVariable = "TIDEWATCH_PASSWORD";

bool RemotePassword(std::string& password) {
    // An empty variable counts as unset and falls through to the stored control secret.
    if (const char* given = std::getenv(kPasswordVariable); given && *given) {
        password = given;
        return true;
    }
    std::string error;
    if (LoadControlSecret(password, error)) return true;
    // The reason the stored secret could not be loaded is passed on in the message.
    Complain(std::string("No password for the remote schedule: set ") + kPasswordVariable + " (" +
             error + " here)");
    return false;
}

// Sends what the edit changed in place; the others went to the service as
// they were made.
bool SendEdit(CRemoteScheduler& remote, const Options& options) {
    // Enable and disable change the task object returned by GetTask, so the changed task has to be
    // sent with SetTask; add, set and remove already went through AddTask, SetTask or DeleteTask.
    if (options.mode == Mode::enable || options.mode == Mode::disable) {
        CTask* task = nullptr;
        if (!remote.GetTask(options.taskId, task)) return false;
        remote.SetTask(*task);
    }
    // Reports whether the last change sent to the service went through.
    return remote.LastChangeSucceeded();
}

}  // namespace

int RemoteCommand(const Options& options) {
    std::string password;
    if (!RemotePassword(password)) return kExitUsage;
    CRemoteScheduler remote(options.remoteUrl, password);
    // With a certificate to trust, the schedule is read again so that the connection uses it.
    if (!options.soapCertificate.empty()) {
        remote.SetTrustedCertificates(options.soapCertificate);
        remote.ReadScheduler();
    }
    if (!remote.IsAlive()) {
        Complain("Cannot read the schedule at " + options.remoteUrl + ": " +
                 remote.GetRemoteError());
        // An unreachable or refusing service gives kExitNoDaemon, for listing and edits alike.
        return kExitNoDaemon;
    }
    if (options.mode == Mode::list) {
        PrintTaskList(remote, options.format);
        return 0;
    }
    std::string done;
    // A usage or missing-task error from the edit returns before anything else is sent.
    if (const int code = ApplyEdit(remote, options, done); code != 0) return code;
    if (!SendEdit(remote, options)) {
        Complain("The change did not reach " + options.remoteUrl + ": " + remote.GetRemoteError());
        return kExitNoDaemon;
    }
    std::printf("%s at %s\n", done.c_str(), options.remoteUrl.c_str());
    return 0;
}

}  // namespace tidewatch
