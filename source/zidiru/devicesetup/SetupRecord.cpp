/*
 * Moves one setup type's record between a page's buffer and the site, failing without a request
 * when the type's size is 0.
 */
#include "devicesetup/SetupRecord.h"

#include "devicesetup/SetupSite.h"
#include "setup/SetupManager.h"

#include <algorithm>

// Clamped before the cast: a size of -1 would become 4294967295 as a DWORD.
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
