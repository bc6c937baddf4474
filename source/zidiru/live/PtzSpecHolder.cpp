/*
 * Refills one working specification in place, from a table handed in or from the current site's
 * own, and falls back to the defaults for a bad index or a missing table.
 */
#include "live/PtzSpecHolder.h"

#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include <cstring>

CPtzSpecHolder::CPtzSpecHolder() : m_pCurrent(std::make_unique<CPtzSpec>()) {}

CPtzSpecHolder::~CPtzSpecHolder() = default;

CPtzSpec* CPtzSpecHolder::ResetCurrentSpec()
{
    m_pCurrent->SetDefaults();
    return m_pCurrent.get();
}

void CPtzSpecHolder::LoadSpecs(int nCamera, const tagPTZSPEC (&table)[PTZ_SPEC_CAMERAS])
{
    // The table is kept even when the index is refused and the defaults become current.
    memcpy(m_aTable, table, sizeof m_aTable);
    if (nCamera < 0 || nCamera >= PTZ_SPEC_CAMERAS)
    {
        ResetCurrentSpec();
        return;
    }
    m_pCurrent->CopyFromRecord(m_aTable[nCamera], nCamera);
}

void CPtzSpecHolder::SelectCamera(int nCamera)
{
    // Held until the function returns, so the context test and the copy out of its record happen
    // under one lock.
    CSessionPoolLock lock;
    if (g_pSiteContext && g_pSiteContext->m_bPtzSpecsLoaded && nCamera >= 0 &&
        nCamera < PTZ_SPEC_CAMERAS)
        m_pCurrent->CopyFromRecord(g_pSiteContext->GetPtzSpec(nCamera), nCamera);
    else
        ResetCurrentSpec();
}
