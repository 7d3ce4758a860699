// Dialogs without a display: each is written to the error log and answered
// Cancel at once, so an unattended run never waits for a person.
#include "engine/dialog_host.h"
#include "engine/ov_engine.h"

namespace {

// Every headless dialog ends here: one error-log line naming the kind of dialog, its caption and
// its text, followed by kIdCancel.
int AnswerCancel(const char* kind, const std::string& caption, const std::string& text) {
    COVEngine::OVLogError("No display for the %s \"%s\", answered Cancel: %s", kind,
                          caption.c_str(), text.c_str());
    return kIdCancel;
}

}  // namespace

int CHeadlessDialogHost::MessageBox(const MessageBoxRequest& request) {
    return AnswerCancel("message box", request.caption, request.text);
}

// The password flag is ignored and the answer string is left as the caller passed it.
int CHeadlessDialogHost::InputBox(const std::string& prompt, const std::string& caption, bool,
                                  std::string&) {
    return AnswerCancel("input box", caption, prompt);
}

// The output parameters are never written by any headless chooser, so callers must act on the
// Cancel result, not on chosen.
int CHeadlessDialogHost::ChooseFromList(const std::string& prompt, const std::string& caption,
                                        const std::vector<std::string>&, int&) {
    return AnswerCancel("list chooser", caption, prompt);
}

int CHeadlessDialogHost::ChooseDateTime(const std::string& prompt, const std::string& caption,
                                        DateTimeParts, DialogDateTime&) {
    return AnswerCancel("date and time chooser", caption, prompt);
}

int CHeadlessDialogHost::ChoosePrinter(const std::string& prompt, const std::string& caption,
                                       const std::vector<std::string>&, int, int&) {
    return AnswerCancel("printer chooser", caption, prompt);
}

int CHeadlessDialogHost::ChooseDrive(const std::string& prompt, const std::string& caption,
                                     const std::vector<DriveRow>&, int&) {
    return AnswerCancel("drive chooser", caption, prompt);
}

int CHeadlessDialogHost::ChooseDirectory(const std::string& start, std::string&) {
    // No caption is passed in, so a fixed one names the dialog in the log, with the start
    // directory logged as the text.
    return AnswerCancel("directory chooser", "Select Directory", start);
}

int CHeadlessDialogHost::ChooseFile(const std::string& directory, const std::string& mask,
                                    std::string&) {
    // The caption is built from the mask: a mask of *.txt logs Special Files (*.txt), with the
    // directory as the text.
    return AnswerCancel("file chooser", "Special Files (" + mask + ")", directory);
}

void CHeadlessDialogHost::ShowVariables(const std::vector<VariableRow>& variables) {
    // Only the number of rows is logged, for example "3 variables". The Cancel value is discarded
    // because this method returns nothing.
    AnswerCancel("variables list", "Variables", std::to_string(variables.size()) + " variables");
}
