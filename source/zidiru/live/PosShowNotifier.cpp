/*
 * Passes one show request at a time from the server thread to the console's window and brings the
 * answer back. RequestShow fills the single shared request, posts its serial number and waits; the
 * console reads the request with GetRequest and ends it with Complete. One lock guards the shared
 * state, and the serial lets a late message be told from the current request.
 */
#include "live/PosShowNotifier.h"

#include "afx/CriticalSection.h"
#include "afx/SingleLock.h"
#include "win/Message.h"
#include "win/Sync.h"

#include <memory>

namespace
{
CCriticalSection g_csPosShow;
std::unique_ptr<CPosShowNotifier> g_pPosShow;
// Kept outside the instance, so the numbering goes on after DestroyInstance and an old message
// does not match a new request.
LPARAM g_nLastSerial = 0;
} // namespace

CPosShowNotifier::CPosShowNotifier() : m_hCompleted(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

CPosShowNotifier::~CPosShowNotifier()
{
    if (m_hCompleted)
        CloseHandle(m_hCompleted);
}

BOOL CPosShowNotifier::RequestShow(HWND hOwner, HANDLE hStop, int nCamera, const CTime& time)
{
    HANDLE hCompleted = nullptr;
    LPARAM serial = 0;
    {
        CSingleLock lock(&g_csPosShow, TRUE);
        if (!g_pPosShow)
            g_pPosShow.reset(new CPosShowNotifier);
        CPosShowRequest& request = g_pPosShow->m_request;
        request.nCamera = nCamera;
        request.time = time;
        request.nSerial = serial = ++g_nLastSerial;
        request.bPending = TRUE;
        request.bResult = FALSE;
        hCompleted = g_pPosShow->m_hCompleted;
        // Clears a signal left when an earlier request was stopped just as its answer came;
        // otherwise this wait would end at once.
        ResetEvent(hCompleted);
    }
    // The lock is already released here, because the console needs it in GetRequest and Complete.
    if (!::PostMessage(hOwner, WM_POS_SHOW_REQUEST, 0, serial))
    {
        Complete(serial, FALSE);
        return FALSE;
    }
    const HANDLE handles[] = {hCompleted, hStop};
    WaitForMultipleObjects(hStop ? 2 : 1, handles, FALSE, INFINITE);
    // The answer is read from the request, not from which handle woke the wait, so one given just
    // before this lock still counts.
    CSingleLock lock(&g_csPosShow, TRUE);
    CPosShowRequest& request = g_pPosShow->m_request;
    // Stopped first: the request ends unanswered, so the console's late message finds nothing.
    request.bPending = FALSE;
    return request.nSerial == serial ? request.bResult : FALSE;
}

// Leaves the request pending, so the server goes on waiting until Complete is called. The outputs
// are untouched on FALSE.
BOOL CPosShowNotifier::GetRequest(LPARAM lParam, int* pnCamera, CTime* pTime)
{
    CSingleLock lock(&g_csPosShow, TRUE);
    if (!g_pPosShow || !g_pPosShow->m_request.bPending || g_pPosShow->m_request.nSerial != lParam)
        return FALSE;
    *pnCamera = g_pPosShow->m_request.nCamera;
    *pTime = g_pPosShow->m_request.time;
    return TRUE;
}

void CPosShowNotifier::Complete(LPARAM lParam, BOOL bResult)
{
    CSingleLock lock(&g_csPosShow, TRUE);
    if (!g_pPosShow || !g_pPosShow->m_request.bPending || g_pPosShow->m_request.nSerial != lParam)
        return;
    // The result is stored before the event wakes the server. With the pending flag cleared, a
    // second answer is ignored.
    g_pPosShow->m_request.bResult = bResult;
    g_pPosShow->m_request.bPending = FALSE;
    SetEvent(g_pPosShow->m_hCompleted);
}

void CPosShowNotifier::DestroyInstance()
{
    CSingleLock lock(&g_csPosShow, TRUE);
    g_pPosShow.reset();
}
