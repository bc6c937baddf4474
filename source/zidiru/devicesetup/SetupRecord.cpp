#include "devicesetup/SetupRecord.h"

#include "devicesetup/SetupSite.h"
#include "session/ServiceManager.h"
#include "setup/SetupManager.h"

#include <algorithm>

CSetupRecord::CSetupRecord(int nType)
    : CSetupItem(DWORD(std::max(SetupManager::GetTypeSize(nType), 0))), m_nType(nType)
{
}

BOOL CSetupRecord::Fetch(CSetupSite& site, BYTE* pBuffer)
{
    return GetSize() > 0 && site.LoadSetup(m_nType, pBuffer);
}

BOOL CSetupRecord::Store(CSetupSite& site, const BYTE* pData)
{
    return GetSize() > 0 && site.SaveSetup(m_nType, pData);
}

BOOL CSetupRecord::FetchHeld(CSetupSite& site, BYTE* pBuffer)
{
    return GetSize() > 0 && site.GetHeldSetup(m_nType, pBuffer);
}

BOOL CSetupSite::LoadCapability(BYTE* pBlock)
{
    BYTE block[CAPABILITY_BLOCK_SIZE] = {};
    const BOOL ok = Request(
        [&block](CServiceManager& session)
        {
            if (!session.RequestSiteCapabilities())
                return FALSE;
            session.GetCapability(block);
            return TRUE;
        });
    if (ok)
        std::copy(block, block + CAPABILITY_BLOCK_SIZE, pBlock);
    return ok;
}
