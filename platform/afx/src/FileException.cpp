/*
 * Describes a file error by three values: a portable cause, the system code behind it and the file
 * name. ThrowOsError derives the cause from the system code, whereas AfxThrowFileException takes
 * both as given. GetErrorMessage builds the text from the cause and the name alone, so the system
 * code never shows in it.
 */
#include "afx/FileException.h"

#include "win/WinError.h"

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName)
{
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // Indexed by cause, so the order must follow the cause values up to endOfFile; a new cause
    // needs its text at the same place.
    static const char* const texts[] = {
        "No error occurred.",
        "An unspecified error occurred while accessing %s.",
        "%s was not found.",
        "%s contains an invalid path.",
        "%s could not be opened because there are too many open files.",
        "Access to %s was denied.",
        "An unsupported or invalid file handle was associated with %s.",
        "%s could not be removed because it is the current directory.",
        "%s could not be created because the directory is full.",
        "Seek failed on %s.",
        "A hardware I/O error was reported while accessing %s.",
        "A sharing violation occurred while accessing %s.",
        "A locking violation occurred while accessing %s.",
        "Disk full while accessing %s.",
        "An attempt was made to access %s past its end.",
    };
    // A cause outside the table falls back to the unspecified error, which keeps the index in
    // range.
    const char* text = (m_cause >= 0 && m_cause <= endOfFile) ? texts[m_cause] : texts[1];
    CString message;
    // Each text takes at most one %s, filled with the name. The first takes none, and the extra
    // argument is then ignored.
    message.Format(text, m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
    return CopyMessage(message, lpszError, nMaxError, pnHelpContext);
}

int CFileException::OsErrorToException(LONG lOsError)
{
    // Many codes share one cause, so the mapping can't be reversed; callers who need the exact
    // reason read m_lOsError.
    switch (lOsError)
    {
        case NO_ERROR:
            return none;
        case ERROR_FILE_NOT_FOUND:
            return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return badPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            // A file that already exists counts as denied access, having no cause of its own here.
            return accessDenied;
        case ERROR_INVALID_HANDLE:
            return invalidFile;
        case 16: // ERROR_CURRENT_DIRECTORY
            return removeCurrentDir;
        case 25:  // ERROR_SEEK
        case 131: // ERROR_NEGATIVE_SEEK
            return badSeek;
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_NOT_READY:
            return hardIO;
        case ERROR_SHARING_VIOLATION:
            return sharingViolation;
        case 33: // ERROR_LOCK_VIOLATION
            return lockViolation;
        case ERROR_DISK_FULL:
        case 39: // ERROR_HANDLE_DISK_FULL
            return diskFull;
        case ERROR_HANDLE_EOF:
            return endOfFile;
        default:
            // Codes not listed lose their detail in the cause but are still kept in m_lOsError by
            // ThrowOsError.
            return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    // The handler receives a heap object and must release it.
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    // Lets a caller name a cause where no system call failed, as CFile::Write does after a short
    // write.
    throw new CFileException(cause, lOsError, lpszFileName);
}
