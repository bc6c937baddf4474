// A play thread whose source steps do nothing, for tests that drive only some of them. It stands
// on the engine itself (CIdlePlayThread) or on another play thread base that leaves the steps to
// its subclasses (a search's play control, say).
#pragma once

#include "playengine/QThreadPlay.h"
#include "win/Sync.h"

template <class Base> class CIdlePlaySteps : public Base
{
public:
    using Base::Base;
    // The loop calls these steps to its end: it has ended before they go. A subclass whose
    // steps (or jobs on the play thread) use what it adds ends it in its own destructor.
    ~CIdlePlaySteps() override { EndThread(); }
    // Asks the loop to end and waits for its end (at once when it never started).
    void EndThread()
    {
        this->Exit();
        WaitForSingleObject(this->GetEndEvent(), INFINITE);
    }

    int StopSource(int) override { return 0; }
    int PlayForward() override { return 0; }
    int PlayBackward() override { return 0; }
    int GotoDayStart() override { return 0; }
    int GotoDayEnd() override { return 0; }
    int StepBackward() override { return 0; }
    int StepForward() override { return 0; }
    int IdleStopped() override { return 0; }
    int IdlePaused() override { return 0; }
    int SelectCameras(DWORD dwMask) override
    {
        this->m_dwCameraMask = dwMask;
        return 0;
    }
};

using CIdlePlayThread = CIdlePlaySteps<CQThreadPlay>;
