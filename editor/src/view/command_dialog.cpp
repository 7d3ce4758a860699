/*
 * Runs the Command Wizard modally. An existing line takes precedence; the command name is used
 * only when the line is empty.
 */
#include "view/command_dialog.h"

#include "wizard/edit_dlg.h"

std::optional<std::string> AskForCommandLine(QWidget* parent, const std::string& commandName,
                                             const std::string& line,
                                             const std::vector<std::string>& labels) {
    CEditDlg wizard(parent);
    wizard.SetLabels(labels);
    if (!line.empty())
        wizard.SetLine(line);
    else
        wizard.SetCommandName(commandName);
    if (wizard.exec() != QDialog::Accepted) return std::nullopt;
    return wizard.Line();
}
