/*
 * Runs jobs one after another on a worker thread and keeps each kind's answer until it is fetched.
 * Request fills a slot and sets the wake event; Run takes the slot, runs the job, stores the
 * answer and posts the message, on which the receiver calls Take. The slots and the stop flag are
 * shared under m_cs.
 */
#include "search/SearchDayLoader.h"

#include "afx/SingleLock.h"
#include "win/Sync.h"
#include "win/Message.h"

CSearchDayLoader::CSearchDayLoader(HWND hNotify, UINT nMessage)
    : m_hNotify(hNotify), m_nMessage(nMessage), m_hWake(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
    m_thread = std::thread([this] { Run(); });
}

CSearchDayLoader::~CSearchDayLoader()
{
    Stop();
    CloseHandle(m_hWake);
}

void CSearchDayLoader::Request(Kind kind, ULONG nSequence, const CQTime& time, Job job)
{
    {
        CSingleLock lock(&m_cs, TRUE);
        Slot& slot = m_aSlot[kind];
        slot.bPending = TRUE;
        slot.job = std::move(job);
        slot.request = Result{};
        slot.request.nSequence = nSequence;
        slot.request.time = time;
    }
    SetEvent(m_hWake);
}

BOOL CSearchDayLoader::Take(Kind kind, Result* pResult)
{
    CSingleLock lock(&m_cs, TRUE);
    Slot& slot = m_aSlot[kind];
    if (!slot.bDone)
        return FALSE;
    *pResult = std::move(slot.done);
    slot.done = Result{};
    slot.bDone = FALSE;
    return TRUE;
}

void CSearchDayLoader::Stop()
{
    {
        CSingleLock lock(&m_cs, TRUE);
        m_bStop = TRUE;
    }
    SetEvent(m_hWake);
    if (m_thread.joinable())
        m_thread.join();
}

void CSearchDayLoader::Run()
{
    for (;;)
    {
        WaitForSingleObject(m_hWake, INFINITE);
        // Drains all slots per wake: the event is auto-reset, so two requests in quick succession
        // may wake the thread only once.
        for (;;)
        {
            int kind = -1;
            Job job;
            Result result;
            {
                CSingleLock lock(&m_cs, TRUE);
                if (m_bStop)
                    return;
                for (int k = 0; k < KINDS && kind < 0; ++k)
                    if (m_aSlot[k].bPending)
                    {
                        kind = k;
                        job = std::move(m_aSlot[k].job);
                        result = std::move(m_aSlot[k].request);
                        m_aSlot[k].bPending = FALSE;
                    }
            }
            if (kind < 0)
                break;
            // Called without the lock, so Request and Take do not wait for a running job; an empty
            // job counts as failed with -1.
            result.nResult = job ? job(result) : -1;
            if (result.marks.size() > MAX_MARKS)
                result.marks.resize(MAX_MARKS);
            // Copied now because the result is moved away before the message is posted.
            const ULONG nSequence = result.nSequence;
            {
                CSingleLock lock(&m_cs, TRUE);
                m_aSlot[kind].done = std::move(result);
                m_aSlot[kind].bDone = TRUE;
            }
            // A window already gone takes no answer: it stays here until the loader goes.
            ::PostMessage(m_hNotify, m_nMessage, WPARAM(kind), LPARAM(nSequence));
        }
    }
}
