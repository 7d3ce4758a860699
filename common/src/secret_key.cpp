/*
 * Loads the per-user secret key from secret.key in the user's config folder, or makes one when
 * none exists. The folder must belong to the user and must not be writable by others. The file
 * must be a regular file owned by the user, not a symbolic link, with no permissions for group or
 * others. Any breach is logged and refused rather than worked around. A file holds either the key
 * followed by its SHA-256 check or the bare key alone. A new key is random and written atomically
 * without replacing one that appeared in the meantime, then loaded again through the same checks.
 */
#include "secret_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/logging.h"
#include "crypto_library.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kCheckBytes = 32;  // SHA-256
constexpr std::size_t kFileBytes = kSecretKeyBytes + kCheckBytes;
constexpr mode_t kKeyMode = 0600;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kOthersMayWrite = 0022;
constexpr mode_t kOthersMayAccess = 0077;
constexpr mode_t kPermissionBits = 07777;

using Check = std::array<unsigned char, kCheckBytes>;

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string Octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & kPermissionBits));
    return text;
}

void Refuse(const std::string& why) {
    LogError("Secrets: " + why + "; no secret is scrambled or unscrambled");
}

bool FolderIsSafe(const std::string& folder) {
    struct stat st {};
    // A missing folder passes. Any other stat failure refuses without a log message.
    if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT;  // nothing there to misuse
    if (st.st_uid != ::geteuid()) {
        Refuse("the folder " + Quoted(folder) + " belongs to another user (uid " +
               std::to_string(st.st_uid) + ")");
        return false;
    }
    // Refuses when group or others have write permission on the folder.
    if ((st.st_mode & kOthersMayWrite) != 0) {
        Refuse("permissions " + Octal(st.st_mode) + " for the folder " + Quoted(folder) +
               " are too open: others could put a key there (chmod 700 it)");
        return false;
    }
    return true;
}

bool ComputeCheck(const unsigned char* key, Check& check) {
    const CryptoLibrary& crypto = LoadCrypto();
    unsigned int length = 0;
    // The digest must return 1 and report exactly kCheckBytes bytes.
    return crypto.Ready() &&
           crypto.digest(key, kSecretKeyBytes, check.data(), &length, crypto.sha256(), nullptr) ==
               1 &&
           length == kCheckBytes;
}

// Refused when the file is not the user's alone; its bytes otherwise.
KeyState ReadKeyFile(const std::string& path, std::string& bytes) {
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is reported below. O_NONBLOCK keeps
    // the open from blocking on a FIFO, which the regular-file test then refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) return KeyState::Missing;
    if (fd < 0) {
        Refuse(Quoted(path) + (errno == ELOOP
                                   ? " is a symbolic link: the key must be a file of its own"
                                   : " cannot be opened: " + platform::DescribeFileError(errno)));
        return KeyState::Refused;
    }
    struct stat st {};
    std::string why;
    // The checks use the opened descriptor, so they apply to the very file that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = Quoted(path) + " is not a regular file";
    else if (st.st_uid != ::geteuid())
        why = Quoted(path) + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    else if ((st.st_mode & kOthersMayAccess) != 0)
        why = "permissions " + Octal(st.st_mode) + " for " + Quoted(path) +
              " are too open (chmod 600 it)";
    // The buffer is one byte larger than a full file, so an oversized file reads more than
    // kFileBytes and KeyIsWhole rejects its size.
    char buffer[kFileBytes + 1];
    ssize_t n = -1;
    // The read is retried on EINTR and skipped entirely once a check has already failed.
    while (why.empty() && (n = ::read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (why.empty() && n < 0)
        why = Quoted(path) + " cannot be read: " + platform::DescribeFileError(errno);
    ::close(fd);
    if (!why.empty()) {
        Refuse(why);
        return KeyState::Refused;
    }
    bytes.assign(buffer, static_cast<std::size_t>(n));
    return KeyState::Loaded;
}

// A key that does not hold together is kept as it is for the user to restore.
bool KeyIsWhole(const std::string& path, const std::string& bytes) {
    std::string why;
    // Either size is accepted; a bare key of kSecretKeyBytes carries no check to verify.
    if (bytes.size() != kFileBytes && bytes.size() != kSecretKeyBytes) {
        why =
            std::to_string(bytes.size()) + " bytes where " + std::to_string(kFileBytes) + " belong";
    } else if (bytes.size() == kFileBytes) {
        Check check{};
        const auto* key = reinterpret_cast<const unsigned char*>(bytes.data());
        if (!ComputeCheck(key, check))
            why = "its check cannot be computed (libcrypto is missing)";
        else if (!std::equal(check.begin(), check.end(), key + kSecretKeyBytes))
            why = "its check does not match";
    }
    if (why.empty()) return true;
    // The damaged file is left in place, so LoadOrMakeSecretKey never writes over it.
    Refuse("the key file " + Quoted(path) + " is damaged (" + why +
           "); restore it from a backup, or move it aside to make a new key (secrets made with it "
           "are then lost)");
    return false;
}

int WriteNewKey(const std::string& path, const SecretKeys& keys, const Check& check) {
    platform::AtomicFileWriter writer;
    // Each step runs only when the one before returned 0, and the first error is returned.
    int error = writer.Open(path, kKeyMode);
    if (error == 0) error = writer.Write(reinterpret_cast<const char*>(keys.data()), keys.size());
    if (error == 0) error = writer.Write(reinterpret_cast<const char*>(check.data()), check.size());
    // Never over a key another process made a moment ago.
    if (error == 0) error = writer.Commit(platform::AtomicFileWriter::kKeepExisting);
    return error;
}

}  // namespace

std::string SecretKeyPath() {
    return platform::UserConfigDirectory() + "/secret.key";
}

// The folder is checked before the file, and keys is written only when the result is Loaded.
KeyState LoadSecretKey(SecretKeys& keys) {
    if (!FolderIsSafe(platform::UserConfigDirectory())) return KeyState::Refused;
    const std::string path = SecretKeyPath();
    std::string bytes;
    const KeyState state = ReadKeyFile(path, bytes);
    if (state != KeyState::Loaded) return state;
    if (!KeyIsWhole(path, bytes)) return KeyState::Refused;
    std::copy_n(bytes.begin(), kSecretKeyBytes, keys.begin());
    return KeyState::Loaded;
}

bool LoadOrMakeSecretKey(SecretKeys& keys) {
    const KeyState state = LoadSecretKey(keys);
    // Only a missing file leads to making a key; Loaded and Refused are returned as they are.
    if (state != KeyState::Missing) return state == KeyState::Loaded;
    const std::string folder = platform::UserConfigDirectory();
    if (const int error = platform::MakeDirectories(folder, kFolderMode); error != 0) {
        Refuse("the folder " + Quoted(folder) +
               " cannot be made: " + platform::DescribeFileError(error));
        return false;
    }
    SecretKeys fresh{};
    Check check{};
    const CryptoLibrary& crypto = LoadCrypto();
    // Both the random bytes and the check must succeed, or nothing is written.
    if (!crypto.Ready() || crypto.randomBytes(fresh.data(), static_cast<int>(fresh.size())) != 1 ||
        !ComputeCheck(fresh.data(), check)) {
        Refuse("no key can be made: libcrypto is missing or has no random bytes");
        return false;
    }
    const int error = WriteNewKey(SecretKeyPath(), fresh, check);
    // EEXIST means another process committed its key first; that key is then loaded instead.
    if (error != 0 && error != EEXIST) {
        Refuse(Quoted(SecretKeyPath()) +
               " cannot be written: " + platform::DescribeFileError(error));
        return false;
    }
    return LoadSecretKey(keys) == KeyState::Loaded;  // ours, or the one that won the race
}
