// A play thread's console that hands every picture to a real display manager as the main
// console does: the camera's tile, the site's local wall-clock time, the thread's frame. Shared
// by the local playback tests and bench/local.
#pragma once

#include "PlaybackConsoleStub.h"
#include "afx/Time.h"
#include "live/DisplayManager.h"
#include "session/PlayedSecond.h"
#include "playengine/QThreadPlay.h"

#include <atomic>
#include <functional>
#include <string>

class CDisplayPlaybackConsole : public CPlaybackConsoleStub
{
public:
    CDisplayPlaybackConsole(CDisplayManager& display, CSessionConsole* pOwner)
        : m_display(display), m_pOwner(pOwner)
    {
    }
    // Before the thread starts.
    void SetThread(CQThreadPlay* pThread) { m_pThread = pThread; }

    // Planes unless the test asks for the YUY2 hand-over (as a play thread without planes).
    BOOL ShowPlayPlanes(const CDecodedPicture&, int nCamera, const CQTime& time) override
    {
        if (m_bPackedOnly)
            return FALSE;
        ++m_nPlanes;
        return ShowPlayFrame(nullptr, 0, 0, nCamera, time);
    }
    // pPicture null: the planes the thread's frame carries.
    BOOL ShowPlayFrame(const BYTE* pPicture, int, int, int nCamera, const CQTime& time) override
    {
        SYSTEMTIME st{};
        if (m_pThread)
            time.GetLocalSystemTime(&m_pThread->GetQSiteInformation()->GetTimeZoneInfo(), &st,
                                    nullptr);
        const CTime shown = m_playedSecond.Get(st);
        const WORD wTileCode = WORD(nCamera << 8);
        m_display.OnFrameReceived(m_pOwner, pPicture, m_pThread ? m_pThread->GetQFrame() : nullptr,
                                  std::string(), &wTileCode, shown, 1, 0);
        ++m_nShown;
        if (m_onShown)
            m_onShown(time);
        return TRUE;
    }

    std::atomic<long> m_nShown{0};
    std::atomic<long> m_nPlanes{0};               // of them handed over in planes
    bool m_bPackedOnly = false;                   // before the thread starts
    std::function<void(const CQTime&)> m_onShown; // on the play thread, after each picture

private:
    CDisplayManager& m_display;
    CSessionConsole* m_pOwner;
    CQThreadPlay* m_pThread = nullptr;
    CPlayedSecond m_playedSecond;
};
