#include "playthreads/PlayThreadControl.h"

namespace
{
// The site slot is the low byte of a tile code.
constexpr int kSiteSlotMask = 0xFF;
} // namespace

void CPlayThreadControl::SetPictureSink(CPlayPictureSink* pSink, int nSiteSlot)
{
    m_pSink = pSink;
    m_wSiteSlot = WORD(nSiteSlot < 0 ? 0 : nSiteSlot & kSiteSlotMask);
}

BOOL CPlayThreadControl::ShowOnSink(const BYTE* pPicture, int nCamera, const CQTime& time)
{
    if (!m_pSink)
        return FALSE;
    if (nCamera < 0 || nCamera >= MAX_CAMERA)
        return TRUE;
    // The tiles show the site's local wall clock.
    SYSTEMTIME st{};
    time.GetLocalSystemTime(&m_siteInfo.GetTimeZoneInfo(), &st, nullptr);
    const WORD wTileCode = WORD(nCamera << 8 | m_wSiteSlot);
    m_pSink->ShowPlayedPicture(pPicture, m_pCurrentFrame, wTileCode, m_playedSecond.Get(st));
    return TRUE;
}

void CPlayThreadControl::ClearShownPictures(DWORD dwCameras)
{
    if (m_pSink)
        m_pSink->ClearPlayedPictures(dwCameras);
}

void CPlayThreadControl::TellPlayButtons(int nForwardChecked, int nBackwardChecked)
{
    if (!m_pNotices)
        return;
    m_pNotices->SetPlayButtonState(1, nForwardChecked);
    m_pNotices->SetPlayButtonState(0, nBackwardChecked);
}

void CPlayThreadControl::ResetPlaySpeed()
{
    // The speed is drawn with the play date and time: their notice repaints it.
    if (m_pNotices && m_pNotices->ResetPlaySpeed() && m_pPosition)
        m_pPosition->PostMoved(false);
}

BOOL CPlayThreadControl::SetPlayTimeSameDay(const CQTime& time, int nMode)
{
    if (!m_pPosition)
        return TRUE;
    const CPlayPosition::Move move =
        m_pPosition->MoveWithinDay(time, nMode, m_siteInfo.GetTimeZoneInfo());
    if (move == CPlayPosition::Move::OtherDay)
        return FALSE;
    if (move == CPlayPosition::Move::Unchanged)
        return TRUE;
    SetPlayStartTime(time);
    // While a play from a chosen time is taken up, the search window keeps its cursor where the
    // operator put it.
    m_pPosition->PostMoved(GetCurrPlayStatus() != STATUS_PLAY_FROM_TIME);
    return TRUE;
}
