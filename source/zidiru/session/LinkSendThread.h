// The send thread of a site link: writes each packet that CSiteLink::Send puts into the link's
// send buffer, in pieces of at most 4096 bytes.
#pragma once

#include "afx/CriticalSection.h"
#include "session/PacketBuffer.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>

class CLinkSendThread : public CQThread
{
public:
    CLinkSendThread();
    ~CLinkSendThread() override;

    int Start(SOCKET socket, HANDLE hStop, HANDLE hEnd, CPacketBuffer* pSendBuffer);
    // Under the completion lock: the event is set once the next packet has been written.
    void SetCompletion(HANDLE hCompletion);
    BOOL SignalSend();
    // Asks the thread to end; TRUE when it was still running, so hStopper will be set when it
    // ends. FALSE when it had already ended (nothing to wait for).
    BOOL Stop(HANDLE hStopper);
    BOOL IsStopped() const { return IsStopRequested(); }

protected:
    DWORD Run() override;

private:
    void SendPacket(const BYTE* data, int size);

    CCriticalSection m_csCompletion;
    HANDLE m_hEnd = nullptr;
    HANDLE m_hSendNow;
    HANDLE m_hStop = nullptr;
    int m_bCompletion = 0;
    HANDLE m_hCompletion = nullptr;
    CPacketBuffer* m_pSendBuffer = nullptr;
    SOCKET m_socket = INVALID_SOCKET;
};
