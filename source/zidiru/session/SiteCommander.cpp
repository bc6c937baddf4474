/*
 * Turns PTZ, relay and panel commands into packed bodies and sends them one at a time over the
 * control link. Each send goes through SendAndWait, which holds m_csSend while it waits on
 * m_hSent, the one event they share. Answers do not come back through these methods;
 * ParsePtzAuxStatus separately decodes the body of an auxiliary-output notice. SetLink must have
 * given a link first, or nothing is sent.
 */
#include "session/SiteCommander.h"

#include "afx/SingleLock.h"
#include "session/ProtocolTimeout.h"
#include "protocol/SiteCommands.h"
#include "session/SiteLink.h"

#include <cstdio>
#include <cstring>

namespace
{
#pragma pack(push, 1)
struct tagPTZCMD
{
    uint16_t wValue;
    uint16_t wCamera;
    int32_t nCommand;
};
// Packed, since nCommand would otherwise be aligned to offset 8 and the body would grow from 10 to
// 12 bytes.
struct tagPTZCMDLONG
{
    int32_t nValue;
    uint16_t wCamera;
    int32_t nCommand;
};
#pragma pack(pop)
static_assert(sizeof(tagPTZCMD) == 8);
static_assert(sizeof(tagPTZCMDLONG) == 10);

constexpr int kGamePadCommandOffset = 69;
} // namespace

CSiteCommander::CSiteCommander()
{
    m_hSent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CSiteCommander::~CSiteCommander()
{
    CloseHandle(m_hSent);
}

// TRUE means that the packet was written within the time limit, not that the site has acted on it.
// Callers on other threads queue on the lock meanwhile.
BOOL CSiteCommander::SendAndWait(int nCommand, const void* pPayload, int nLength)
{
    CSingleLock sendLock(&m_csSend, TRUE);
    // A send that timed out earlier may have set the event since; left set, it would end this wait
    // before the new packet is written.
    ResetEvent(m_hSent);
    BOOL bSent = m_pLink &&
                 m_pLink->Send(nCommand, nullptr, 0, pPayload, nLength, TRUE, m_hSent) == 0 &&
                 WaitForSingleObject(m_hSent, ProtocolTimeout(5000)) == WAIT_OBJECT_0;
    ResetEvent(m_hSent);
    return bSent;
}

// Only the low 16 bits of the value travel, so -1 goes out as 0xFFFF; SendPtzLong carries all 32.
BOOL CSiteCommander::SendPtz(int nValue, int nCommand, int nCamera)
{
    const tagPTZCMD cmd{static_cast<uint16_t>(nValue), static_cast<uint16_t>(nCamera), nCommand};
    return SendAndWait(SITE_CMD_PTZ, &cmd, sizeof cmd);
}

BOOL CSiteCommander::SendPtzEx(int nCamera, int nCommand, BYTE byValue)
{
    // The byte travels sign-extended: 0x80 and above reach the site as 0xFF80 and above.
    const auto value = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byValue)));
    const tagPTZCMD cmd{value, static_cast<uint16_t>(nCamera), nCommand + kGamePadCommandOffset};
    return SendAndWait(SITE_CMD_PTZ, &cmd, sizeof cmd);
}

BOOL CSiteCommander::SendPtzLong(int nValue, int nCommand, int nCamera)
{
    const tagPTZCMDLONG cmd{nValue, static_cast<uint16_t>(nCamera), nCommand};
    return SendAndWait(SITE_CMD_PTZ_32, &cmd, sizeof cmd);
}

BOOL CSiteCommander::ManualControl(int nState, int nRelay)
{
    const int32_t payload[2] = {nState, nRelay};
    // A command that never left reports so: the console keeps the relay as it was.
    return SendAndWait(SITE_CMD_RELAY_SET, payload, sizeof payload);
}

BOOL CSiteCommander::RequestControlStatus()
{
    return SendAndWait(SITE_CMD_RELAY_QUERY, nullptr, 0);
}

BOOL CSiteCommander::RequestPantiltControlStatus(int nCamera)
{
    const int32_t camera = nCamera;
    return SendAndWait(SITE_CMD_PTZ_AUX_QUERY, &camera, sizeof camera);
}

BOOL CSiteCommander::RequestPtzStatus2(int nValue)
{
    const int32_t value = nValue;
    return SendAndWait(SITE_CMD_PTZ_AUX2, &value, sizeof value);
}

BOOL CSiteCommander::SetPtzPanelState(int nCamera, BOOL bOn)
{
    const int32_t camera = nCamera;
    SendAndWait(bOn ? SITE_CMD_PTZ_PANEL_OPEN : SITE_CMD_PTZ_PANEL_CLOSE, &camera, sizeof camera);
    return TRUE;
}

// For camera 5 followed by "10100000" the mask is 0x05 and the text "05"; fewer than eight
// characters leave the higher bits clear. After FALSE the mask is 0 and `camera` is unchanged.
BOOL CSiteCommander::ParsePtzAuxStatus(const void* pBody, int nSize, BYTE& byMask,
                                       std::string& camera)
{
    byMask = 0;
    if (!pBody || nSize < 4)
        return FALSE;
    const char* p = static_cast<const char*>(pBody);
    int32_t nCamera;
    memcpy(&nCamera, p, 4);
    // The camera picks an entry of the console's per-camera tables: one the site does not have
    // is refused here rather than folded onto another camera.
    if (nCamera < 1 || nCamera > MAX_PTZ_CAMERA)
        return FALSE;
    for (int i = 0; i < 8 && 4 + i < nSize; ++i)
        if (p[4 + i] == '1')
            byMask |= static_cast<BYTE>(1u << i);
    char text[16];
    snprintf(text, sizeof text, "%02d", nCamera);
    camera = text;
    return TRUE;
}
