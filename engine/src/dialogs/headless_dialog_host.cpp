#include "engine/dialog_host.h"
#include "engine/ov_engine.h"

namespace {

CHeadlessDialogHost g_headless;
IDialogHost* g_host = &g_headless;

}  // namespace

int CHeadlessDialogHost::MessageBox(const std::string& text, const std::string& caption, unsigned,
                                    unsigned) {
    COVEngine::OVLogError("No display for the message box \"%s\", answered Cancel: %s",
                          caption.c_str(), text.c_str());
    return kIdCancel;
}

int CHeadlessDialogHost::InputBox(const std::string& prompt, const std::string& caption,
                                  std::string& answer) {
    COVEngine::OVLogError("No display for the input box \"%s\", answered Cancel: %s",
                          caption.c_str(), prompt.c_str());
    answer.clear();
    return kIdCancel;
}

IDialogHost& GetDialogHost() {
    return *g_host;
}

void SetDialogHost(IDialogHost* host) {
    g_host = host ? host : &g_headless;
}
