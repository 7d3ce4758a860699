#pragma once
// What the file, directory, drive and INI families share: paths written
// either way, result variables, and the system's text for an error.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "commands/dispatch.h"
#include "common/drive_map.h"
#include "engine/ov_engine.h"

// A parameter as a native path; nullopt for a drive letter without a mapping.
inline std::optional<std::string> PathParam(const CommandContext& ctx, int n) {
    return NativePath(ctx.Param(n));
}

// Stores into the result variable named by parameter n, when it is given.
inline void StoreResult(const CommandContext& ctx, int n, const std::string& value) {
    if (ctx.ParamCount() >= n && !ctx.Param(n).empty())
        COVEngine::SaveVariable(ctx.Param(n), value);
}

inline std::string SystemErrorText(int error) {
    return std::strerror(error);
}
