/*
 * Keeps a site's 32 per-camera channel values in memory and exchanges them as one record with the
 * session in g_pServiceManager. Construction already tries a load, so without a session the table
 * starts as zeros. Edits change the table first and reach the site only when a save is asked for.
 */
#include "session/SecureChannelInfo.h"

#include "afx/SingleLock.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "setup/CfgFile.h"

#include <cstring>
#include <fstream>

CSecureChannelInfo::CSecureChannelInfo()
{
    LoadFromSite();
}

CSecureChannelInfo::~CSecureChannelInfo() {}

int CSecureChannelInfo::GetValue(int nCamera) const
{
    // An index outside 0 to 31 reads as 0, the same as a camera with no restriction.
    return nCamera >= 0 && nCamera < 32 ? m_values.nValue[nCamera] : 0;
}

BOOL CSecureChannelInfo::IsChannelUnrestricted(int nCamera) const
{
    return GetValue(nCamera) == 0 || m_nSiteFlag != 0;
}

BOOL CSecureChannelInfo::LoadFromSite()
{
    CSingleLock sectionLock(&m_cs, TRUE);
    BOOL result = FALSE;
    CServiceManager* pSession = g_pServiceManager;
    if (pSession && pSession->LoadSetupFromSite(&m_values, ST_cfgSecureChannel))
    {
        // Cleared only once the table has loaded, so a failed load keeps the old flag. If the
        // network setup can't be read after this, the flag stays 0 and the load still succeeds.
        m_nSiteFlag = 0;
        if (pSession->IsSiteVersionAtLeast("4.130 Patch3"))
        {
            tagNETWORKSETUP network{};
            // Only the low byte counts: 0x101 gives 1, 0x100 gives 0.
            if (pSession->LoadSetupFromSite(&network, ST_cfgNetwork))
                m_nSiteFlag = network.nAllChannelsOpen & 0xFF;
        }
        else if (pSession->IsSiteVersionAtLeast("4.120 Patch3 Alpha13") &&
                 pSession->DownloadFile("NetworkSetup.ini", 0x1000))
        {
            CfgFile cfg;
            tagNETWORKSETUP network{};
            if (cfg.Load((pSession->GetRemoteFolder() + "NetworkSetup.ini").c_str(), 0) == 0)
                m_nSiteFlag = cfg.GetData(&network, Cfg_aSetupNetwork, Cfg_nSetupNetwork, 0) == 0
                                  ? network.nAllChannelsOpen & 0xFF
                                  : 0;
        }
        result = TRUE;
    }
    return result;
}

BOOL CSecureChannelInfo::SetValue(int nCamera, const int* pnValue, LPCSTR, BOOL bSave)
{
    if (nCamera < 0 || nCamera >= 32 || !pnValue)
        return FALSE;
    CSingleLock sectionLock(&m_cs, TRUE);
    m_values.nValue[nCamera] = *pnValue;
    // The lock is held through the save, so no other SetValue or LoadFromSite alters the table
    // meanwhile. A failed save returns FALSE but leaves the new value in memory.
    BOOL result = !bSave || SaveToSite() == SAVE_OK;
    return result;
}

int CSecureChannelInfo::SaveToSite()
{
    CServiceManager* pSession = g_pServiceManager;
    // Sends the whole table. Both result codes are nonzero, so callers must compare with SAVE_OK.
    return pSession && pSession->SaveSetupToSite(&m_values, ST_cfgSecureChannel) ? SAVE_OK
                                                                                 : SAVE_FAILED;
}

BOOL CSecureChannelInfo::Reset(LPCSTR, BOOL)
{
    memset(&m_values, 0, sizeof m_values);
    return TRUE;
}

BOOL CSecureChannelInfo::LoadFromFile(const std::string& path)
{
    std::ifstream file(win::NativePath(path), std::ios::binary);
    // Read into a local first, so a missing or short file leaves the current table untouched.
    tagSECURECHANNEL values;
    if (!file.read(reinterpret_cast<char*>(&values), sizeof values))
        return FALSE;
    m_values = values;
    return TRUE;
}
