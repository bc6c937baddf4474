/*
 * Translates errno values into Win32 error codes, several to one, and throws them as file
 * exceptions. ThrowErrno passes the code on to CFileException, which derives its own cause from
 * it.
 */
#include "FileErrors.h"

#include "win/WinError.h"

#include <cerrno>

// The Win32 code callers test for an errno of the file calls.
LONG OsErrorOfErrno(int err)
{
    switch (err)
    {
        case 0:
            return NO_ERROR;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case ENAMETOOLONG:
            return ERROR_INVALID_NAME;
        case EMFILE:
        case ENFILE:
            return 4; // ERROR_TOO_MANY_OPEN_FILES
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            // Trying to open a directory as a file lands here too, as Windows reports it.
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EBUSY:
            return 32; // ERROR_SHARING_VIOLATION
        case ENOSPC:
        case EDQUOT:
            return 112; // ERROR_DISK_FULL
        case EINVAL:
        case ESPIPE:
            // CFileException turns this code into badSeek.
            return 131; // ERROR_NEGATIVE_SEEK
        case EIO:
            return ERROR_READ_FAULT;
        default:
            // Unlisted values end up as a genericException.
            return ERROR_INVALID_FUNCTION;
    }
}

void ThrowErrno(int err, LPCTSTR lpszFileName)
{
    LONG os = OsErrorOfErrno(err);
    // Set before throwing, so that GetLastError agrees with the code in the exception.
    SetLastError(static_cast<DWORD>(os));
    CFileException::ThrowOsError(os, lpszFileName);
}
