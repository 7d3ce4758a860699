#pragma once
// COrvdlApp: the editor window's start and end. Makes the process's one
// QApplication (the engine's dialogs use it too), the splash, the document
// and the main window, opens the macro named on the command line, and
// answers the engine's exit code when the window closes.
#include "editor_entry.h"

class COrvdlApp {
  public:
    static int Run(const EditorStart& start);
};
