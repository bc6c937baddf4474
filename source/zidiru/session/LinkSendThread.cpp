#include "session/LinkSendThread.h"

#include <algorithm>

CLinkSendThread::CLinkSendThread()
{
    InitializeCriticalSection(&m_csCompletion);
    m_hSendNow = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CLinkSendThread::~CLinkSendThread()
{
    Stop(nullptr);
    WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hSendNow);
    DeleteCriticalSection(&m_csCompletion);
}

int CLinkSendThread::Start(SOCKET socket, HANDLE hStop, HANDLE hEnd, CPacketBuffer* pSendBuffer)
{
    Exit();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    m_socket = socket;
    m_hStop = hStop;
    m_hEnd = hEnd;
    m_pSendBuffer = pSendBuffer;
    m_bStopper = 0;
    m_hStopper = nullptr;
    m_bCompletion = 0;
    m_bFinished = 0;
    m_bStopped = 0;
    ResetEvent(m_hSendNow);
    if (!CreateQThread(0, 0))
    {
        m_bFinished = 1;
        m_bStopped = 1;
        return -1;
    }
    return 0;
}

void CLinkSendThread::SetCompletion(HANDLE hCompletion)
{
    EnterCriticalSection(&m_csCompletion);
    m_hCompletion = hCompletion;
    m_bCompletion = 1;
    LeaveCriticalSection(&m_csCompletion);
}

BOOL CLinkSendThread::SignalSend()
{
    return !m_bStopped && SetEvent(m_hSendNow);
}

BOOL CLinkSendThread::Stop(HANDLE hStopper)
{
    EnterCriticalSection(&m_csCompletion);
    BOOL running = !m_bFinished;
    if (running && hStopper)
    {
        m_hStopper = hStopper;
        m_bStopper = 1;
    }
    m_bStopped = 1;
    LeaveCriticalSection(&m_csCompletion);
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
    while (!m_bStopped)
    {
        DWORD wait = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (wait == WAIT_OBJECT_0 + 1)
            ResetEvent(m_hStop);
        if (wait != WAIT_OBJECT_0)
            break; // the stop event, or a failed wait
        ResetEvent(m_hSendNow);
        // Taking, writing and completing under one lock: a completion registered for the next
        // packet is never answered by the end of the one being written now.
        EnterCriticalSection(&m_csCompletion);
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
        LeaveCriticalSection(&m_csCompletion);
    }
    EnterCriticalSection(&m_csCompletion);
    m_bStopped = 1;
    m_bFinished = 1;
    // A caller waiting for its packet to be written must not wait for ever on a closed link.
    if (m_bCompletion)
    {
        SetEvent(m_hCompletion);
        m_bCompletion = 0;
    }
    HANDLE hEnd = m_bStopper ? m_hStopper : m_hEnd;
    LeaveCriticalSection(&m_csCompletion);
    if (hEnd)
        SetEvent(hEnd);
    return 0;
}
