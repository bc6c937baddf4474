/*
 * Loads, checks, saves and sends what the password setup page edits. The two rights records go
 * through m_model: LoadRights fetches them, the page edits them in place through Rights, and
 * SendRights stores the changed ones. The passwords go through the caller's CQProfile:
 * SavePasswords repeats CheckPasswords before it writes, and SendPasswords must come after it,
 * since it sends what was saved. Both password steps ask MaySetLevel which levels the user may
 * touch, so they skip the same ones.
 */
#include "remotesetup/PasswordSetupModel.h"

#include "devicesetup/SetupSite.h"
#include "remotesetup/SetupPasswordFiles.h"
#include "tools/QProfile.h"
#include "win/Path.h"
#include "win/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS";
const char kUnsetPasswordValue[] = "SiteUnsetPasswordText";
// What the sites are delivered with for a level that has no password.
const char kDeliveredUnsetPassword[] = "mulberry";
const char kInitSection[] = "init";
const char kLevelKey[] = "User";
// The site file transfers of the small files.
constexpr int kSmallFileClass = 4096;
const char* const kRightsFiles[CPasswordSetupModel::RIGHTS_COLUMNS] = {SITE_LEVEL2_RIGHTS,
                                                                       SITE_LEVEL3_RIGHTS};

void PutField(PasswordRecord& record, int nField, const CString& text)
{
    BYTE* field = record.data() + nField * PASSWORD_RECORD_FIELD;
    std::memset(field, 0, PASSWORD_RECORD_FIELD);
    // At most 259 of the 260 bytes are filled, so the zeros set above always end the text; a
    // longer one is cut.
    const size_t length = std::min<size_t>(text.GetLength(), PASSWORD_RECORD_FIELD - 1);
    std::memcpy(field, text.GetString(), length);
}

BOOL IsLevel(int nLevel)
{
    return nLevel >= 1 && nLevel <= CPasswordSetupModel::LEVELS;
}
} // namespace

CString GetSiteUnsetPasswordText()
{
    CString text = kDeliveredUnsetPassword;
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return text;
    char value[PASSWORD_RECORD_FIELD] = {};
    // One byte less than the buffer is offered, so the value stays zero-terminated even when the
    // registry data is not. A value too long for it fails the query and the delivered text stands.
    DWORD dwType = 0, cb = sizeof value - 1;
    if (RegQueryValueEx(hKey, kUnsetPasswordValue, nullptr, &dwType, reinterpret_cast<BYTE*>(value),
                        &cb) == ERROR_SUCCESS &&
        dwType == REG_SZ)
        text = value;
    RegCloseKey(hKey);
    return text;
}

void BuildPasswordRecord(const CQProfile& profile, LPCSTR pszUnsetText, PasswordRecord& record)
{
    PutField(record, 0, profile.GetProfileStringA(kInitSection, kLevelKey, SETUP_LEVEL1_TEXT));
    for (int level = 1; level <= CPasswordSetupModel::LEVELS; ++level)
    {
        // The field number equals the level: "data1" goes to field 1, at byte 260, and "data3" to
        // field 3, at byte 780. Field 0 holds the level text written above.
        const std::string key = "data" + std::to_string(level);
        PutField(record, level, profile.GetProfileStringA(kInitSection, key.c_str(), pszUnsetText));
    }
}

CPasswordSetupModel::CPasswordSetupModel(CSetupSite* pSite) : m_pSite(pSite), m_model(pSite)
{
    for (int i = 0; i < RIGHTS_COLUMNS; ++i)
        m_apRights[i] = &m_model.AddFile(kRightsFiles[i], RIGHTS_SIZE, kSmallFileClass);
}

BOOL CPasswordSetupModel::LoadRights()
{
    return m_model.LoadAll();
}

BOOL CPasswordSetupModel::IsRightsLoaded(int nColumn) const
{
    return nColumn >= 0 && nColumn < RIGHTS_COLUMNS && m_apRights[nColumn]->IsLoaded();
}

BYTE* CPasswordSetupModel::Rights(int nColumn)
{
    // An out-of-range column gives the nearest one, not null, so ask IsRightsLoaded first: it
    // answers FALSE for such a column.
    return m_apRights[std::clamp(nColumn, 0, RIGHTS_COLUMNS - 1)]->GetData();
}

const BYTE* CPasswordSetupModel::SiteRights(int nColumn) const
{
    return m_apRights[std::clamp(nColumn, 0, RIGHTS_COLUMNS - 1)]->GetReference();
}

CSetupPageModel::tagSENDRESULT CPasswordSetupModel::SendRights()
{
    return m_model.Send(nullptr); // the page writes its one audit record for the whole Send
}

BOOL CPasswordSetupModel::MayEditRights(const CString& strUserLevel)
{
    return strUserLevel == SETUP_LEVEL1_TEXT;
}

BOOL CPasswordSetupModel::MaySetLevel(const CString& strUserLevel, int nLevel)
{
    // A restricted user may set the password of the own level only.
    if (strUserLevel == SETUP_LEVEL2_TEXT)
        return nLevel == 2;
    if (strUserLevel == SETUP_LEVEL3_TEXT)
        return nLevel == 3;
    // Full rights, or a level of no known name, which must give each old password.
    return IsLevel(nLevel);
}

// With full rights levels 2 and 3 need no old password, but level 1, their own, does. A user of
// any other level text needs it for each level.
BOOL CPasswordSetupModel::OldPasswordNeeded(const CString& strUserLevel, int nLevel)
{
    // Only full rights set the restricted levels' passwords without knowing them.
    return nLevel == 1 || strUserLevel != SETUP_LEVEL1_TEXT;
}

CPasswordSetupModel::tagPASSWORDFAULT
CPasswordSetupModel::CheckPasswords(const CQProfile& profile, const CString& strUserLevel,
                                    const Entries& entries)
{
    for (int level = 1; level <= LEVELS; ++level)
    {
        const tagLEVELENTRY& entry = entries[level - 1];
        // An empty new field means the level stays as it is, so its old and confirmation fields
        // are not looked at. A level the user may not set is passed over without a fault.
        if (entry.strNew.IsEmpty() || !MaySetLevel(strUserLevel, level))
            continue;
        if (entry.strNew.GetLength() < MIN_PASSWORD_LENGTH)
            return {PASSWORD_TOO_SHORT, level};
        // A level that has no stored password yet takes a new one whatever the old field holds.
        if (OldPasswordNeeded(strUserLevel, level) && profile.HasPasswd(level) &&
            !profile.CheckPasswd(level, entry.strOld))
            return {PASSWORD_OLD_WRONG, level};
        if (entry.strNew != entry.strConfirm)
            return {PASSWORD_CONFIRM_DIFFERS, level};
    }
    return {};
}

BOOL CPasswordSetupModel::SavePasswords(CQProfile& profile, const CString& strUserLevel,
                                        const Entries& entries, BOOL* pbChanged)
{
    *pbChanged = FALSE;
    // All levels are checked before the first is written, so a fault in level 3 keeps level 1 from
    // being saved alone.
    if (CheckPasswords(profile, strUserLevel, entries).check != PASSWORD_OK)
        return FALSE;
    BOOL saved = TRUE;
    for (int level = 1; level <= LEVELS; ++level)
    {
        const tagLEVELENTRY& entry = entries[level - 1];
        if (entry.strNew.IsEmpty() || !MaySetLevel(strUserLevel, level) ||
            entry.strNew == entry.strOld)
            continue;
        // A failed level does not stop the later ones, so the result can be FALSE while *pbChanged
        // is TRUE.
        if (profile.SavePasswd(level, entry.strNew))
            *pbChanged = TRUE;
        else
            saved = FALSE;
    }
    return saved;
}

BOOL CPasswordSetupModel::SendPasswords(const CQProfile& profile)
{
    if (!m_pSite)
        return FALSE;
    // Here the file goes as it stands on disk and the profile argument is not read.
    if (m_pSite->IsSiteVersionAtLeast(PASSWORD_FILE_VERSION))
        return m_pSite->UploadFile(SITE_PASSWORD_FILE, kSmallFileClass);
    const std::string folder = m_pSite->GetRemoteFolder();
    if (folder.empty())
        return FALSE;
    PasswordRecord record{};
    BuildPasswordRecord(profile, GetSiteUnsetPasswordText(), record);
    const std::string path = folder + SITE_PASSWORD_DATA;
    // Nothing is uploaded when the write failed; the local file is removed below whatever the
    // outcome.
    const BOOL sent = WriteBlockFile(path, record.data(), DWORD(record.size())) &&
                      m_pSite->UploadFile(SITE_PASSWORD_DATA, kSmallFileClass);
    std::remove(win::NativePath(path).c_str()); // the site has it; no copy stays here
    return sent;
}
