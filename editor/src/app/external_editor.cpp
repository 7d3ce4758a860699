#include "app/external_editor.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "common/profile.h"
#include "platform/paths.h"
#include "platform/processes.h"

namespace {

constexpr const char* kSystemSection = "System";
constexpr const char* kEditorKey = "Editor";

bool IsRunnable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindEditorProgram(const std::string& setting) {
    // Found where any program command looks; the editor must also be runnable.
    const std::string found = platform::SearchProgram(setting);
    return IsRunnable(found) ? found : std::string{};
}

bool StartExternalEditor(const std::string& file, std::string* error) {
    const std::string setting = GetProfileString(kSystemSection, kEditorKey, "");
    if (setting.empty()) {
        if (error)
            *error = std::string("No external editor is set: choose a program for the setting ") +
                     kEditorSettingName + ".";
        return false;
    }
    const std::string program = FindEditorProgram(setting);
    if (program.empty()) {
        if (error)
            *error = "The external editor \"" + setting + "\" (setting " + kEditorSettingName +
                     ") is not a program that can be run.";
        return false;
    }
    platform::SpawnRequest request;
    request.executable = program;
    request.argv = {setting, file};
    int spawnError = 0;
    const pid_t pid = platform::SpawnProcess(request, spawnError);
    if (pid < 0) {
        if (error)
            *error = "The external editor \"" + program +
                     "\" could not be started: " + std::strerror(spawnError) + ".";
        return false;
    }
    // The editor lives on its own; this only collects its exit status so that
    // it leaves no zombie behind. Nothing waits for the thread.
    std::thread([pid] { platform::ReapChild(pid); }).detach();
    return true;
}
