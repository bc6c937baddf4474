// One TCP connection between the station and a site, with its send and receive threads.
#pragma once

#include "afx/CriticalSection.h"
#include "session/LinkListenThread.h"
#include "session/LinkReceiveThread.h"
#include "session/LinkSendThread.h"
#include "session/PacketBuffer.h"
#include "win/Win32.h"

#include <atomic>

class CSiteLink
{
public:
    // Longest wait of Connect for the socket before it pumps the caller's messages again.
    static constexpr int CONNECT_POLL_MS = 10;

    CSiteLink();
    CSiteLink(const CSiteLink&) = delete;
    CSiteLink& operator=(const CSiteLink&) = delete;
    virtual ~CSiteLink();

    // Owner's thread (the one that made the link; it is never one of the link's own threads).
    // 0 when connected and both threads run, -1 otherwise. Waits up to CONNECT_POLL_MS for the
    // socket, then pumps the caller's window messages for 100 ms, until connected, refused or
    // cancelled.
    int Connect(const char* host, int port, HANDLE hPacketArrived, HANDLE hSendStop,
                HANDLE hSendEnd, HANDLE hLinkClosed);
    // Owner's thread: starts the two threads on a socket already connected (accepted by a
    // listening side).
    int StartOnSocket(HANDLE hPacketArrived, HANDLE hSendStop, HANDLE hSendEnd, HANDLE hLinkClosed,
                      SOCKET socket);
    // Any thread: queues one packet behind any packet not yet written by the send thread;
    // packets leave in the order of the calls. With a completion event, the event is set once it
    // is written. Waits while the send thread has CLinkSendThread::MAX_QUEUED_BYTES queued.
    int Send(int command, const void* part1, int length1, const void* part2, int length2,
             BOOL wantCompletion = FALSE, HANDLE hCompletion = nullptr);
    // Owner's thread: stops the threads and waits for their ends.
    int Close();
    // Owner's thread: listens on the port for one peer; the accepted event is set for each
    // connection taken.
    int StartListen(HANDLE hAccepted, HANDLE hEnd, int port);
    // The thread that handles the accepted event.
    SOCKET GetAcceptedSocket() const { return m_listenThread.GetAcceptedSocket(); }
    SOCKET GetAcceptedSocket(BYTE (&peer)[16], int& peerLength) const
    {
        return m_listenThread.GetAcceptedSocket(peer, peerLength);
    }
    void CloseAcceptedSocket() { m_listenThread.CloseAcceptedSocket(); }
    // The thread that handles the packet event (the session thread): one packet at a time.
    int TakePacket(tagPACKET_HEADER* header, BYTE** body, int* bodyLength);
    int GetReceivedSize(int whole);
    // Any thread: the largest block a received body has had (see CLinkReceiveThread).
    int GetBodyBlockPeak() const { return m_receiveThread.GetBodyBlockPeak(); }
    // Any thread: the bytes of received packets waiting behind the one the session takes next.
    int GetWaitingBytes() { return m_receiveThread.GetWaitingBytes(); }
    // Any thread: bytes queued by Send that the send thread has not taken yet.
    int GetQueuedBytes() { return m_sendThread.GetQueuedBytes(); }
    // Any thread.
    SOCKET GetSocket() const { return m_socket; }
    // Any thread: ends a Connect in progress.
    void Cancel() { m_bCancel = 1; }
    // The user-interface thread, under the pool lock.
    void SetSiteIndex(int slot);

private:
    int StartThreads(HANDLE hPacketArrived, HANDLE hSendStop, HANDLE hSendEnd, HANDLE hLinkClosed);
    void CloseSocket();

    int m_nSiteIndex = -1;
    std::atomic<int> m_bCancel{0};
    // Where Send builds a packet before it is queued for the send thread.
    CPacketBuffer m_sendBuffer;
    CPacketBuffer m_receiveBuffer;
    SOCKET m_socket = INVALID_SOCKET;
    bool m_bSocketOpen = false;
    CLinkSendThread m_sendThread;
    CLinkReceiveThread m_receiveThread;
    CLinkListenThread m_listenThread;
    CCriticalSection m_csSend;
};
