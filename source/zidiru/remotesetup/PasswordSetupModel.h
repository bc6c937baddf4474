// CPasswordSetupModel: what the password setup page loads and sends, apart from its window: the
// rights records of the two restricted setup levels ("PSUser1.Dat", "PSUser2.Dat") and the three
// setup passwords of the site's password file. Passwords are checked all together before any is
// saved, and they never leave the page but hashed in the site's own file. User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupPageModel.h"

#include <array>
#include <string>

class CQProfile;
class CSetupSite;

// The 1040-byte "DPassword.dat" of sites before "4.130 Alpha19": the level text, then the three
// password entries, each a text of at most 259 characters, zero-filled.
constexpr DWORD PASSWORD_RECORD_FIELD = 260;
constexpr int PASSWORD_RECORD_FIELDS = 4;
constexpr DWORD PASSWORD_RECORD_SIZE = PASSWORD_RECORD_FIELD * PASSWORD_RECORD_FIELDS;
using PasswordRecord = std::array<BYTE, PASSWORD_RECORD_SIZE>;

// Fills the record from the profile; a level without an entry gets the unset text.
void BuildPasswordRecord(const CQProfile& profile, LPCSTR pszUnsetText, PasswordRecord& record);
// The text a site's password file holds for a level that never had a password: the setting
// "SiteUnsetPasswordText" under HKEY_LOCAL_MACHINE "SOFTWARE\DAZ4\SETTINGS", "mulberry" when it is
// not set (what the sites are delivered with).
CString GetSiteUnsetPasswordText();

class CPasswordSetupModel
{
public:
    // Columns of rights: level "User1" (profile level 2), level "User2" (profile level 3).
    static constexpr int RIGHTS_COLUMNS = 2;
    static constexpr int LEVELS = 3;
    // A password has at least this many characters.
    static constexpr int MIN_PASSWORD_LENGTH = 4;
    // The sites from which the password file itself is sent, not "DPassword.dat".
    static constexpr const char* PASSWORD_FILE_VERSION = "4.130 Alpha19";

    // The three fields of one password level.
    struct tagLEVELENTRY
    {
        CString strOld, strNew, strConfirm;
    };
    using Entries = std::array<tagLEVELENTRY, LEVELS>; // levels 1, 2, 3

    enum PasswordCheck
    {
        PASSWORD_OK,
        PASSWORD_TOO_SHORT,      // 1 to 3 characters
        PASSWORD_OLD_WRONG,      // the old field does not match the stored password
        PASSWORD_CONFIRM_DIFFERS // new and confirmation differ
    };
    struct tagPASSWORDFAULT
    {
        PasswordCheck check = PASSWORD_OK;
        int nLevel = 0; // 1..3 when check is not PASSWORD_OK
    };

    explicit CPasswordSetupModel(CSetupSite* pSite);

    // Fetches both rights records afresh; TRUE when both came whole.
    BOOL LoadRights();
    BOOL IsRightsLoaded(int nColumn) const;
    // The edited rights of a column (RIGHTS_SIZE bytes).
    BYTE* Rights(int nColumn);
    // The rights of a column as the site has them (as loaded or last stored).
    const BYTE* SiteRights(int nColumn) const;
    // TRUE when a loaded column's rights differ from what the site has.
    BOOL RightsChanged() const { return m_model.IsChanged(); }
    // Sends the changed rights records (never one that did not load).
    CSetupPageModel::tagSENDRESULT SendRights();

    // Whether a setup user level may change the rights records: full rights ("User3") only.
    static BOOL MayEditRights(const CString& strUserLevel);
    // Whether a setup user level ("User3", "User1", "User2", or a text of no known level) may set
    // the password of a level (1..3), and must give the old one to do it.
    static BOOL MaySetLevel(const CString& strUserLevel, int nLevel);
    static BOOL OldPasswordNeeded(const CString& strUserLevel, int nLevel);
    // Checks every filled level against the profile, first fault first; nothing is saved.
    static tagPASSWORDFAULT CheckPasswords(const CQProfile& profile, const CString& strUserLevel,
                                           const Entries& entries);
    // Saves the new passwords that passed CheckPasswords and differ from the old field; TRUE in
    // *pbChanged when one was saved. FALSE when the profile could not be written.
    static BOOL SavePasswords(CQProfile& profile, const CString& strUserLevel,
                              const Entries& entries, BOOL* pbChanged);
    // Sends the password file in the site's form; no local copy of "DPassword.dat" stays.
    BOOL SendPasswords(const CQProfile& profile);

private:
    CSetupSite* m_pSite;
    CSetupPageModel m_model;
    CSetupFile* m_apRights[RIGHTS_COLUMNS];
};
