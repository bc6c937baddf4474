// The end of the console's connect procedures, as the session threads wait for it: a session
// made for a connection of the console handles no packet of its video link before it. The
// console sets it at the end of every connect procedure (0 after construction, then 1 for good);
// it is a manual-reset event too, so a session thread holding a video packet waits on it with
// its link events instead of looking again and again.
#pragma once

#include "win/WinTypes.h"

#include <atomic>

class CConnectGate
{
public:
    CConnectGate();
    ~CConnectGate();
    CConnectGate(const CConnectGate&) = delete;
    CConnectGate& operator=(const CConnectGate&) = delete;

    // Any thread: nonzero opens it, 0 closes it again.
    CConnectGate& operator=(int nDone);
    // Any thread: 1 when open, else 0.
    operator int() const { return m_nDone.load(std::memory_order_acquire); }
    // Set while open; the gate's for as long as it lives.
    HANDLE GetEvent() const { return m_hOpen; }

private:
    HANDLE m_hOpen;
    std::atomic<int> m_nDone{0};
};
