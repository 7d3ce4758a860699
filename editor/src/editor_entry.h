#pragma once
// What `ov` hands the editor window library, which it loads only when a
// window is to open (so that `ov file /r` never loads Qt):
//   extern "C" int VeskRunEditor(const EditorStart* start);
// It runs the window until it closes and answers the process exit code: the
// engine's exit code, or kEditorNoDisplay when no window can be shown.

struct EditorStart {
    const char* fileName = "";  // the macro to open; empty: a new one
    bool hideSplash = false;
    bool idleInit = true;
    int argc = 0;  // the process's own arguments, for the toolkit
    char** argv = nullptr;
};

using RunEditorFunction = int (*)(const EditorStart*);
inline constexpr const char* kRunEditorSymbol = "VeskRunEditor";
inline constexpr const char* kEditorLibraryName = "libVeskOVEditor.so";

// The window system cannot be reached (no DISPLAY, or it does not answer).
inline constexpr int kEditorNoDisplay = 116;
