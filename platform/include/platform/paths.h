#pragma once
// Where the suite keeps its files, and how it finds programs.
#include <string>

namespace platform {

// "$XDG_CONFIG_HOME/orvandel", or "~/.config/orvandel" when that is unset.
std::string UserConfigDirectory();

// "$ORVANDEL_MACHINE_DIR" when set, else "/var/lib/orvandel": the machine-wide
// settings (the hives that are not the current user's).
std::string MachineConfigDirectory();

// The directory of the running program, without a trailing slash.
std::string ProgramDirectory();

// Where the files the suite ships with (Templates.txt, Samples/) are
// installed: <prefix>/share/orvandel for a program in <prefix>/bin. A
// program run from its build tree finds them beside itself instead.
std::string InstalledDataDirectory();

// The current directory, or "." when it cannot be read.
std::string CurrentDirectory();

bool IsRegularFile(const std::string& path);

// Backslashes become slashes, so that paths written the Windows way work.
std::string WithForwardSlashes(std::string path);

// Finds a program file the way a user expects of a command name: a name with
// a directory part is taken as it stands; a bare name is looked for in the
// program's directory, the current directory and each directory of PATH.
// Each name is tried as given, then without a trailing ".exe". Returns the
// path found, or an empty string.
std::string SearchProgram(const std::string& name);

// The same for a program started in `directory`: a relative name is looked
// for there first, and a relative name with a directory part only there.
std::string SearchProgramFrom(const std::string& name, const std::string& directory);

}  // namespace platform
