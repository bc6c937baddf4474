// The send thread of a site link: writes the packets that CSiteLink::Send queues, in their order,
// in pieces of at most 4096 bytes. Packets queued while it writes are taken together at its next
// turn, and small ones share a piece, so a burst of small packets costs neither a wake-up of the
// thread nor a system call per packet.
#pragma once

#include "afx/CriticalSection.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <memory>
#include <vector>

class CLinkSendThread : public CQThread
{
public:
    // The most bytes queued and not yet taken by the thread before a sender waits for room:
    // a sender runs this far ahead of the socket, so memory stays bounded when the peer reads
    // slowly, while a burst of small packets is written in a few pieces.
    static constexpr int MAX_QUEUED_BYTES = 256 * 1024;
    // The protocol's largest piece of one socket write.
    static constexpr int PIECE_BYTES = 4096;

    CLinkSendThread();
    ~CLinkSendThread() override;

    // Owner's thread.
    int Start(SOCKET socket, HANDLE hStop, HANDLE hEnd);
    // Any thread (the link's senders, one at a time under the link's send lock), before it
    // builds a packet: waits while MAX_QUEUED_BYTES or more wait to be taken, so a large packet
    // is not built before there is room for it. FALSE when the thread does not run or stops
    // meanwhile.
    BOOL WaitForRoom();
    // The same sender, after WaitForRoom (only the thread makes room meanwhile): queues one whole
    // packet (header and parts, made with new[]) behind those not yet written; hCompletion, when
    // given, is set once it has been written, or once the thread ends without writing it. FALSE
    // (the packet is freed) when the thread does not run or was stopped.
    BOOL Queue(std::unique_ptr<BYTE[]> packet, int size, HANDLE hCompletion);
    // Asks the thread to end; TRUE when it was still running, so hStopper will be set when it
    // ends. FALSE when it had already ended (nothing to wait for). Any thread.
    BOOL Stop(HANDLE hStopper);
    BOOL IsStopped() const { return IsStopRequested(); }
    // Any thread: bytes queued that the thread has not taken yet.
    int GetQueuedBytes();

protected:
    DWORD Run() override;

private:
    struct Packet
    {
        std::unique_ptr<BYTE[]> data;
        int size = 0;
        HANDLE hCompletion = nullptr;
    };
    void SetAccepting(bool bAccepting);
    // Takes every queued packet and lets a waiting sender go on.
    std::vector<Packet> TakeQueued();
    // Writes the packets as one stream; each completion is set once its packet is written, the
    // rest when a write fails (the receive side notices the broken connection).
    void SendPackets(std::vector<Packet>& packets);
    static void Complete(Packet& packet);

    CCriticalSection m_csQueue;
    // Guarded by m_csQueue: packets not yet taken, their bytes, and whether the run takes more.
    std::vector<Packet> m_queue;
    int m_nQueuedBytes = 0;
    bool m_bAccepting = false;
    HANDLE m_hEnd = nullptr;
    // Manual-reset: set when a packet is queued behind none.
    HANDLE m_hSendNow;
    // Auto-reset: set when the thread has taken the queue.
    HANDLE m_hRoom;
    HANDLE m_hStop = nullptr;
    SOCKET m_socket = INVALID_SOCKET;
};
