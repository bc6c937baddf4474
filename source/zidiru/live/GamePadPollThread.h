// The game pad's poll thread: while pad 0 stays connected it polls the pad's PTZ control every
// CGamePadPtz::POLL_MS, then ends and clears its running flag; the console's one-second clock
// starts it again when the pad returns. Start, Stop and the destructor: the thread that owns
// the object (the console's window thread); IsRunning: any thread.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <thread>

class CGamePadPtz;
class CGamePadConsole;

class CGamePadPollThread
{
public:
    CGamePadPollThread();
    ~CGamePadPollThread();
    CGamePadPollThread(const CGamePadPollThread&) = delete;
    CGamePadPollThread& operator=(const CGamePadPollThread&) = delete;

    // Starts polling pad for the console when pad 0 is connected and no poll thread runs;
    // TRUE when a thread was started.
    BOOL Start(CGamePadPtz& pad, CGamePadConsole& console);
    // Ends the poll thread and waits for it; the pad forgets the console.
    void Stop();
    BOOL IsRunning() const { return m_bRunning; }

private:
    void Run(CGamePadPtz& pad);

    std::thread m_thread;
    std::atomic<BOOL> m_bRunning{FALSE};
    CGamePadPtz* m_pPad = nullptr;
    HANDLE m_hStop;
};
