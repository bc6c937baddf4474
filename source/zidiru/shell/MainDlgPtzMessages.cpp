// The camera control messages other programs of the operator send to the console.
#include "shell/MainDlg.h"

#include "afx/SingleLock.h"

#include <bit>

namespace
{
// The motion codes: even starts a motion, the odd one after it stops it.
constexpr int kFirstMotionCode = 20;
constexpr int kLastMotionCode = 50;
// The control codes a site knows: up to the stop of the last motion.
constexpr int kLastControlCode = kLastMotionCode + 1;
// The cameras another program may steer.
constexpr int kFirstCamera = 1;
constexpr int kLastCamera = 32;
constexpr int kAuxOutputsCode = 9;
constexpr int kSetPresetCode = 10;
constexpr int kGoPresetCode = 11;
constexpr int kHoldOutputCode = 16;
constexpr int kHoldC3 = 4;
constexpr int kHoldC4 = 8;
} // namespace

// Held while a motion message is handled.
CCriticalSection g_csPtzMessage;

namespace
{
// Another program's message names a camera of the site, or nothing is done for it.
bool IsCameraOfMessage(WPARAM wParam)
{
    return wParam >= WPARAM(kFirstCamera) && wParam <= WPARAM(kLastCamera);
}
} // namespace

void CMainDlg::SendPtzCode(int nCamera, int nCode, int nValue)
{
    m_liveStreamController.SendPtzCommand(nCamera, nCode, nValue);
}

void CMainDlg::SendMessagePtzCode(WPARAM wParam, int nCode, int nValue)
{
    if (IsCameraOfMessage(wParam))
        SendPtzCode(int(wParam), nCode, nValue);
}

LRESULT CMainDlg::OnPtzRemoteMotion(WPARAM wParam, LPARAM lParam)
{
    // Checked before anything changes: a message that names no camera or no control code
    // neither reaches the site nor leaves a motion running.
    if (!IsCameraOfMessage(wParam) || lParam < 0 || lParam > kLastControlCode)
        return 0;
    CSingleLock lock(&g_csPtzMessage, TRUE);
    const int camera = int(wParam);
    const int code = int(lParam);
    const bool stop = (code & 1) != 0;
    if (m_wPtzMessageMotion == 0)
    {
        // One motion at a time: a stop with nothing running is dropped.
        if (stop)
            return 0;
        SendPtzCode(camera, code, 0);
        if (code >= kFirstMotionCode && code <= kLastMotionCode)
            m_wPtzMessageMotion = WORD(1u << ((code - kFirstMotionCode) / 2));
        return 0;
    }
    const int running = 2 * std::countr_zero(unsigned(m_wPtzMessageMotion)) + kFirstMotionCode;
    if (code == running || !stop)
        return 0;
    SendPtzCode(camera, code, 0);
    m_wPtzMessageMotion = 0;
    return 0;
}

LRESULT CMainDlg::OnPtzRemoteAux(WPARAM wParam, LPARAM lParam)
{
    SendMessagePtzCode(wParam, kAuxOutputsCode, LOWORD(lParam));
    return 0;
}

LRESULT CMainDlg::OnPtzRemoteHoldC3(WPARAM wParam, LPARAM)
{
    SendMessagePtzCode(wParam, kHoldOutputCode, kHoldC3);
    return 0;
}

LRESULT CMainDlg::OnPtzRemoteHoldC4(WPARAM wParam, LPARAM)
{
    SendMessagePtzCode(wParam, kHoldOutputCode, kHoldC4);
    return 0;
}

LRESULT CMainDlg::OnPtzRemoteSetPreset(WPARAM wParam, LPARAM lParam)
{
    SendMessagePtzCode(wParam, kSetPresetCode, LOWORD(lParam));
    return 0;
}

LRESULT CMainDlg::OnPtzRemoteGoPreset(WPARAM wParam, LPARAM lParam)
{
    SendMessagePtzCode(wParam, kGoPresetCode, LOWORD(lParam));
    return 0;
}
