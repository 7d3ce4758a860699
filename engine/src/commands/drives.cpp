// Drives: GetDriveInfo, MapDrive, UnmapDrive and SetDriveLabel, over the
// drive map (common/drive_map.h), which maps letters to directories.
#include <mntent.h>
#include <sys/stat.h>

#include <cstdio>

#include "commands/file_support.h"
#include "common/drive_info.h"
#include "common/text_case.h"
#include "engine/macro_errors.h"

namespace {

// "C", "C:" and "C:\" name the drive C; anything else names none.
std::optional<char> DriveLetter(const std::string& text) {
    if (text.empty() || !IsDriveLetter(text[0])) return std::nullopt;
    const std::string rest = text.substr(1);
    if (rest.empty() || rest == ":" || rest == ":\\" || rest == ":/") return ToUpperAscii(text[0]);
    return std::nullopt;
}

int GetDriveInfoCommand(CommandContext& ctx) {
    const auto letter = DriveLetter(ctx.Param(1));
    if (!letter) return 0;
    const std::string& item = ctx.Param(2);
    if (EqualsNoCase(item, "Type")) {
        StoreResult(ctx, 3, GetDriveTypeText(*letter));
        return 1;
    }
    const auto info = GetDriveInfo(*letter);
    if (!info) return 0;
    std::string value;
    if (EqualsNoCase(item, "VolumeName")) {
        value = info->volumeName;
    } else if (EqualsNoCase(item, "SerialNumber")) {
        value = std::to_string(info->serialNumber);
    } else if (EqualsNoCase(item, "FileSystem")) {
        value = info->fileSystem;
    } else if (EqualsNoCase(item, "Size") || EqualsNoCase(item, "Free")) {
        const std::string constant =
            std::string("DISK_") + *letter + (EqualsNoCase(item, "Size") ? "_SIZE" : "_FREE");
        value = COVEngine::TranslateStringIfSystemConstant(constant);
    } else if (EqualsNoCase(item, "PercentUsed")) {
        value = std::to_string(info->PercentUsed());
    } else {
        return 0;
    }
    StoreResult(ctx, 3, value);
    return 1;
}

// The directory where a share is mounted ("\\server\share" or
// "//server/share" as the mount table shows it), or empty.
std::string MountedShare(const std::string& share) {
    std::string wanted = share;
    for (char& c : wanted)
        if (c == '\\') c = '/';
    std::string found;
    std::FILE* table = ::setmntent("/proc/self/mounts", "r");
    if (table == nullptr) return found;
    while (const mntent* entry = ::getmntent(table))
        if (EqualsNoCase(entry->mnt_fsname, wanted)) found = entry->mnt_dir;
    ::endmntent(table);
    return found;
}

bool IsConnectMode(const std::string& mode) {
    return mode.empty() || EqualsNoCase(mode, "PromptForInfo") ||
           EqualsNoCase(mode, "UseVariables") || EqualsNoCase(mode, "Default") ||
           EqualsNoCase(mode, "None");
}

// A letter takes a local directory, or a share that is mounted already:
// mounting needs privileges a macro does not have.
int MapDrive(CommandContext& ctx) {
    const auto letter = DriveLetter(ctx.Param(1));
    if (!letter) {
        ctx.macro.RecordError(kMacroErrorBadDriveLetter);
        return 0;
    }
    if (!IsConnectMode(ctx.ParamCount() >= 3 ? ctx.Word(3) : "")) return 0;
    const std::string& share = ctx.Param(2);
    std::string directory =
        share.rfind("\\\\", 0) == 0 || share.rfind("//", 0) == 0 ? MountedShare(share) : "";
    if (directory.empty()) directory = NativePath(share).value_or("");
    struct stat st {};
    if (directory.empty() || directory[0] != '/' || ::stat(directory.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        COVEngine::OVLogError("MapDrive %c: %s is neither a directory nor a mounted share", *letter,
                              share.c_str());
        return 0;
    }
    return MapDriveLetter(*letter, directory) ? 1 : 0;
}

int UnmapDrive(CommandContext& ctx) {
    const auto letter = DriveLetter(ctx.Param(1));
    if (!letter) {
        ctx.macro.RecordError(kMacroErrorBadDriveLetter);
        return 0;
    }
    return UnmapDriveLetter(*letter) ? 1 : 0;
}

// Labels belong to file systems and need their own tools and privileges.
int SetDriveLabel(CommandContext& ctx) {
    return ctx.Fail(kMacroErrorUnsupported,
                    "file system labels cannot be changed from a macro on this system");
}

}  // namespace

void RegisterDrivesCommands(DispatchTable& table) {
    table.Register(kCmdGetDriveInfo, GetDriveInfoCommand);
    table.Register(kCmdMapDrive, MapDrive);
    table.Register(kCmdUnmapDrive, UnmapDrive);
    table.Register(kCmdSetDriveLabel, SetDriveLabel);
}
