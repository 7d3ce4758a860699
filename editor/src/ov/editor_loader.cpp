#include "editor_loader.h"

#include <cstdio>
#include <vector>

#include "engine/dialog_host.h"
#include "engine/ov_engine.h"
#include "platform/display.h"
#include "platform/dynamic_library.h"

namespace {

const platform::DynamicLibrary& EditorLibrary() {
    std::vector<std::string> names;
    const std::string beside = platform::DirectoryOfLoadedCode(
        reinterpret_cast<const void*>(&COVEngine::DefineGlobalVariables));
    // Beside the engine in a build tree; in its private directory once installed.
    if (!beside.empty()) {
        names.push_back(beside + "/" + kEditorLibraryName);
        names.push_back(beside + "/" + kModuleDirectoryName + "/" + kEditorLibraryName);
    }
    names.emplace_back(kEditorLibraryName);
    return platform::OptionalLibrary(names);
}

}  // namespace

int RunEditorWindow(const EditorStart& start) {
    // Qt would end the process when the display does not open: ask first.
    if (!platform::DisplayNamed() || !platform::DisplayAvailable()) {
        std::fputs(
            "ov: no display for the editor window (DISPLAY is not set or does not answer);"
            " run a macro without a window with /r\n",
            stderr);
        return kEditorNoDisplay;
    }
    const platform::DynamicLibrary& library = EditorLibrary();
    const auto run =
        library.Loaded() ? library.Function<RunEditorFunction>(kRunEditorSymbol) : nullptr;
    if (!run) {
        std::fprintf(stderr, "ov: the editor window cannot be loaded: %s\n",
                     library.LastError().c_str());
        return kEditorNoDisplay;
    }
    return run(&start);
}
