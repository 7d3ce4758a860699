/*
 * Turns a ShortcutRequest into the text of a desktop entry whose Exec line runs the program on the
 * macro with /r, finds the folder for each ShortcutFolder through QStandardPaths, and writes the
 * entry there. CreateShortcut calls the other two in that order, then creates the folder when
 * needed and replaces any entry of the same name in one step through the platform file helpers.
 */
#include "frame/desktop_shortcut.h"

#include <QDir>
#include <QStandardPaths>
#include <cstring>

#include "platform/atomic_file.h"

namespace {

constexpr mode_t kEntryMode = 0755;
constexpr mode_t kFolderMode = 0755;
constexpr const char* kAutostartFolder = "/autostart";
constexpr const char* kEntrySuffix = ".desktop";

bool HasBreakingCharacter(const std::string& text) {
    // The length 3 is what puts the NUL into the set; built from the literal alone, the string
    // would end before it.
    return text.find_first_of(std::string("\n\r\0", 3)) != std::string::npos;
}

// A value of type string: backslash and control characters escaped.
std::string EscapeString(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else
            escaped += c;
    }
    return escaped;
}

// One argument of Exec in double quotes: '"', '`', '$' and '\' take a
// backslash, '%' is doubled (field codes), then the string escaping applies
// over the whole.
std::string QuoteExecArgument(const std::string& argument) {
    // Example: a"b%c becomes "a\"b%%c"; the string escaping applied afterwards to the whole Exec
    // value then doubles that backslash.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::optional<std::string> FormatDesktopEntry(const ShortcutRequest& request) {
    // A CR, LF or NUL in any one of the four fields rejects the whole entry, since each field
    // lands on a single key=value line.
    for (const std::string* text :
         {&request.programPath, &request.macroPath, &request.title, &request.workingDirectory})
        if (HasBreakingCharacter(*text)) return std::nullopt;
    const std::string exec =
        QuoteExecArgument(request.programPath) + " " + QuoteExecArgument(request.macroPath) + " /r";
    // The title serves as both Name and Comment; Exec is quoted first and string-escaped second,
    // in that order.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           EscapeString(request.title) + "\nComment=" + EscapeString(request.title) +
           "\nExec=" + EscapeString(exec) + "\nPath=" + EscapeString(request.workingDirectory) +
           "\nTerminal=false\n";
}

std::string ShortcutFolderPath(ShortcutFolder folder) {
    QString path;
    switch (folder) {
        case ShortcutFolder::kDesktop:
            path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            break;
        case ShortcutFolder::kStartMenu:
            path = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
            break;
        case ShortcutFolder::kStartupGroup:
            path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            // Only a known config folder gets the suffix, so an unknown one stays empty and
            // CreateShortcut reports it.
            if (!path.isEmpty()) path += kAutostartFolder;
            break;
        case ShortcutFolder::kDocuments:
            path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            break;
    }
    return path.toStdString();
}

bool CreateShortcut(ShortcutFolder folder, const ShortcutRequest& request, std::string* error) {
    const std::optional<std::string> entry = FormatDesktopEntry(request);
    const std::string directory = ShortcutFolderPath(folder);
    if (!entry || directory.empty()) {
        // When both checks fail, the line-break reason is the one reported.
        if (error) *error = !entry ? "the path holds a line break" : "the folder is not known here";
        return false;
    }
    // MakeDirectories answers an errno value, hence strerror; 0 is success.
    if (const int failure = platform::MakeDirectories(directory, kFolderMode); failure != 0) {
        if (error) *error = directory + ": " + std::strerror(failure);
        return false;
    }
    // The title goes into the file name as it is, so a second shortcut with the same title in the
    // same folder replaces the first.
    const std::string path = directory + "/" + request.title + kEntrySuffix;
    if (const int failure = platform::ReplaceFileAtomically(path, *entry, kEntryMode);
        failure != 0) {
        if (error) *error = path + ": " + platform::DescribeFileError(failure);
        return false;
    }
    return true;
}
