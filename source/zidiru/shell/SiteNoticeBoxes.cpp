#include "shell/SiteNoticeBoxes.h"

#include "afx/SingleLock.h"
#include "win/Message.h"

#include <algorithm>

BOOL CSiteNoticeBoxes::Add(const Notice& notice, HWND hWakeUp, UINT nWakeUp)
{
    CSingleLock waitingLock(&m_csWaiting, TRUE);
    if (std::find(m_waiting.begin(), m_waiting.end(), notice) == m_waiting.end())
    {
        if (m_waiting.size() >= MAX_WAITING)
            return FALSE;
        m_waiting.push_back(notice);
    }
    // The queue gets one wake-up at a time; the boxes being shown take this one too.
    if (hWakeUp && !m_bWakeUpPosted && !m_bShowing)
        m_bWakeUpPosted = ::PostMessage(hWakeUp, nWakeUp, 0, 0);
    return TRUE;
}

void CSiteNoticeBoxes::ShowWaiting(BOOL bNow, const ShowFunction& show)
{
    {
        CSingleLock waitingLock(&m_csWaiting, TRUE);
        m_bWakeUpPosted = FALSE;
        if (m_bShowing || !bNow)
            return;
        m_bShowing = TRUE;
    }
    for (;;)
    {
        Notice notice;
        {
            CSingleLock waitingLock(&m_csWaiting, TRUE);
            if (m_waiting.empty())
            {
                m_bShowing = FALSE;
                return;
            }
            notice = m_waiting.front();
            m_waiting.pop_front();
        }
        // The box runs the messages: notices that come now wait in the list.
        show(notice);
    }
}

BOOL CSiteNoticeBoxes::HasWaiting() const
{
    CSingleLock waitingLock(&m_csWaiting, TRUE);
    return !m_waiting.empty();
}
