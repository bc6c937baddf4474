// A play thread whose source steps do nothing, for tests that drive only some of them.
#pragma once

#include "playengine/QThreadPlay.h"

class CIdlePlayThread : public CQThreadPlay
{
public:
    using CQThreadPlay::CQThreadPlay;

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
        m_dwCameraMask = dwMask;
        return 0;
    }
};
