/*
 * Maps a POSIX errno value to the closest Windows-style ErrorCode, with 0 mapping to success. Any
 * value not listed, EIO among them, becomes kErrorWriteFault.
 */
#include "platform/win_error.h"

#include <cerrno>

namespace platform {

ErrorCode ErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EACCES:
        // Missing permission, missing privilege and a read-only file system all read as access
        // denied.
        case EPERM:
        case EROFS:
            return kErrorAccessDenied;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case ENAMETOOLONG:
            return kErrorInvalidName;
        case EINVAL:
            return kErrorInvalidParameter;
        default:
            return kErrorWriteFault;
    }
}

}  // namespace platform
