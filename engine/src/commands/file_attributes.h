#pragma once
// File attributes of the macro language on Linux files:
//
//   ReadOnly   no write bit set (set: all write bits off; clear: owner may write)
//   Hidden     the name starts with "." (set and clear rename the file)
//   Directory  a directory (cannot be set or cleared)
//   Archive, System, Temporary
//              the extended attribute "user.orvandel.<name>" exists; on a file
//              system without user extended attributes they read as clear and
//              cannot be set
//   Normal     none of the others; setting it clears ReadOnly, Archive, System
//              and Temporary (the name, and so Hidden, stays as it is)
#include <optional>
#include <string>

enum class FileAttribute { Normal, Archive, Hidden, ReadOnly, System, Temporary, Directory };

// The keyword, compared without regard to case.
std::optional<FileAttribute> ParseFileAttribute(const std::string& keyword);
// 0, or the errno that kept the question from being answered.
int TestFileAttribute(const std::string& path, FileAttribute attribute, bool& set);
// 0, or the errno of the failure (ENOTSUP for what cannot be changed here).
int ChangeFileAttribute(const std::string& path, FileAttribute attribute, bool on);
