/*
 * Keeps a last-error code for each thread, turns errno values into such codes and turns codes into
 * readable text. After a failed system call SetLastErrorFromErrno passes errno through
 * ErrorFromErrno and stores the result, which GetLastError then reads on the same thread.
 * FormatMessage takes the code as an argument and does not look at the stored one, but it
 * overwrites that one when it fails itself. Success stores nothing there, so an old code stays
 * until something sets another.
 */
#include "win/WinError.h"

#include "win/Socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// One copy per thread, so no lock is needed and a failure on one thread cannot change what another
// reads.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

namespace win
{

// Touches neither errno nor the stored code. Several errno values share one result, so the mapping
// cannot be reversed: EACCES and EISDIR both give ERROR_ACCESS_DENIED.
DWORD ErrorFromErrno(int err)
{
    switch (err)
    {
        case 0:
            return ERROR_SUCCESS;
        // ENOENT does not tell a missing file from a missing folder on the way to it, so both come
        // out as file not found.
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EIO:
            return ERROR_READ_FAULT;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

// Call it straight after the failed call, since another library call in between may change errno.
// An errno of 0 stores ERROR_SUCCESS.
void SetLastErrorFromErrno()
{
    SetLastError(ErrorFromErrno(errno));
}

} // namespace win

namespace
{
const struct
{
    DWORD code;
    const char* text;
} kErrorTexts[] = {
    {ERROR_SUCCESS, "The operation succeeded."},
    {ERROR_INVALID_FUNCTION, "Invalid function."},
    {ERROR_FILE_NOT_FOUND, "The file was not found."},
    {ERROR_PATH_NOT_FOUND, "The path was not found."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory."},
    {ERROR_INVALID_DATA, "The data is not valid."},
    {ERROR_OUTOFMEMORY, "Out of memory."},
    {ERROR_INVALID_DRIVE, "The drive was not found."},
    {ERROR_NOT_SAME_DEVICE, "The file cannot be moved to another drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_WRITE_FAULT, "The device cannot be written."},
    {ERROR_READ_FAULT, "The device cannot be read."},
    {ERROR_SHARING_VIOLATION, "The file is in use."},
    {ERROR_HANDLE_EOF, "The end of the file was reached."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is not valid."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "The disk is full."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area is too small."},
    {ERROR_INVALID_NAME, "The name is not valid."},
    {ERROR_NEGATIVE_SEEK, "The file pointer would be placed before the start of the file."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_BAD_PATHNAME, "The path is not valid."},
    {ERROR_ALREADY_EXISTS, "The file or folder already exists."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a program that can be run."},
    {ERROR_FILENAME_EXCED_RANGE, "The name is too long."},
    {ERROR_FILE_TOO_LARGE, "The file is too large."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_INVALID_ADDRESS, "The address is not valid."},
    {ERROR_FILE_INVALID, "The file is empty or no longer there."},
    {ERROR_MAPPED_ALIGNMENT, "The offset is not a multiple of the page size."},
    {ERROR_NO_MORE_ITEMS, "There are no more items."},
    {ERROR_DIRECTORY, "The name is not a folder."},
    {ERROR_BADDB, "The registry database is damaged."},
    {ERROR_BADKEY, "The registry key is not valid."},
    {ERROR_CANTOPEN, "The registry key cannot be opened."},
    {ERROR_CANTREAD, "The registry key cannot be read."},
    {ERROR_CANTWRITE, "The registry key cannot be written."},
    {ERROR_KEY_DELETED, "The registry key has been deleted."},
    {ERROR_CHILD_MUST_BE_VOLATILE, "A key under a volatile key must be volatile."},
    {ERROR_CANCELLED, "The operation was cancelled."},
    {ERROR_TIMEOUT, "The operation timed out."},
    {ERROR_NONE_MAPPED, "No mapping between account names and security IDs was done."},
};
} // namespace

// Returns the text's length without its terminator, or 0 with the last error set. The source,
// language and arguments are ignored. Any flag outside the accepted ones is refused, so lpBuffer
// is always the caller's own memory.
DWORD FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                    LPSTR lpBuffer, DWORD nSize, void* Arguments)
{
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (dwFlags & ~(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | 0xFF)) ||
        !lpBuffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Both buffers live at function scope because text may point into them until the final copy.
    char unknown[48];
    char systemText[128];
    const char* text = nullptr;
    // The search has no early exit, so a code listed twice would take its last text.
    for (const auto& e : kErrorTexts)
        if (e.code == dwMessageId)
            text = e.text;
    // A socket error: the system's own text for it.
    if (const int err = win::ErrnoFromSocketError(int(dwMessageId)); !text && err)
        text = strerror_r(err, systemText, sizeof systemText);
    // The longest result, "Error 4294967295.", needs 18 bytes with its terminator, well within the
    // buffer.
    if (!text)
    {
        snprintf(unknown, sizeof(unknown), "Error %u.", static_cast<unsigned>(dwMessageId));
        text = unknown;
    }
    size_t n = strlen(text);
    // Nothing is cut short: "Access is denied." has 17 characters, so nSize 18 fits and 17 fails
    // with the buffer untouched.
    if (n + 1 > nSize)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpBuffer, text, n + 1);
    return static_cast<DWORD>(n);
}
