/*
 * Runs one posted callback at a time on its own thread, so the poster does not wait for it.
 * behindClick stores the callback and its arguments under the lock and sets the wake event; Run
 * copies them out and makes the call outside the lock. m_bBusy stays set from the post until the
 * callback has returned, and a click posted meanwhile is refused, not queued.
 */
#include "playengine/ThreadBehindSearch.h"

#include "win/Sync.h"

CThreadBehindSearch::CThreadBehindSearch()
{
    m_hWake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CThreadBehindSearch::~CThreadBehindSearch()
{
    // The body uses the members below: it ends before they go.
    Exit();
    if (m_bCreated && !IsRunThread())
        WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hWake);
}

BOOL CThreadBehindSearch::CreateThread()
{
    m_bExit = FALSE;
    m_bCreated = CreateQThread(nullptr, 0);
    return m_bCreated;
}

BOOL CThreadBehindSearch::behindClick(ClickCallback callback, void* pOwner, UINT nFlags,
                                      POINT point)
{
    if (!callback || !m_bCreated || m_bExit)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bBusy)
            return FALSE;
        m_bBusy = true;
        m_pCallback = callback;
        m_pOwner = pOwner;
        m_nFlags = nFlags;
        m_point = point;
    }
    SetEvent(m_hWake);
    return TRUE;
}

void CThreadBehindSearch::Exit()
{
    CQThread::Exit();
    // Run waits without a timeout, so it must be woken to test m_bExit again.
    SetEvent(m_hWake);
}

DWORD CThreadBehindSearch::Run()
{
    while (!m_bExit)
    {
        WaitForSingleObject(m_hWake, INFINITE);
        ClickCallback callback;
        void* pOwner;
        UINT nFlags;
        POINT point;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // A wake from Exit alone brings no callback: back to the loop test.
            if (!m_bBusy || !m_pCallback)
                continue;
            callback = m_pCallback;
            pOwner = m_pOwner;
            nFlags = m_nFlags;
            point = m_point;
            m_pCallback = nullptr;
        }
        if (!m_bExit)
            callback(pOwner, nFlags, point);
        std::lock_guard<std::mutex> guard(m_lock);
        m_bBusy = false;
    }
    return 0;
}
