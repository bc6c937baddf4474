#include "session/LinkReceiveThread.h"

#include "session/ProtocolTrace.h"
#include "session/SessionPool.h"
#include "session/TransferRateCalculator.h"
#include "session/SessionConsole.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>

std::atomic<int> g_nPacketSize{0};
std::atomic<int> g_nBytesReceived{0};
std::atomic<int> g_bPacketComplete{1};
// Made before any thread runs, so a wait on it never meets a null handle.
HANDLE g_evBytesReceived = CreateEvent(nullptr, FALSE, FALSE, nullptr);
std::shared_ptr<TransferRateCalculator> g_pTransferRate;

namespace
{
std::once_flag g_receiveValuesOnce;
// A body announced up to this length (the largest pictures and replies) gets its whole block at
// once and is never copied: the system gives a block's pages memory only as they are first
// written, so a peer that announces such a body and sends little costs address space, not memory.
constexpr int kWholeBodyBlock = 2 * 1024 * 1024;
// A longer body's first block. The block doubles as bytes arrive, up to the announced length, so
// a peer that announces a large body costs address space for what it sends (at most twice that),
// not for what it announces.
constexpr int kFirstBodyBlock = 64 * 1024;
} // namespace

CLinkReceiveThread::CLinkReceiveThread()
{
    m_hRoom = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::call_once(g_receiveValuesOnce,
                   []
                   {
                       // Reports go to the main console, which must exist by now.
                       g_pTransferRate = std::make_shared<TransferRateCalculator>(
                           g_pMainDlgLink ? g_pMainDlgLink->GetSafeHwnd() : nullptr);
                   });
}

CLinkReceiveThread::~CLinkReceiveThread()
{
    Stop(nullptr);
    WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hRoom);
}

int CLinkReceiveThread::Start(SOCKET socket, HANDLE hPacketArrived, HANDLE hLinkClosed,
                              CPacketBuffer* pReceiveBuffer)
{
    Exit();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_socket = socket;
    m_hPacketArrived = hPacketArrived;
    m_hLinkClosed = hLinkClosed;
    m_pReceiveBuffer = pReceiveBuffer;
    m_nEmptyReads = 0;
    m_nAheadStart = 0;
    m_nAheadEnd = 0;
    {
        CSingleLock waitingLock(&m_csWaiting, TRUE);
        m_waiting.clear();
        m_nWaitingBytes = 0;
        m_bWantRoom = false;
    }
    ResetEvent(m_hRoom);
    m_bShutdown = 0;
    m_nBodyBlockPeak = 0;
    BeginStopHandshake();
    if (!CreateQThread(0, 0))
    {
        EndStopHandshake(nullptr);
        return -1;
    }
    SetQThreadPriority(128);
    return 0;
}

void CLinkReceiveThread::ShutdownSocket()
{
    // Shutting down wakes a poll or recv at once; the descriptor itself is closed by the link
    // when both of its threads have ended, so no thread ever uses a number reused meanwhile.
    if (!m_bShutdown.exchange(1) && m_socket != INVALID_SOCKET)
        shutdown(m_socket, SHUT_RDWR);
}

BOOL CLinkReceiveThread::Stop(HANDLE hStopper)
{
    const BOOL running = RequestStop(hStopper);
    if (running)
        ShutdownSocket();
    Exit();
    return running && hStopper;
}

int CLinkReceiveThread::ReceivePiece(BYTE* data)
{
    int n = recv(m_socket, reinterpret_cast<char*>(data), PIECE_BYTES, 0);
    if (n < 0)
        return -1;
    if (g_pTransferRate)
        g_pTransferRate->AddBytes(n);
    if (n == 0)
    {
        // The peer has closed: recv keeps answering 0.
        return ++m_nEmptyReads >= 10 ? -1 : 0;
    }
    int slot = m_nSiteIndex;
    if (slot >= 0 && slot <= g_nLastSite && slot < 36 && g_pMainDlgLink)
        g_pMainDlgLink->SetSiteAlive(slot);
    return n;
}

int CLinkReceiveThread::ReceiveExact(BYTE* data, int size, BOOL progress)
{
    if (size <= 0)
        return -1;
    int received = 0;
    while (received < size)
    {
        const int wanted = size - received;
        int n;
        if (m_nAheadStart < m_nAheadEnd)
        {
            n = std::min(wanted, m_nAheadEnd - m_nAheadStart);
            std::memcpy(data + received, m_readAhead.data() + m_nAheadStart, size_t(n));
            m_nAheadStart += n;
        }
        else if (wanted >= PIECE_BYTES)
        {
            // A whole piece goes straight to its place.
            n = ReceivePiece(data + received);
        }
        else
        {
            // Less than a piece is wanted: a whole piece is read, and what follows stays for the
            // next packets.
            n = ReceivePiece(m_readAhead.data());
            if (n < 0)
                return -1;
            m_nAheadStart = 0;
            m_nAheadEnd = n;
            continue;
        }
        if (n < 0)
            return -1;
        received += n;
        if (progress && n > 0)
        {
            g_nBytesReceived += n;
            SetEvent(g_evBytesReceived);
        }
    }
    m_nEmptyReads = 0;
    return received;
}

int CLinkReceiveThread::ReadPacket(BYTE** ppBody)
{
    *ppBody = nullptr;
    if (ReceiveExact(reinterpret_cast<BYTE*>(&m_header), PACKET_HEADER_SIZE, FALSE) < 0)
        return -1;
    if (!IsValidPacketHeader(m_header))
    {
        // Nothing after a broken header can be trusted to be a packet boundary.
        TraceProtocolError("slot %d: packet %d announces lengths %d and %d; link closed",
                           int(m_nSiteIndex), m_header.nCommand, m_header.nPart1Length,
                           m_header.nPart2Length);
        return -1;
    }
    g_bPacketComplete = 0;
    m_nBodySize = m_header.nPart1Length + m_header.nPart2Length;
    m_nHeaderBytes = PACKET_HEADER_SIZE;
    g_nPacketSize = m_nBodySize;
    g_nBytesReceived = PACKET_HEADER_SIZE;
    SetEvent(g_evBytesReceived);
    if (m_nBodySize == 0)
        return PACKET_HEADER_SIZE;

    std::unique_ptr<BYTE[]> body = ReceiveBody(m_nBodySize);
    if (!body)
    {
        AbandonPacket();
        return -1;
    }
    *ppBody = body.release();
    return PACKET_HEADER_SIZE + m_nBodySize;
}

std::unique_ptr<BYTE[]> CLinkReceiveThread::ReceiveBody(int size)
{
    int capacity = size <= kWholeBodyBlock ? size : kFirstBodyBlock;
    int received = 0;
    std::unique_ptr<BYTE[]> block;
    for (;;)
    {
        std::unique_ptr<BYTE[]> grown(new (std::nothrow) BYTE[capacity]);
        if (!grown)
        {
            // The body cannot be skipped without reading it: the stream is lost.
            TraceProtocolError("slot %d: no memory for %d bytes of a body of %d; link closed",
                               int(m_nSiteIndex), capacity, size);
            return nullptr;
        }
        if (received > 0)
            std::memcpy(grown.get(), block.get(), size_t(received));
        block = std::move(grown);
        m_nBodyBlockPeak = std::max(m_nBodyBlockPeak.load(), capacity);
        if (ReceiveExact(block.get() + received, capacity - received, TRUE) < 0)
            return nullptr;
        received = capacity;
        if (received == size)
            return block;
        capacity = capacity > size / 2 ? size : capacity * 2;
    }
}

void CLinkReceiveThread::AbandonPacket()
{
    // The link ends (broken or stopped) in the middle of a packet that will never be handed
    // over: nothing is half received any more, and a Close waiting for the packet goes on.
    g_bPacketComplete = 1;
    if (g_pMainDlgLink)
        g_pMainDlgLink->SignalPacket();
}

BOOL CLinkReceiveThread::Hold(const tagPACKET_HEADER& header, std::unique_ptr<BYTE[]> body)
{
    // The buffer takes the block over: no copy on the way to the session thread.
    if (body ? !m_pReceiveBuffer->StoreBody(&header, body.release())
             : !m_pReceiveBuffer->Store(&header, nullptr, PACKET_HEADER_SIZE))
        return FALSE;
    SetEvent(m_hPacketArrived);
    return TRUE;
}

CLinkReceiveThread::Placed CLinkReceiveThread::Place(std::unique_ptr<BYTE[]>& body)
{
    CSingleLock waitingLock(&m_csWaiting, TRUE);
    const bool hold = m_pReceiveBuffer->GetTotalSize() == 0 && m_waiting.empty();
    const int size = m_header.nPart1Length + m_header.nPart2Length;
    // A packet larger than the bound waits until it can be held itself.
    if (!hold && m_nWaitingBytes + size > MAX_WAITING_BYTES)
    {
        m_bWantRoom = true;
        return Placed::Full;
    }
    // Complete before the session thread can see it.
    g_bPacketComplete = 1;
    if (hold)
        return Hold(m_header, std::move(body)) ? Placed::Stored : Placed::Failed;
    m_nWaitingBytes += size;
    m_waiting.push_back({m_header, std::move(body)});
    return Placed::Stored;
}

BOOL CLinkReceiveThread::HandOver(BYTE* pBody)
{
    std::unique_ptr<BYTE[]> body(pBody);
    const HANDLE events[2] = {m_hRoom, GetStopEvent()};
    Placed placed;
    while ((placed = Place(body)) == Placed::Full)
    {
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 ||
            IsStopRequested())
        {
            AbandonPacket();
            return FALSE;
        }
    }
    if (placed == Placed::Failed)
    {
        AbandonPacket();
        return FALSE;
    }
    if (g_pMainDlgLink)
        g_pMainDlgLink->SignalPacket();
    return TRUE;
}

BOOL CLinkReceiveThread::TakeHeld(tagPACKET_HEADER* header, BYTE** body, int* bodySize)
{
    CSingleLock waitingLock(&m_csWaiting, TRUE);
    // A link that never started has nothing to take.
    if (!m_pReceiveBuffer || !m_pReceiveBuffer->Take(header, body, bodySize))
        return FALSE;
    if (!m_waiting.empty())
    {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_nWaitingBytes -= next.header.nPart1Length + next.header.nPart2Length;
        // Checked when it was read, so it is held; the session sees the event again at once.
        Hold(next.header, std::move(next.body));
    }
    // The receive thread waits for room: it goes on once half the bound is free, or once
    // nothing waits (a packet larger than the bound is then held itself).
    if (m_bWantRoom && (m_waiting.empty() || m_nWaitingBytes < MAX_WAITING_BYTES / 2))
    {
        m_bWantRoom = false;
        SetEvent(m_hRoom);
    }
    return TRUE;
}

int CLinkReceiveThread::GetWaitingBytes()
{
    CSingleLock waitingLock(&m_csWaiting, TRUE);
    return m_nWaitingBytes;
}

BOOL CLinkReceiveThread::WaitAllTaken()
{
    const HANDLE events[2] = {m_pReceiveBuffer->GetCompletionEvent(), GetStopEvent()};
    for (;;)
    {
        {
            CSingleLock waitingLock(&m_csWaiting, TRUE);
            if (m_pReceiveBuffer->GetTotalSize() == 0 && m_waiting.empty())
                return TRUE;
        }
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 ||
            IsStopRequested())
            return FALSE;
    }
}

int CLinkReceiveThread::WaitReadable()
{
    // poll, not select: a socket number above FD_SETSIZE must not overrun an fd_set.
    pollfd readable{int(m_socket), POLLIN, 0};
    int ready = poll(&readable, 1, 10000);
    if (ready < 0 && errno != EINTR)
        return -1;
    if (ready > 0 || IsStopRequested())
        return 1;
    // Quiet for 10 s: one more second before looking again.
    readable.revents = 0;
    ready = poll(&readable, 1, 1000);
    if (ready < 0 && errno != EINTR)
        return -1;
    return ready > 0 ? 1 : 0;
}

DWORD CLinkReceiveThread::Run()
{
    while (!IsStopRequested())
    {
        // Bytes read ahead hold the next packet's start: the socket is looked at only when
        // there are none.
        if (m_nAheadStart == m_nAheadEnd)
        {
            const int ready = WaitReadable();
            if (ready < 0)
                break;
            if (ready == 0)
                continue;
        }
        if (IsStopRequested())
            break;
        // The next packets are read while the session thread takes the ones before; it still
        // takes them one at a time, in order.
        BYTE* body = nullptr;
        if (ReadPacket(&body) < 0)
            break;
        if (IsStopRequested())
        {
            delete[] body;
            AbandonPacket();
            break;
        }
        if (!HandOver(body))
            break;
    }
    // The session takes the last packets before it hears that the link has closed.
    WaitAllTaken();
    ShutdownSocket();
    m_nEmptyReads = 0;
    HANDLE hEnd = EndStopHandshake(m_hLinkClosed);
    if (hEnd)
        SetEvent(hEnd);
    return 0;
}
