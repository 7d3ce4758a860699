/*
 * Builds the TOML text of one task for `--add`: a description, one [trigger] table and an
 * [[action]] table for each action given. AddedTaskText first requires an action, then TriggerText
 * requires exactly one trigger option and writes its table. Every user string goes through Quoted,
 * and file paths are made absolute against the current directory before they are written. `now`
 * sets next_run for an interval trigger and places the first run of a daily one.
 */
#include "add_task.h"

#include <cstdio>
#include <filesystem>

namespace tidewatch {
namespace {

constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// "09:00" or "09:00:30" as seconds of the day.
bool ParseClock(const std::string& text, int& seconds) {
    int hour = 0, minute = 0, second = 0;
    char extra = 0;
    // %2d reads at most two digits, so "123:00" stops after "12" and is refused. A character after
    // full seconds fills the fourth field and is refused too, as in "09:00:30x".
    const int fields = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &extra);
    if (fields < 2 || fields > 3 || hour < 0 || hour >= kHoursPerDay || minute < 0 ||
        minute >= kMinutesPerHour || second < 0 || second >= kSecondsPerMinute)
        return false;
    // "09:00:30" gives (9*60+0)*60+30 = 32430 seconds.
    seconds = (hour * kMinutesPerHour + minute) * kSecondsPerMinute + second;
    return true;
}

std::string Stamp(const COleDateTime& time) {
    return time.Format("%Y-%m-%dT%H:%M:%S");
}

// "2027-01-01T08:00" or with seconds, as a TOML local date-time.
bool OnceStamp(const std::string& text, std::string& stamp) {
    for (const char c : text)
        if (!(c >= '0' && c <= '9') && c != '-' && c != ':' && c != 'T') return false;
    // Only the characters are checked, not the layout. A text exactly as long as a stamp without
    // seconds (16 characters) gets ":00" added, and any other length passes unchanged.
    const std::size_t withoutSeconds = std::string("2027-01-01T08:00").size();
    stamp = text.size() == withoutSeconds ? text + ":00" : text;
    return true;
}

bool TriggerText(const AddRequest& add, const COleDateTime& now, std::string& text,
                 std::string& error) {
    // Each bool counts as 0 or 1, so this counts how many trigger options were given.
    const int triggers = !add.every.empty() + !add.daily.empty() + !add.once.empty() + add.atStart +
                         !add.whenFile.empty();
    if (triggers != 1) {
        error = "--add needs one of --every, --daily, --once, --at-start, --when-file";
        return false;
    }
    if (!add.weekdays.empty() && add.every.empty() && add.daily.empty()) {
        error = "--weekdays goes with --every or --daily";
        return false;
    }
    // Only a nonzero digit is required: "0m" is refused, and "10m" passes because of its 1. The
    // duration itself is not parsed here.
    if (!add.every.empty() && add.every.find_first_of("123456789") == std::string::npos) {
        error = "--every needs a duration above zero, like 10m";
        return false;
    }
    text = "[trigger]\n";
    if (!add.every.empty()) {
        text += "type = \"interval\"\nevery = " + Quoted(add.every) + "\nnext_run = " + Stamp(now) +
                "\n";
    } else if (!add.daily.empty()) {
        int seconds = 0;
        if (!ParseClock(add.daily, seconds)) {
            error = "--daily wants a time of day like 09:00, not " + add.daily;
            return false;
        }
        // This is today at the given clock time, moved a day on unless it is after now: "09:00"
        // asked for at 10:00 first runs tomorrow at 09:00.
        COleDateTime first = now.GetDate() + seconds;
        if (first <= now) first = first + kSecondsPerDay;
        text += "type = \"daily\"\nnext_run = " + Stamp(first) + "\n";
    } else if (!add.once.empty()) {
        std::string stamp;
        if (!OnceStamp(add.once, stamp)) {
            error = "--once wants a local time like 2027-01-01T08:00, not " + add.once;
            return false;
        }
        text += "type = \"once\"\nnext_run = " + stamp + "\n";
    } else if (add.atStart) {
        text += "type = \"startup\"\n";
    } else {
        text += "type = \"file\"\ncondition = \"exists\"\nfile = " +
                Quoted(std::filesystem::absolute(add.whenFile).string()) + "\n";
    }
    if (!add.weekdays.empty()) text += "weekdays = " + Quoted(add.weekdays) + "\n";
    return true;
}

}  // namespace

bool AddedTaskText(const AddRequest& add, const COleDateTime& now, std::string& text,
                   std::string& error) {
    // The action is checked before the trigger, so a request that lacks both reports the missing
    // action.
    if (add.run.empty() && add.macro.empty()) {
        error = "--add needs an action: --run COMMAND or --macro FILE.ov";
        return false;
    }
    std::string trigger;
    if (!TriggerText(add, now, trigger, error)) return false;
    text = "description = " + Quoted(add.description) + "\n" + trigger;
    // --run and --macro may both be given, which yields two actions with the command first.
    if (!add.run.empty())
        text += "[[action]]\ntype = \"command\"\ncommand = " + Quoted(add.run) + "\n";
    if (!add.macro.empty())
        text += "[[action]]\ntype = \"macro\"\ncommand = " +
                Quoted(std::filesystem::absolute(add.macro).string()) + "\n";
    return true;
}

}  // namespace tidewatch
