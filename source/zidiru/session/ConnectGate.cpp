#include "session/ConnectGate.h"

#include "win/Handle.h"
#include "win/Sync.h"

CConnectGate::CConnectGate() : m_hOpen(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

CConnectGate::~CConnectGate()
{
    CloseHandle(m_hOpen);
}

CConnectGate& CConnectGate::operator=(int nDone)
{
    // The flag first: a thread woken by the event finds the gate open.
    m_nDone.store(nDone ? 1 : 0, std::memory_order_release);
    if (nDone)
        SetEvent(m_hOpen);
    else
        ResetEvent(m_hOpen);
    return *this;
}
