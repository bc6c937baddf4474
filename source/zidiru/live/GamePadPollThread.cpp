/*
 * Runs the pad's polling on a thread of its own that ends on a stop event or when pad 0 goes away,
 * and can be started again.
 */
#include "live/GamePadPollThread.h"

#include "live/GamePadPtz.h"
#include "win/Sync.h"

CGamePadPollThread::CGamePadPollThread() : m_hStop(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

CGamePadPollThread::~CGamePadPollThread()
{
    Stop();
    CloseHandle(m_hStop);
}

BOOL CGamePadPollThread::Start(CGamePadPtz& pad, CGamePadConsole& console)
{
    // While the thread runs it alone reads the pad.
    if (m_bRunning || !pad.IsPadConnected(0))
        return FALSE;
    if (m_thread.joinable())
        m_thread.join();
    // Stop leaves this manual-reset event set, and a new thread would end after one poll.
    ResetEvent(m_hStop);
    pad.SetConsole(&console);
    m_pPad = &pad;
    // Set before the thread exists, so that a thread ending at once has the last word.
    m_bRunning = TRUE;
    m_thread = std::thread(&CGamePadPollThread::Run, this, std::ref(pad));
    return TRUE;
}

void CGamePadPollThread::Stop()
{
    SetEvent(m_hStop);
    if (m_thread.joinable())
        m_thread.join();
    m_bRunning = FALSE;
    // Only after the join, as Poll uses the pointer without a lock.
    if (m_pPad)
        m_pPad->SetConsole(nullptr);
    m_pPad = nullptr;
}

void CGamePadPollThread::Run(CGamePadPtz& pad)
{
    while (pad.IsPadConnected(0))
    {
        pad.Poll();
        if (WaitForSingleObject(m_hStop, CGamePadPtz::POLL_MS) == WAIT_OBJECT_0)
            break;
    }
    m_bRunning = FALSE;
}
