// The language table: every visible text of the program is looked up by its key.
//
// A language file ("English(US).txt", "Korean.txt"...) is UTF-8 text, one entry a line:
//     _IDS_MSG_C_FILE_HW=Could not read the hardware setup of the site.
// The key is what stands before the first '=' (blanks around it are dropped); the text is
// everything after it, kept as written, with \n, \t and \\ standing for a line break, a tab
// and a backslash. Blank lines and lines starting with '#' are ignored.
#pragma once

#include "afx/String.h"

class CLangManager
{
public:
    // Loads a language file. A bare name ("English(US)" or "English(US).txt") is looked up in
    // the program's language folder; a name with a folder is taken as a path. nOptions is
    // accepted for callers and has no effect. On failure the texts loaded before stay and
    // GetLastError() tells why: ERROR_INVALID_NAME (no name), ERROR_FILE_NOT_FOUND,
    // ERROR_INVALID_DATA (a malformed or duplicate line, text that is not UTF-8, or a file
    // larger than MAX_FILE_SIZE),
    // ERROR_READ_FAULT.
    static BOOL LoadLanguage(LPCTSTR szName, int nOptions);

    // The text of a key in the loaded language; a key the language lacks gives the key itself,
    // so the operator still sees what is meant. A null key gives an empty text.
    static CString LoadString(LPCTSTR szKey);

    static constexpr size_t MAX_FILE_SIZE = 8 * 1024 * 1024;
};
