#pragma once
// The effective user, group and supplementary groups of the calling thread
// alone. The kernel keeps credentials per thread, but glibc's set*id
// wrappers change every thread of the process; these use the raw system
// calls, so a macro thread can act as another user while the rest of the
// program stays as it is. The real and saved ids are left alone, so a
// thread that started as root can switch back.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct ThreadIdentity {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// The calling thread's effective ids and supplementary groups.
ThreadIdentity CurrentThreadIdentity();
// Switches the calling thread to `identity`; 0, or an errno when refused,
// the thread then keeping what it had.
int SwitchThreadIdentity(const ThreadIdentity& identity);
// A user's ids and supplementary groups from the user database; 0, or an
// errno (ENOENT for a user there is not).
int UserIdentity(const std::string& user, ThreadIdentity& identity);

}  // namespace platform
