/*
 * Turns an archive error's cause and file name into a readable message, and throws such errors for
 * CArchive.
 */
#include "afx/ArchiveException.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // Indexed by the cause, so the order must match the cause values up to badSchema.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %s.",
        "Tried to write to %s while it was open for reading.",
        "An attempt was made to access %s past its end.",
        "Tried to read from %s while it was open for writing.",
        "%s has an invalid format.",
        "%s contains an unexpected object.",
        "%s contains an incorrect schema.",
    };
    // An unknown cause gets the general text at index 1. The text at index 0 has no %s and simply
    // ignores the name.
    const char* text = (m_cause >= 0 && m_cause <= badSchema) ? texts[m_cause] : texts[1];
    CString message;
    message.Format(text, m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
    return CopyMessage(message, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    // Thrown as a pointer: whoever catches it without passing it on must call Delete, as the
    // CArchive destructor does.
    throw new CArchiveException(cause, lpszArchiveName);
}
