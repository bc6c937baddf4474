// CQProfile: a password store in a profile file (a Windows-style INI file) and that file's other
// values. A password is never stored: each level keeps a salted, iterated hash of it
// ("pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"), and an empty password is kept as an empty
// value, which means "no password". The station's own profile keeps level n under "[Password]"
// "Level<n>"; a site's password file "DPassword.ini" keeps it under "[init]" "data<n>", where a
// missing value or the site's "mulberry" means none (docs/formats.md).
#pragma once

#include "afx/String.h"

#include <string>

class CQProfile
{
public:
    // Work of the hash: slow enough to make guessing expensive, fast enough for a dialog.
    static constexpr int HASH_ITERATIONS = 100000;
    // Levels of the store.
    static constexpr int FIRST_LEVEL = 1;
    static constexpr int LAST_LEVEL = 3;
    // Longest value read back; a longer one is cut.
    static constexpr DWORD MAX_VALUE = 256;
    // What a site's password file holds where a level has no password.
    static constexpr const char* SITE_NO_PASSWORD = "mulberry";

    enum Layout
    {
        STATION_PROFILE,   // "[Password]" "Level<n>"
        SITE_PASSWORD_FILE // "[init]" "data<n>"
    };

    explicit CQProfile(Layout layout = STATION_PROFILE) : m_layout(layout) {}
    virtual ~CQProfile() = default;

    void SetProfileName(LPCTSTR lpszPath) { m_strPath = lpszPath ? lpszPath : ""; }
    // The stored value, or the default when the file or the key is missing.
    CString GetProfileStringA(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault) const;
    // FALSE when the value cannot be stored (a refused name, an unwritable file).
    BOOL WriteProfileStringA(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue);
    // Stores the level's password (its hash, with a new salt); FALSE when the file cannot be
    // written.
    BOOL SavePasswd(int nLevel, LPCTSTR lpszPassword);
    // TRUE when the level has a password that is not empty.
    BOOL HasPasswd(int nLevel) const;
    // TRUE when the text is the level's password (an empty text matches no password at all).
    // A hash of more than HASH_ITERATIONS iterations is refused unchecked.
    BOOL CheckPasswd(int nLevel, LPCTSTR lpszPassword) const;
    // Any thread: the stored form of a password hashed with a new salt and the given work;
    // empty when it cannot be made.
    static std::string HashLine(LPCTSTR lpszPassword, int nIterations);

private:
    CString Stored(int nLevel) const;
    const char* PasswordSection() const;
    std::string PasswordKey(int nLevel) const;
    Layout m_layout;
    CString m_strPath;
};
