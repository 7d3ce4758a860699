// Registry commands on the settings store: GetFromRegistry, WriteToRegistry,
// WriteToRegistryInt, and the engine's key-path functions behind them.
#include <array>
#include <cstdlib>

#include "commands/file_support.h"
#include "common/text_case.h"
#include "engine/registry_access.h"
#include "platform/registry_store.h"

// The root name is the text before the first backslash and is matched case-insensitively against
// the four hives. For example, "hkey_current_user\Software\X" gives HKEY_CURRENT_USER and the
// subkey "Software\X". A bare root such as "HKEY_USERS" gives an empty subkey. An unknown root
// answers 0 and leaves `root` and `subKey` as they were.
int TranslateKeyPath(const std::string& path, HKEY& root, std::string& subKey) {
    static constexpr std::array<std::pair<const char*, HKEY>, 4> kRoots{{
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    }};
    const size_t slash = path.find('\\');
    // With no backslash, `slash` is npos, so the whole path is taken as the root name.
    const std::string rootName = path.substr(0, slash);
    for (const auto& [name, hive] : kRoots) {
        if (!EqualsNoCase(rootName, name)) continue;
        root = hive;
        subKey = slash == std::string::npos ? "" : path.substr(slash + 1);
        return 1;
    }
    return 0;
}

int WriteToRegistryString(const std::string& key, const std::string& valueName,
                          const std::string& value) {
    HKEY root{};
    std::string subKey;
    if (!TranslateKeyPath(key, root, subKey)) return 0;
    CRegistry registry(root);
    // The key is created (or opened) first. The value is written only when that succeeds, and the
    // && stops at the first failure.
    return registry.CreateKey(root, subKey.c_str()) &&
           registry.Write(valueName.c_str(), value.c_str());
}

int WriteToRegistryInt(const std::string& key, const std::string& valueName, int value) {
    HKEY root{};
    std::string subKey;
    if (!TranslateKeyPath(key, root, subKey)) return 0;
    CRegistry registry(root);
    return registry.CreateKey(root, subKey.c_str()) && registry.Write(valueName.c_str(), value);
}

std::string ReadFromRegistry(const std::string& key, const std::string& valueName) {
    HKEY root{};
    std::string subKey;
    if (!TranslateKeyPath(key, root, subKey)) return {};
    platform::registry::Value value;
    if (platform::registry::QueryValue(root, subKey, valueName, value) != platform::kErrorSuccess)
        return {};
    // Text is cut at its first NUL, and a DWORD is given in decimal. A value of any other type, or
    // one that cannot be read, yields empty text.
    if (value.IsText()) return value.data.substr(0, value.data.find('\0'));
    if (const auto number = value.AsDWord()) return std::to_string(*number);
    return {};
}

namespace {

// This always answers TRUE. A missing key or value stores empty text, which cannot be told apart
// from an empty value.
int GetFromRegistry(CommandContext& ctx) {
    StoreResult(ctx, 3, ReadFromRegistry(ctx.Param(1), ctx.Param(2)));
    return 1;
}

int WriteToRegistry(CommandContext& ctx) {
    return WriteToRegistryString(ctx.Param(1), ctx.Param(2), ctx.Param(3));
}

int WriteToRegistryIntCommand(CommandContext& ctx) {
    // When parameter 3 is not an integer, nothing is written and the command answers FALSE.
    const std::optional<int> value = ctx.ParamInt(3);
    return value ? WriteToRegistryInt(ctx.Param(1), ctx.Param(2), *value) : 0;
}

}  // namespace

void RegisterRegistryCommands(DispatchTable& table) {
    table.Register(kCmdGetFromRegistry, GetFromRegistry);
    table.Register(kCmdWriteToRegistry, WriteToRegistry);
    table.Register(kCmdWriteToRegistryInt, WriteToRegistryIntCommand);
}
