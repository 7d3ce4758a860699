#pragma once
// The file-system work of the file-operation action: wildcard names expanded,
// and one item (a file, a link or a whole directory) moved, copied, renamed
// or deleted. Each step answers 0 or an errno value (or a code of
// platform/atomic_file.h); nothing is ever written over a name that exists
// unless the caller allows it, and a stop ends the work between files with
// platform::kErrorReadStopped.
#include <functional>
#include <string>
#include <vector>

namespace fileop {

enum class Collision {
    kRefuse,   // EEXIST: nobody is there to confirm a replacement
    kReplace,  // the new item takes the existing name
    kRename,   // the new item gets a free name: "Copy of x", "Copy (2) of x"
};

struct StepOptions {
    Collision collision = Collision::kRefuse;
    // Directories are taken with their contents; without it they are refused.
    bool recursive = true;
    // Wildcards match files only.
    bool filesOnly = false;
    // Asked between files: true ends the work.
    std::function<bool()> stopping;
};

bool HasWildcards(const std::string& path);
// The paths a source names: itself, or the entries its wildcard ("*", "?" in
// the last part) matches, in name order. ENOENT when it names nothing.
int ExpandSource(const std::string& source, const StepOptions& options,
                 std::vector<std::string>& paths);
// The last part of a path.
std::string BaseName(const std::string& path);
int CopyItem(const std::string& source, const std::string& target, const StepOptions& options);
int MoveItem(const std::string& source, const std::string& target, const StepOptions& options);
int DeleteItem(const std::string& path, const StepOptions& options);

}  // namespace fileop
