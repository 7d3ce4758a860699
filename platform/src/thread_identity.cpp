/*
 * Reads, switches and looks up the effective user, group and supplementary groups of the calling
 * thread. The set calls go through raw syscalls, which on Linux change only the calling thread's
 * credentials, whereas the libc wrappers change them for every thread. UserIdentity fills a
 * ThreadIdentity from the password and group databases, and SwitchThreadIdentity can apply it. A
 * CurrentThreadIdentity taken before switching lets the caller switch back.
 */
#include "platform/thread_identity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

// setres*id's "leave this one as it is".
constexpr long kUnchanged = -1;

int SetGroups(const std::vector<gid_t>& groups) {
    // Returns 0 on success, otherwise the errno of the call.
    return syscall(SYS_setgroups, groups.size(), groups.data()) == 0 ? 0 : errno;
}

int SetEffectiveGid(gid_t gid) {
    // Only the effective ID changes; the real and saved IDs stay as they are.
    return syscall(SYS_setresgid, kUnchanged, static_cast<long>(gid), kUnchanged) == 0 ? 0 : errno;
}

int SetEffectiveUid(uid_t uid) {
    return syscall(SYS_setresuid, kUnchanged, static_cast<long>(uid), kUnchanged) == 0 ? 0 : errno;
}

}  // namespace

ThreadIdentity CurrentThreadIdentity() {
    ThreadIdentity identity;
    identity.uid = static_cast<uid_t>(syscall(SYS_geteuid));
    identity.gid = static_cast<gid_t>(syscall(SYS_getegid));
    const long count = syscall(SYS_getgroups, 0, nullptr);
    if (count > 0) {
        identity.groups.resize(static_cast<std::size_t>(count));
        const long read = syscall(SYS_getgroups, count, identity.groups.data());
        // If the second call fails, the group list ends up empty.
        identity.groups.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    }
    return identity;
}

int SwitchThreadIdentity(const ThreadIdentity& identity) {
    const ThreadIdentity before = CurrentThreadIdentity();
    // Groups can change only with root's rights, so they go first and the
    // user last; going back, the user (root again) comes first.
    if (before.uid != 0 && identity.uid == 0) {
        if (int error = SetEffectiveUid(identity.uid)) return error;
    }
    int error = SetGroups(identity.groups);
    if (!error) error = SetEffectiveGid(identity.gid);
    if (!error) error = SetEffectiveUid(identity.uid);
    // On any failure the thread regains root, then restores the old groups, gid and uid in that
    // order. These results are not checked, and the first error is what is returned.
    if (error) {
        SetEffectiveUid(0);
        SetGroups(before.groups);
        SetEffectiveGid(before.gid);
        SetEffectiveUid(before.uid);
    }
    return error;
}

namespace {

constexpr long kFallbackPasswdBufferSize = 16384;

}  // namespace

int UserIdentity(const std::string& user, ThreadIdentity& identity) {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, so the buffer then starts at 16384 bytes.
    std::string buffer(static_cast<size_t>(size > 0 ? size : kFallbackPasswdBufferSize), '\0');
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // ERANGE means the buffer is too small, so it is doubled and the lookup tried again.
    while ((error = ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE)
        buffer.resize(buffer.size() * 2);
    // No entry and no error means the user does not exist, which is reported as ENOENT.
    if (!found) return error ? error : ENOENT;
    identity.uid = found->pw_uid;
    identity.gid = found->pw_gid;
    int count = 0;
    ::getgrouplist(found->pw_name, found->pw_gid, nullptr, &count);
    identity.groups.resize(static_cast<size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, identity.groups.data(), &count) < 0)
        return ENOMEM;
    identity.groups.resize(static_cast<size_t>(count));
    return 0;
}

}  // namespace platform
