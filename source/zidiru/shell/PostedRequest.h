// CPostedRequest: one kind of site request made on a thread of its own, so that the window that
// asks never waits for the site. The latest request wins: a request not yet begun is replaced by
// the next one, and only the latest request's answer is run. An answer is announced by a message
// posted to the window (wParam = the request's number); the window runs it with Take.
#pragma once

#include "afx/CriticalSection.h"
#include "win/WinTypes.h"

#include <functional>
#include <thread>

class CPostedRequest
{
public:
    // Runs on the window's thread with what the job found.
    using Answer = std::function<void()>;
    // Runs on the request's thread and must not touch windows; what it captures has to live
    // until the job has returned or been dropped (the owner stops the request first).
    using Job = std::function<Answer()>;

    // Any thread: the answers are announced to the window with the message.
    CPostedRequest(HWND hNotify, UINT nMessage);
    ~CPostedRequest();
    CPostedRequest(const CPostedRequest&) = delete;
    CPostedRequest& operator=(const CPostedRequest&) = delete;

    // Window's thread: replaces the request not yet begun; the answer of any earlier one is
    // dropped. Returns the request's number.
    ULONG Request(Job job);
    // Window's thread: the latest request's answer will not be run (a job under way still ends
    // on its own).
    void Cancel();
    // Window's thread: whether the latest request's answer has not been run yet.
    BOOL IsWaiting() const;
    // Window's thread, on the posted message: runs the answer when it is the latest request's.
    void Take(WPARAM nNumber);
    // Window's thread: ends the request's thread after the job under way, which the caller
    // has made able to end; a request not yet begun is dropped.
    void Stop();

private:
    void Run();

    HWND m_hNotify;
    UINT m_nMessage;
    mutable CCriticalSection m_cs;
    Job m_waitingJob;             // a request not yet begun
    ULONG m_nWaitingNumber = 0;   // its number
    ULONG m_nLatest = 0;          // the latest request's number
    BOOL m_bAnswerWanted = FALSE; // the latest request's answer is still to be run
    Answer m_answer;              // the last answer found, not yet taken
    ULONG m_nAnswerNumber = 0;    // its request's number
    BOOL m_bStop = FALSE;
    HANDLE m_hWake;
    std::thread m_thread;
};
