#include "shell/PostedRequest.h"

#include "afx/SingleLock.h"
#include "win/Message.h"
#include "win/Sync.h"

CPostedRequest::CPostedRequest(HWND hNotify, UINT nMessage)
    : m_hNotify(hNotify), m_nMessage(nMessage), m_hWake(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
    m_thread = std::thread([this] { Run(); });
}

CPostedRequest::~CPostedRequest()
{
    Stop();
    CloseHandle(m_hWake);
}

ULONG CPostedRequest::Request(Job job)
{
    Job replaced; // a job not begun lets go of what it held after the lock
    ULONG number;
    {
        CSingleLock lock(&m_cs, TRUE);
        replaced = std::move(m_waitingJob);
        m_waitingJob = std::move(job);
        number = m_nWaitingNumber = ++m_nLatest;
        m_bAnswerWanted = TRUE;
    }
    SetEvent(m_hWake);
    return number;
}

void CPostedRequest::Cancel()
{
    Job dropped; // let go of after the lock
    CSingleLock lock(&m_cs, TRUE);
    dropped = std::move(m_waitingJob);
    m_waitingJob = nullptr;
    m_bAnswerWanted = FALSE;
}

BOOL CPostedRequest::IsWaiting() const
{
    CSingleLock lock(&m_cs, TRUE);
    return m_bAnswerWanted;
}

void CPostedRequest::Take(WPARAM nNumber)
{
    Answer answer;
    {
        CSingleLock lock(&m_cs, TRUE);
        if (!m_answer || m_nAnswerNumber != ULONG(nNumber))
            return;
        answer = std::move(m_answer);
        m_answer = nullptr;
        if (!m_bAnswerWanted || m_nAnswerNumber != m_nLatest)
            return; // an older request's, or cancelled: dropped
        m_bAnswerWanted = FALSE;
    }
    answer();
}

void CPostedRequest::Stop()
{
    Job dropped;
    {
        CSingleLock lock(&m_cs, TRUE);
        m_bStop = TRUE;
        dropped = std::move(m_waitingJob);
        m_waitingJob = nullptr;
        m_bAnswerWanted = FALSE;
    }
    SetEvent(m_hWake);
    if (m_thread.joinable())
        m_thread.join();
    CSingleLock lock(&m_cs, TRUE);
    m_answer = nullptr;
}

void CPostedRequest::Run()
{
    for (;;)
    {
        WaitForSingleObject(m_hWake, INFINITE);
        Job job;
        ULONG number = 0;
        {
            CSingleLock lock(&m_cs, TRUE);
            if (m_bStop)
                return;
            if (!m_waitingJob)
                continue;
            job = std::move(m_waitingJob);
            m_waitingJob = nullptr;
            number = m_nWaitingNumber;
        }
        Answer answer = job();
        // What the job held goes before its answer is announced.
        job = nullptr;
        {
            CSingleLock lock(&m_cs, TRUE);
            m_answer = std::move(answer);
            m_nAnswerNumber = number;
        }
        // A window already gone takes no answer: it is dropped with the request.
        ::PostMessage(m_hNotify, m_nMessage, WPARAM(number), 0);
        // A request made while this one ran is waiting: the wake event was set for it.
    }
}
