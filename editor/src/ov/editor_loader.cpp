/*
 * Opens the editor window: it first checks that a display is named and answers, then loads the
 * editor library through EngineModule and calls its entry function. Every failure prints its
 * reason to standard error and returns kEditorNoDisplay.
 */
#include "editor_loader.h"

#include <cstdio>
#include <vector>

#include "engine/dialog_host.h"
#include "engine/engine_module.h"
#include "engine/ov_engine.h"
#include "platform/display.h"
#include "platform/dynamic_library.h"

namespace {

const platform::DynamicLibrary& EditorLibrary() {
    return EngineModule(kEditorLibraryName);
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
    // The symbol is looked up only in a loaded library; a failed load and a missing symbol both
    // leave run null and share one error path.
    const auto run =
        library.Loaded() ? library.Function<RunEditorFunction>(kRunEditorSymbol) : nullptr;
    if (!run) {
        std::fprintf(stderr, "ov: the editor window cannot be loaded: %s\n",
                     library.LastError().c_str());
        return kEditorNoDisplay;
    }
    // The entry function's return value is the editor's exit code.
    return run(&start);
}
