// INI files: GetFromIniFile and WriteToIniFile, with keys written as
// "[section]key". A relative file name is taken from the current
// directory, as every other file name of a macro is.
#include "commands/file_support.h"
#include "common/ini_file.h"
#include "platform/atomic_file.h"

namespace {

struct IniKey {
    std::string section;
    std::string key;
};

// "[section]key": a "[" first and a "]" after it.
std::optional<IniKey> ParseIniKey(const std::string& text) {
    const size_t close = text.find(']');
    if (text.empty() || text[0] != '[' || close == std::string::npos) return std::nullopt;
    return IniKey{text.substr(1, close - 1), text.substr(close + 1)};
}

int GetFromIniFile(CommandContext& ctx) {
    const auto path = PathParam(ctx, 1);
    const auto key = ParseIniKey(ctx.Param(2));
    std::string value;
    int error = 0;
    if (path && key) value = ReadIniValue(*path, key->section, key->key, &error).value_or("");
    // A missing file or key reads as empty; one that cannot be read is worth a line.
    if (error != 0)
        COVEngine::OVLogError("GetFromIniFile %s: %s", ctx.Param(1).c_str(),
                              platform::DescribeFileError(error).c_str());
    StoreResult(ctx, 3, value);
    return 1;
}

int WriteToIniFile(CommandContext& ctx) {
    const auto key = ParseIniKey(ctx.Param(2));
    const auto path = PathParam(ctx, 1);
    if (!key) {
        COVEngine::OVLogError("WriteToIniFile %s: the key \"%s\" is not of the form [section]key",
                              ctx.Param(1).c_str(), ctx.Param(2).c_str());
        return 0;
    }
    if (!path) {
        COVEngine::OVLogError("WriteToIniFile %s: the drive is not mapped", ctx.Param(1).c_str());
        return 0;
    }
    int error = 0;
    switch (WriteIniValue(*path, key->section, key->key, ctx.Param(3), &error)) {
        case IniResult::Ok:
            return 1;
        case IniResult::BadName:
            COVEngine::OVLogError(
                "WriteToIniFile %s: a section, key or value with a line break or bracket cannot be "
                "written",
                ctx.Param(1).c_str());
            return 0;
        default:
            COVEngine::OVLogError("WriteToIniFile %s: the file could not be written (%s)",
                                  ctx.Param(1).c_str(), platform::DescribeFileError(error).c_str());
            return 0;
    }
}

}  // namespace

void RegisterIniFilesCommands(DispatchTable& table) {
    table.Register(kCmdGetFromIniFile, GetFromIniFile);
    table.Register(kCmdWriteToIniFile, WriteToIniFile);
}
