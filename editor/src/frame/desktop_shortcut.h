#pragma once
// "Create Shortcut": a desktop entry (a .desktop file) that runs the macro
// unattended, `ov "<macro>" /r`, in one of four folders.
#include <optional>
#include <string>

enum class ShortcutFolder { kDesktop, kStartMenu, kStartupGroup, kDocuments };

struct ShortcutRequest {
    std::string programPath;  // ov itself
    std::string macroPath;    // the macro's full path
    std::string title;        // the document's title: the entry's name
    std::string workingDirectory;
};

// The entry's text; nullopt when a path holds a character that a desktop
// entry cannot carry (a line break, a NUL).
std::optional<std::string> FormatDesktopEntry(const ShortcutRequest& request);

// The folder on this desktop; empty when it cannot be found.
std::string ShortcutFolderPath(ShortcutFolder folder);

// Writes "<folder>/<title>.desktop" (executable, so that file managers trust
// it); false with the reason in `error`.
bool CreateShortcut(ShortcutFolder folder, const ShortcutRequest& request, std::string* error);
