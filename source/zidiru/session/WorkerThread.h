// A thread object: Start runs PreRun and then Run on a new thread, Wait waits for its end.
#pragma once

#include "win/Win32.h"

class CWorkerThread
{
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    virtual ~CWorkerThread();

    // 0; -1 when a thread had been started before (the new one starts all the same); -2 when
    // no thread could be started.
    int Start(int nPriority);
    // Waits without limit for the thread's end, dispatching the waiting thread's messages
    // meanwhile, so a worker that asks the user-interface thread for something cannot deadlock
    // a user-interface thread that waits for it.
    void Wait();

protected:
    virtual void PreRun() {}
    virtual void Run(LPVOID pParam) {}

private:
    static DWORD WINAPI ThreadProc(LPVOID pParam);

    HANDLE m_hThread = nullptr;
    LPVOID m_pParam = nullptr;
};
