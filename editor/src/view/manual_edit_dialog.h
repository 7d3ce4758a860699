#pragma once
// The "Edit Line" box: one macro line typed by hand, accepted only when it
// passes the syntax check ("Syntax check failed" opens the box again with
// the text as typed).
#include <optional>
#include <string>

class QWidget;

inline constexpr const char* kEditLineTitle = "Edit Line";
inline constexpr const char* kSyntaxFailedText = "Syntax check failed";
inline constexpr const char* kLineEditObjectName = "macroLineEdit";

// The line as accepted, or nothing when the box was cancelled.
std::optional<std::string> AskForMacroLine(QWidget* parent, const std::string& initial);
