/*
 * Plays a kept data set through the shared local play steps, with its own jump to the day's end
 * and key frame catch-up. The base class works through a reference to the source owned here. The
 * thread must therefore end before that source closes.
 */
#include "playthreads/PlayThreadZidiruLocal.h"

namespace
{
constexpr DWORD kDayEnd = 0x650000;
} // namespace

CPlayThreadZidiruLocal::CPlayThreadZidiruLocal(CPlaybackConsole* pConsole, LPCSTR pszFolder,
                                               const GUID& suid, const CQIFManager* pSiteInfo)
    : CPlayThreadLocal(pConsole, m_source, pszFolder, suid, pSiteInfo, SOURCE_KIND)
{
    // The base constructor only binds m_source, which is built after it, so opening waits for this
    // body.
    SetCreated(m_source.Create(pszFolder, &m_siteInfo));
}

CPlayThreadZidiruLocal::~CPlayThreadZidiruLocal()
{
    EndThread();
    m_source.Close();
}

int CPlayThreadZidiruLocal::GotoDayEnd()
{
    ResetAudio();
    TakeSeek();
    CQTime end;
    GetPlayStartTime().GetLocalDayZone(&m_siteInfo.GetTimeZoneInfo(), nullptr, &end);
    SetPlayStartTime(end);
    const DWORD dwKeys = m_nFrameSkipCnt > 0 ? DWORD(CReadController2::READ_KEY_ONLY) : 0u;
    FreeCurrentFrame();
    int r = ReadFrame(kDayEnd | dwKeys, end, -1, nullptr, &m_pCurrentFrame);
    if (r == 0)
        r = DisplayCurrentFrame(1);
    FreeCurrentFrame();
    CheckPlayReturnValue(r, 1);
    return r;
}

int CPlayThreadZidiruLocal::CatchUpKeyFrame(int nCamera)
{
    // A copy, since freeing the current frame below takes its index along.
    const CSIBoxIndex target = *m_pCurrentFrame->GetIndex();
    CQFrame2* pKey = nullptr;
    // Only tests that the key frame can be read; the base class then does the catch-up itself.
    if (ReadFrame(READ_KEY_OF, CQTime(), nCamera, &target.keyId, &pKey) == 0)
    {
        delete pKey;
        return CQThreadPlay::CatchUpKeyFrame(nCamera);
    }
    delete pKey;
    FreeCurrentFrame();
    const int r = ReadFrame(READ_AT_ID, CQTime(), nCamera, &target.id, &m_pCurrentFrame);
    if (r != 0)
        FreeCurrentFrame();
    return r;
}
