#pragma once
// Opens the editor window: loads the editor library from beside the
// engine's library (or the library path) and runs it.
#include <string>

#include "editor_entry.h"

// The process exit code of the editor; kEditorNoDisplay (with the reason on
// standard error) when there is no display or the library cannot be loaded.
int RunEditorWindow(const EditorStart& start);
