#pragma once
// A path cut into drive, directory, file name and extension, as Windows
// programs cut it: "C:\dir\sub\name.tar.gz" gives "C:", "\dir\sub\", "name.tar"
// and ".gz". Both "\" and "/" separate. Any part may be empty.
#include <string>
#include <string_view>

struct PathParts {
    std::string drive;      // "X:" or empty
    std::string directory;  // up to and including the last separator
    std::string fileName;   // up to the last dot of the name
    std::string extension;  // from the last dot of the name, the dot included
};

PathParts SplitPath(std::string_view path);
