#pragma once
// Moving an existing file out of a download's way, and back when the new
// file could not be put in its place.
#include <string>

// Renames `path` to the first free AsideName (never over another file). 0
// with `movedTo` set, 0 with `movedTo` empty when `path` does not exist, or
// an errno (EEXIST when every number is taken).
int MoveAside(const std::string& path, std::string& movedTo);
// Undoes MoveAside when `path` is still free; 0 or an errno.
int MoveBack(const std::string& movedTo, const std::string& path);
