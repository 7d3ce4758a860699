#pragma once
// Copying one regular file whole: the copy behind the CopyFile and MoveFile
// commands across file systems and the file-operation action.
#include <string>

// Copies a regular file to a target that must not exist yet; the target
// appears whole, with the source's mode, or not at all, and a copy killed
// half way leaves nothing behind. Temporaries of the naming older versions
// used ("<target>.copy-<pid>", of a process that has ended) are removed
// first. 0, or an errno: EEXIST for an existing target (a link too),
// platform::kErrorNotRegularFile for a source that is a device or FIFO,
// platform::kErrorReadStopped after a stop request.
// With `replace` an existing regular file at the target (or at the end of
// its link chain) is replaced in one rename instead, keeping its mode.
int CopyWholeFile(const std::string& source, const std::string& target, bool replace = false);
