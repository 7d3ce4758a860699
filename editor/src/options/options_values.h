#pragma once
// Every value the settings dialog shows, with the dialog's own defaults
// (which differ from the start-up defaults for the splash screen and the two
// runtime options), read from and written to section "System".
#include <string>

#include "app/editor_settings.h"

struct OptionsValues {
    // Macro page.
    int keyDelay = 1;
    int stepDelay = 10;
    bool resetValues = true;
    bool resetTrace = true;
    // Editor page (the font is stored by its own button).
    EditorColors colors;
    std::string editor = "Notepad.exe";
    // Logs page.
    bool errorLogEnabled = true;
    std::string errorLog = "error.log";
    std::string eventLog = "event.log";
    std::string traceLog = "trace.log";
    // Other page.
    bool printLineNumbers = true;
    bool showSplashScreen = true;
};

// The delays' spin buttons stop at these; a larger number typed in is kept.
inline constexpr int kMinDelayMs = 0;
inline constexpr int kMaxSpinDelayMs = 10000;

OptionsValues LoadOptionsValues();
// Writes every value; false when the store refused one (the others are
// written all the same).
bool SaveOptionsValues(const OptionsValues& values);
