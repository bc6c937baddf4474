#include "session/LinkSendThread.h"

#include "afx/SingleLock.h"

#include <algorithm>
#include <sys/socket.h>
#include <sys/uio.h>

namespace
{
// The most parts one piece gathers: packets without a body are 12 bytes, so a piece of such
// packets is cut short here rather than made of hundreds of parts.
constexpr int kMostPieceParts = 64;
} // namespace

CLinkSendThread::CLinkSendThread()
{
    m_hSendNow = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hRoom = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CLinkSendThread::~CLinkSendThread()
{
    Stop(nullptr);
    WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hSendNow);
    CloseHandle(m_hRoom);
}

int CLinkSendThread::Start(SOCKET socket, HANDLE hStop, HANDLE hEnd)
{
    Exit();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    m_socket = socket;
    m_hStop = hStop;
    m_hEnd = hEnd;
    BeginStopHandshake();
    ResetEvent(m_hSendNow);
    SetAccepting(true);
    if (!CreateQThread(0, 0))
    {
        SetAccepting(false);
        EndStopHandshake(nullptr);
        return -1;
    }
    return 0;
}

void CLinkSendThread::SetAccepting(bool bAccepting)
{
    CSingleLock queueLock(&m_csQueue, TRUE);
    m_bAccepting = bAccepting;
}

BOOL CLinkSendThread::WaitForRoom()
{
    const HANDLE events[2] = {m_hRoom, GetStopEvent()};
    for (;;)
    {
        {
            CSingleLock queueLock(&m_csQueue, TRUE);
            if (!m_bAccepting || IsStopRequested())
                return FALSE;
            if (m_nQueuedBytes < MAX_QUEUED_BYTES)
                return TRUE;
        }
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
            return FALSE;
    }
}

BOOL CLinkSendThread::Queue(std::unique_ptr<BYTE[]> packet, int size, HANDLE hCompletion)
{
    CSingleLock queueLock(&m_csQueue, TRUE);
    if (!m_bAccepting || IsStopRequested())
        return FALSE;
    // A packet behind others is taken with them: the thread was told already.
    if (m_queue.empty())
        SetEvent(m_hSendNow);
    m_queue.push_back({std::move(packet), size, hCompletion});
    m_nQueuedBytes += size;
    return TRUE;
}

int CLinkSendThread::GetQueuedBytes()
{
    CSingleLock queueLock(&m_csQueue, TRUE);
    return m_nQueuedBytes;
}

BOOL CLinkSendThread::Stop(HANDLE hStopper)
{
    const BOOL running = RequestStop(hStopper);
    if (running && m_hStop)
        SetEvent(m_hStop);
    Exit();
    return running && hStopper;
}

std::vector<CLinkSendThread::Packet> CLinkSendThread::TakeQueued()
{
    std::vector<Packet> packets;
    bool wasFull;
    {
        CSingleLock queueLock(&m_csQueue, TRUE);
        packets.swap(m_queue);
        wasFull = m_nQueuedBytes >= MAX_QUEUED_BYTES;
        m_nQueuedBytes = 0;
    }
    if (wasFull)
        SetEvent(m_hRoom);
    return packets;
}

void CLinkSendThread::Complete(Packet& packet)
{
    packet.data.reset();
    if (packet.hCompletion)
        SetEvent(packet.hCompletion);
    packet.hCompletion = nullptr;
}

void CLinkSendThread::SendPackets(std::vector<Packet>& packets)
{
    size_t first = 0; // the first packet not written whole
    int written = 0;  // and its bytes written
    while (first < packets.size())
    {
        // One piece: the next bytes of the stream, across the ends of packets.
        iovec parts[kMostPieceParts];
        int nParts = 0;
        int piece = 0;
        size_t next = first;
        int at = written;
        while (next < packets.size() && piece < PIECE_BYTES && nParts < kMostPieceParts)
        {
            const int take = std::min(packets[next].size - at, PIECE_BYTES - piece);
            parts[nParts++] = {packets[next].data.get() + at, size_t(take)};
            piece += take;
            at += take;
            if (at == packets[next].size)
            {
                ++next;
                at = 0;
            }
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(nParts);
        // More pieces follow: let the kernel join them into full segments, so the peer is not
        // woken for every piece.
        const int flags = MSG_NOSIGNAL | (next < packets.size() ? MSG_MORE : 0);
        ssize_t sent = sendmsg(int(m_socket), &message, flags);
        if (sent <= 0)
            break; // the receive side notices a broken connection
        while (sent > 0)
        {
            const int left = packets[first].size - written;
            if (sent < left)
            {
                written += int(sent);
                break;
            }
            sent -= left;
            written = 0;
            Complete(packets[first++]);
        }
    }
    for (; first < packets.size(); ++first)
        Complete(packets[first]);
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
        // Reset before the queue is taken: a packet queued after that sets it again.
        ResetEvent(m_hSendNow);
        std::vector<Packet> packets = TakeQueued();
        SendPackets(packets);
    }
    // Stopped: a packet queued from here on is refused, and those not written are completed,
    // so no caller waits for a completion nobody will set.
    std::vector<Packet> unsent;
    {
        CSingleLock queueLock(&m_csQueue, TRUE);
        m_bAccepting = false;
        unsent.swap(m_queue);
        m_nQueuedBytes = 0;
    }
    SetEvent(m_hRoom);
    for (Packet& packet : unsent)
        Complete(packet);
    HANDLE hEnd = EndStopHandshake(m_hEnd);
    if (hEnd)
        SetEvent(hEnd);
    return 0;
}
