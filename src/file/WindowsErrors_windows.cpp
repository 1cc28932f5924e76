/*
 * Maps a Windows error code to the nearest errno with one switch, grouping codes that mean the
 * same thing to a user; any code not listed becomes EIO.
 */
#include <windows.h>

#include <cerrno>

#include "file/WindowsErrors.h"

namespace dp {

int ErrnoOfWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        // Open in another program, which keeps others out: "text file busy"
        // is POSIX's nearest.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return ETXTBSY;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        // Both failing to create a file that must be new and finding the name already taken read
        // as EEXIST.
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

}  // namespace dp
