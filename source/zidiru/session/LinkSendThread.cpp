#include "session/LinkSendThread.h"

#include "afx/SingleLock.h"
#include <algorithm>

CLinkSendThread::CLinkSendThread()
{
    m_hSendNow = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CLinkSendThread::~CLinkSendThread()
{
    Stop(nullptr);
    WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hSendNow);
}

int CLinkSendThread::Start(SOCKET socket, HANDLE hStop, HANDLE hEnd, CPacketBuffer* pSendBuffer)
{
    Exit();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    m_socket = socket;
    m_hStop = hStop;
    m_hEnd = hEnd;
    m_pSendBuffer = pSendBuffer;
    m_bCompletion = 0;
    BeginStopHandshake();
    ResetEvent(m_hSendNow);
    if (!CreateQThread(0, 0))
    {
        EndStopHandshake(nullptr);
        return -1;
    }
    return 0;
}

void CLinkSendThread::SetCompletion(HANDLE hCompletion)
{
    CSingleLock completionLock(&m_csCompletion, TRUE);
    m_hCompletion = hCompletion;
    m_bCompletion = 1;
}

BOOL CLinkSendThread::SignalSend()
{
    return !IsStopRequested() && SetEvent(m_hSendNow);
}

BOOL CLinkSendThread::Stop(HANDLE hStopper)
{
    const BOOL running = RequestStop(hStopper);
    if (running && m_hStop)
        SetEvent(m_hStop);
    Exit();
    return running && hStopper;
}

void CLinkSendThread::SendPacket(const BYTE* data, int size)
{
    while (size > 0)
    {
        int piece = std::min(size, 4096);
        // More pieces of this packet follow: let the kernel join them into full segments, so the
        // peer is not woken for every piece.
        int flags = MSG_NOSIGNAL | (piece < size ? MSG_MORE : 0);
        int sent = send(m_socket, reinterpret_cast<const char*>(data), piece, flags);
        if (sent <= 0)
            return; // the receive side notices a broken connection
        data += sent;
        size -= sent;
    }
}

DWORD CLinkSendThread::Run()
{
    HANDLE handles[2] = {m_hSendNow, m_hStop};
    while (!IsStopRequested())
    {
        DWORD wait = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (wait == WAIT_OBJECT_0 + 1)
            ResetEvent(m_hStop);
        if (wait != WAIT_OBJECT_0)
            break; // the stop event, or a failed wait
        ResetEvent(m_hSendNow);
        // Taking, writing and completing under one lock: a completion registered for the next
        // packet is never answered by the end of the one being written now.
        CSingleLock completionLock(&m_csCompletion, TRUE);
        BYTE* data = nullptr;
        int size = 0;
        if (m_pSendBuffer->TakeRaw(&data, &size) && size > 0)
            SendPacket(data, size);
        delete[] data;
        if (m_bCompletion)
        {
            SetEvent(m_hCompletion);
            m_bCompletion = 0;
        }
    }
    // Stopped before the completion is answered: a packet queued from here on is refused, so
    // no caller waits for a completion nobody will set.
    CSingleLock completionLock(&m_csCompletion, TRUE);
    HANDLE hEnd = EndStopHandshake(m_hEnd);
    // A caller waiting for its packet to be written must not wait for ever on a closed link.
    if (m_bCompletion)
    {
        SetEvent(m_hCompletion);
        m_bCompletion = 0;
    }
    completionLock.Unlock();
    if (hEnd)
        SetEvent(hEnd);
    return 0;
}
