#pragma once
// The view's way to the Command Wizard: Add and Edit build their line there.
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The line the user built, or nullopt when the wizard was cancelled.
// `commandName` chooses the command (Add); `line` loads an existing line
// (Edit); `labels` are the macro's labels for the label chooser.
std::optional<std::string> AskForCommandLine(QWidget* parent, const std::string& commandName,
                                             const std::string& line,
                                             const std::vector<std::string>& labels);
