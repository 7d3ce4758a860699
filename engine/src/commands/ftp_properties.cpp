// FtpGetFileProperty(property, %var[, format]): a time of the current FTP
// search entry, formatted with strftime as GetDateTime does, or one of its
// flags as 1 or 0 (see ftp.cpp for what the flags can be here).
#include <array>
#include <ctime>

#include "commands/date_text.h"
#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/ftp.h"
#include "common/text_case.h"

namespace {

// Without a format, times are written as GetDate and GetTime write them.
constexpr const char* kDefaultTimeFormat = "%m/%d/%y %H:%M:%S";

enum class Time { kCreate, kWrite, kAccess };

struct TimeProperty {
    const char* name;
    Time time;
};

constexpr std::array<TimeProperty, 3> kTimes = {{
    {"CreateTime", Time::kCreate},
    {"WriteTime", Time::kWrite},
    {"AccessTime", Time::kAccess},
}};

struct FlagProperty {
    const char* name;
    bool (*value)(const FtpListEntry&);
};

bool Never(const FtpListEntry&) {
    return false;
}

constexpr std::array<FlagProperty, 10> kFlags = {{
    {"ArchivedFlag", Never},
    {"CompressedFlag", Never},
    {"DirectoryFlag", [](const FtpListEntry& e) { return e.isDirectory; }},
    {"EncryptedFlag", Never},
    {"HiddenFlag", Never},
    {"NormalFlag", [](const FtpListEntry& e) { return !e.isDirectory && !e.readOnly; }},
    {"OfflineFlag", Never},
    {"ReadOnlyFlag", [](const FtpListEntry& e) { return e.readOnly; }},
    {"SystemFlag", Never},
    {"TemporaryFlag", Never},
}};

std::optional<std::time_t> TimeOf(const FtpListEntry& entry, Time time) {
    if (time == Time::kCreate && entry.created) return entry.created;
    return entry.modified;
}

int StoreTime(CommandContext& ctx, const FtpListEntry& entry, Time time) {
    const std::optional<std::time_t> when = TimeOf(entry, time);
    if (!when) {
        COVEngine::OVLogError("%s: the listing gives no time for %s", ctx.CommandName().c_str(),
                              entry.name.c_str());
        return 0;
    }
    std::tm local{};
    localtime_r(&*when, &local);
    const std::string format =
        ctx.ParamCount() >= 3 && !ctx.Param(3).empty() ? ctx.Param(3) : kDefaultTimeFormat;
    StoreResult(ctx, 2, FormatTime(local, format));
    return 1;
}

}  // namespace

int FtpGetFileProperty(CommandContext& ctx) {
    if (!Ftp_Available()) return ctx.Fail(kMacroErrorUnsupported, Ftp_LastError());
    FtpListEntry entry;
    if (!Ftp_GetFileProperties(entry)) {
        COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), Ftp_LastError().c_str());
        return 0;
    }
    const std::string property = ctx.Word(1);
    for (const TimeProperty& time : kTimes)
        if (EqualsNoCase(property, time.name)) return StoreTime(ctx, entry, time.time);
    for (const FlagProperty& flag : kFlags) {
        if (!EqualsNoCase(property, flag.name)) continue;
        StoreResult(ctx, 2, flag.value(entry) ? "1" : "0");
        return 1;
    }
    return ctx.Fail(kMacroErrorIllegalParameter, "no property is called \"" + property + "\"");
}
