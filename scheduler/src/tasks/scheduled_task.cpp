/*
 * Publishes a scheduled task as two systemd user units: a .service that runs the program and a
 * .timer that starts it at the task's start time and frequency. SaveTask writes both files
 * atomically into the user's unit directory, then reloads systemd and enables the timer;
 * DeleteTask disables the timer and removes both files. A job counts as existing when its .timer
 * file is present. Times are held as local COleDateTime values converted from time_t.
 */
#include "scheduler/tasks/scheduled_task.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/logging.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

extern char** environ;

namespace {

COleDateTime FromTimeT(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // tm_sec can be 60 for a leap second; it is clamped to 59.
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

// A word of a unit file's command line: quoted, with the specifier and
// variable characters doubled.
std::string QuoteForUnit(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // For example, a%b"c becomes a%%b\"c inside the surrounding quotes.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        if (c == '$') out += '$';
        out += c;
    }
    return out + "\"";
}

std::string EscapeSpecifiers(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '$') out += c;
        // Percent and dollar signs are doubled, and line breaks are dropped so the text stays on
        // its one line of the unit file.
        if (c != '\n' && c != '\r') out += c;
    }
    return out;
}

// Runs systemctl --user with the arguments; true when it exits with 0.
bool RunSystemctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"systemctl", "--user"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other error counts as failure.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void CScheduledTask::SetStartDateTime(std::time_t start) {
    m_StartDateTime = FromTimeT(start);
}
void CScheduledTask::SetEndDate(std::time_t end) {
    m_EndDate = FromTimeT(end).GetDate();
}

void CScheduledTask::Reset() {
    *this = CScheduledTask();
}

std::string CScheduledTask::UnitBaseName(const std::string& name) {
    static const char* digits = "0123456789abcdef";
    std::string out = "orvandel-";
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || b == '_' || b == '.' || b == '-' || b == ':';
        // Each byte outside letters, digits and _.-: becomes \x followed by two lowercase hex
        // digits, so the space in "my job" gives my\x20job after the prefix.
        if (plain) {
            out += c;
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

std::string CScheduledTask::UnitDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0') return std::string(config) + "/systemd/user";
    const char* home = std::getenv("HOME");
    // With neither variable set, the path starts at /.config/systemd/user.
    return std::string(home != nullptr ? home : "") + "/.config/systemd/user";
}

bool CScheduledTask::IsServiceAvailable() {
    struct stat st {};
    return ::stat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode) &&
           !platform::SearchProgram("systemctl").empty();
}

std::string CScheduledTask::BuildTimerUnit(const std::string& name) const {
    const COleDateTime& s = m_StartDateTime;
    std::string calendar;
    switch (m_eFrequency) {
        case freqDaily:
            // Daily repeats at the start's time of day, so a start at 08:30:00 gives *-*-*
            // 08:30:00. Weekly adds the weekday and monthly fixes the day of the month. Any other
            // frequency runs once, at the full date.
            calendar = s.Format("*-*-* %H:%M:%S");
            break;
        case freqWeekly:
            calendar = s.Format("%a *-*-* %H:%M:%S");
            break;
        case freqMonthly:
            calendar = s.Format("*-*-%d %H:%M:%S");
            break;
        default:
            calendar = s.Format("%Y-%m-%d %H:%M:%S");
            break;
    }
    std::string text =
        "[Unit]\nDescription=" + EscapeSpecifiers(m_strComment.empty() ? name : m_strComment) +
        "\n\n";
    text += "[Timer]\nOnCalendar=" + calendar + "\nUnit=" + UnitBaseName(name) + ".service\n\n";
    text += "[Install]\nWantedBy=timers.target\n";
    return text;
}

std::string CScheduledTask::BuildServiceUnit(const std::string& name) const {
    std::string text =
        "[Unit]\nDescription=" + EscapeSpecifiers(m_strComment.empty() ? name : m_strComment) +
        "\n\n";
    text += "[Service]\nType=oneshot\n";
    // In the format, %%%% comes out as %% and $$ stays for systemd to turn into $, so the shell
    // compares today's yyyymmdd number with the end date's.
    if (m_EndDate.IsValid() && m_EndDate.GetSeconds() != 0) {
        // Timers have no end date: the service itself declines to run later.
        text += m_EndDate.Format(
            "ExecCondition=/bin/sh -c 'test \"$$(date +%%%%Y%%%%m%%%%d)\" -le %Y%m%d'\n");
    }
    if (!m_strStartingDir.empty())
        text += "WorkingDirectory=" + QuoteForUnit(m_strStartingDir) + "\n";
    text += "ExecStart=" + QuoteForUnit(m_strProgram);
    // Parameters are appended without quoting, so the unit splits them into words as written.
    if (!m_strParameters.empty()) text += " " + EscapeSpecifiers(m_strParameters);
    text += "\n";
    return text;
}

HRESULT CScheduledTask::SaveTask(const std::string& name, bool failIfExists) const {
    if (name.empty() || m_strProgram.empty()) return kScheduledTaskInvalidArgument;
    if (!IsServiceAvailable()) {
        ::LogError("Cannot save the job " + name + ": systemd is not running for this user");
        return kScheduledTaskNoService;
    }
    const std::string base = UnitDirectory() + "/" + UnitBaseName(name);
    // An existing job fails the save when failIfExists is set; otherwise it is deleted first, and
    // a failed deletion is returned as it is.
    if (IsFile(base + ".timer")) {
        if (failIfExists) return kScheduledTaskExists;
        const HRESULT deleted = DeleteTask(name);
        if (deleted != S_OK) return deleted;
    }
    // The service is written before the timer that names it. A failure at any step skips the later
    // steps and leaves the files already written in place.
    if (platform::MakeDirectories(UnitDirectory(), 0700) != 0 ||
        platform::ReplaceFileAtomically(base + ".service", BuildServiceUnit(name), 0600) != 0 ||
        platform::ReplaceFileAtomically(base + ".timer", BuildTimerUnit(name), 0600) != 0) {
        ::LogError("Cannot write the units of the job " + name + " in " + UnitDirectory());
        return kScheduledTaskFailed;
    }
    const std::string timer = UnitBaseName(name) + ".timer";
    // daemon-reload makes systemd read the new files before the timer is enabled and started.
    if (!RunSystemctl({"daemon-reload"}) || !RunSystemctl({"enable", "--now", timer})) {
        ::LogError("systemctl could not enable the job " + name);
        return kScheduledTaskFailed;
    }
    return S_OK;
}

HRESULT CScheduledTask::DeleteTask(const std::string& name) {
    if (name.empty()) return kScheduledTaskInvalidArgument;
    if (!IsServiceAvailable()) {
        ::LogError("Cannot delete the job " + name + ": systemd is not running for this user");
        return kScheduledTaskNoService;
    }
    const std::string base = UnitDirectory() + "/" + UnitBaseName(name);
    if (!IsFile(base + ".timer")) return kScheduledTaskNotFound;
    // The results of systemctl here are not checked; the return value rests only on removing the
    // .timer file.
    RunSystemctl({"disable", "--now", UnitBaseName(name) + ".timer"});
    const bool removed = ::unlink((base + ".timer").c_str()) == 0;
    ::unlink((base + ".service").c_str());
    RunSystemctl({"daemon-reload"});
    return removed ? S_OK : kScheduledTaskFailed;
}
