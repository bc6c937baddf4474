// The session stand-in with the live view's stream controller, for the programs and tests that
// run the live path (queue, decode threads, display) without the main console: the decode thread
// and the stream workers pause and resume the sites through it as the console has them do.
#pragma once

#include "fakeconsole/FakeSessionConsole.h"

#include "live/LiveStreamController.h"

class CFakeLiveConsole : public CFakeSessionConsole
{
public:
    BOOL IsLiveViewPaused() const override { return m_liveStreamController.IsStopped(); }
    // The controller pauses once: a paused controller ignores the pauses that follow.
    void PauseLiveView() override
    {
        if (!m_liveStreamController.IsStopped())
            m_liveStreamController.Pause(FALSE);
    }
    void ResumeLiveView() override { m_liveStreamController.Resume(); }

    // User-interface thread: Start and Stop; the live path's threads: Pause and Resume.
    CLiveStreamController m_liveStreamController;
};
