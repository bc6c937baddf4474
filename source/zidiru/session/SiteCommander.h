// PTZ, relay and PTZ-panel commands to a site over the control link (600, 657, 602, 604, 606,
// 618, 850, 851), and the notices a site sends about its relays, sensors and auxiliary outputs.
//
// Each send waits until the link's send thread has written the packet, on an event of this
// session only and for a bounded time, so a link that stops before sending never holds the
// caller.
#pragma once

#include "afx/CriticalSection.h"
#include "win/Sync.h"
#include "win/WinTypes.h"

#include <string>

class CSiteLink;

class CSiteCommander
{
public:
    static constexpr int MAX_PTZ_CAMERA = 32;
    CSiteCommander();
    virtual ~CSiteCommander();
    CSiteCommander(const CSiteCommander&) = delete;
    CSiteCommander& operator=(const CSiteCommander&) = delete;

    void SetLink(CSiteLink* pLink) { m_pLink = pLink; }

    BOOL SendPtz(int nValue, int nCommand, int nCamera);
    // Game-pad commands travel with numbers offset by 69.
    BOOL SendPtzEx(int nCamera, int nCommand, BYTE byValue);
    BOOL SendPtzLong(int nValue, int nCommand, int nCamera);
    BOOL ManualControl(int nState, int nRelay);
    BOOL RequestControlStatus();
    BOOL RequestPantiltControlStatus(int nCamera);
    BOOL RequestPtzStatus2(int nValue);
    BOOL SetPtzPanelState(int nCamera, BOOL bOn);

    // Auxiliary outputs of a 605 notice: bit i set when character i after the camera is "1";
    // the camera as two-digit text. FALSE for a body shorter than its camera and for a camera
    // outside 1 to 32.
    static BOOL ParsePtzAuxStatus(const void* pBody, int nSize, BYTE& byMask, std::string& camera);

private:
    BOOL SendAndWait(int nCommand, const void* pPayload, int nLength);

    CSiteLink* m_pLink = nullptr;
    HANDLE m_hSent; // manual-reset, this session's own
    CCriticalSection m_csSend;
};
