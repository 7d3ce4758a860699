/*
 * Parses the arguments of ov one at a time into public fields. "--help", "--version" and the
 * single-letter switches must match exactly, including case. vfile and var are matched by prefix
 * in any case. Any other argument becomes fileName if none is set yet, including an argument
 * starting with "/" that is not a switch; an unknown "-" option is dropped.
 */
#include "command_line_info.h"

#include "common/text_case.h"
#include "engine/ov_engine.h"

namespace {

// Strips only spaces and tabs.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "/var:%A = hello": the name and value around the first "=", trimmed.
void SetVariableFromSwitch(std::string_view text) {
    // The text must start with "%", and an argument with no "=" is ignored. "%A = hello" sets "%A"
    // to "hello", keeping the "%" in the name.
    if (text.empty() || text[0] != '%') return;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    COVEngine::SaveVariable(TrimBlanks(text.substr(0, equals)),
                            TrimBlanks(text.substr(equals + 1)));
}

// A switch with a value: the letters before the first ":" start with the
// switch name (in any case) and hold no "/".
bool IsValueSwitch(std::string_view flag, std::string_view name) {
    // Only the head's prefix is compared, so "VFILE:x" and "vfiles:x" both match "vfile".
    // "var/lib/x:y" has a "/" in its head and is therefore a path, not a switch.
    const size_t colon = flag.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view head = flag.substr(0, colon);
    return head.find('/') == std::string_view::npos && head.size() >= name.size() &&
           EqualsNoCase(head.substr(0, name.size()), name);
}

}  // namespace

void COrvdlCommandLineInfo::ParseParam(const std::string& argument) {
    if (argument == "--help") {
        showHelp = true;
        return;
    }
    if (argument == "--version") {
        showVersion = true;
        return;
    }
    // A lone "/" or "-" is too short to be a switch and becomes the file name.
    if (argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-')) {
        const std::string_view flag = std::string_view(argument).substr(1);
        if (flag == "r") {
            run = true;
            hideSplash = true;
            return;
        }
        if (flag == "h") {
            hideSplash = true;
            return;
        }
        if (flag == "i") {
            idleInit = false;
            return;
        }
        if (IsValueSwitch(flag, "vfile")) {
            // Everything after the first colon, further colons included, is the path.
            variablesFile = std::string(flag.substr(flag.find(':') + 1));
            return;
        }
        if (IsValueSwitch(flag, "var")) {
            SetVariableFromSwitch(flag.substr(flag.find(':') + 1));
            return;
        }
        // An unknown "/" argument falls through and becomes the macro name.
        if (argument[0] == '-') return;  // an unknown option
    }
    // Only the first plain argument counts; later ones are ignored.
    if (fileName.empty()) fileName = argument;
}

void COrvdlCommandLineInfo::ParseCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) ParseParam(argument);
}
