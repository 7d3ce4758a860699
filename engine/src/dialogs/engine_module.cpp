/*
 * Finds a companion library by file name. It tries the directory holding the engine's own code,
 * then that directory's module subdirectory, then the bare name, and hands the candidates in that
 * order to OptionalLibrary.
 */
#include "engine/engine_module.h"

#include <string>
#include <vector>

#include "engine/dialog_host.h"

const platform::DynamicLibrary& EngineModule(const char* fileName) {
    std::vector<std::string> names;
    const std::string beside =
        platform::DirectoryOfLoadedCode(reinterpret_cast<const void*>(&EngineModule));
    // When the code's directory is unknown, only the bare name is tried.
    if (!beside.empty()) {
        names.push_back(beside + "/" + fileName);
        names.push_back(beside + "/" + kModuleDirectoryName + "/" + fileName);
    }
    names.emplace_back(fileName);
    return platform::OptionalLibrary(names);
}
