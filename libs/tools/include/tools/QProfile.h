// CQProfile: the program's password store in its profile file (a Windows-style INI file). A
// password is never stored: each level keeps a salted, iterated hash of it
// ("[Password]" "Level<n>" = "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"), and an empty
// password is kept as an empty value, which means "no password".
#pragma once

#include "afx/String.h"

class CQProfile
{
public:
    // Work of the hash: slow enough to make guessing expensive, fast enough for a dialog.
    static constexpr int HASH_ITERATIONS = 100000;

    void SetProfileName(LPCTSTR lpszPath) { m_strPath = lpszPath ? lpszPath : ""; }
    // Stores the level's password (its hash, with a new salt); FALSE when the file cannot be
    // written.
    BOOL SavePasswd(int nLevel, LPCTSTR lpszPassword);
    // TRUE when the level has a password that is not empty.
    BOOL HasPasswd(int nLevel) const;
    // TRUE when the text is the level's password (an empty text matches no password at all).
    BOOL CheckPasswd(int nLevel, LPCTSTR lpszPassword) const;

private:
    CString Stored(int nLevel) const;
    CString m_strPath;
};
