// The receive thread of a site link: reads one packet at a time and hands it to the session thread
// through the link's receive buffer. It reads the next packet while the session takes the one
// before, and hands it over only once that one is taken.
#pragma once

#include "afx/CriticalSection.h"
#include "session/PacketBuffer.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>

class TransferRateCalculator;

// Station-wide receive values for the main console's progress bar and its exit wait. Plain
// values for display, kept atomic so threads may write them freely.
extern std::atomic<int> g_nPacketSize;
extern std::atomic<int> g_nBytesReceived;
extern std::atomic<int> g_bPacketComplete;
// Auto-reset, non-signalled; exists from program start.
extern HANDLE g_evBytesReceived;
// The one rate meter of all links, created with the first receive thread.
extern std::shared_ptr<TransferRateCalculator> g_pTransferRate;

class CLinkReceiveThread : public CQThread
{
public:
    // The most bytes of packets waiting behind the held one before the thread stops reading: the
    // session takes a burst of small packets without waking this thread for each, and a session
    // that does not take them holds the link after this much, not after everything sent.
    static constexpr int MAX_WAITING_BYTES = 256 * 1024;

    CLinkReceiveThread();
    ~CLinkReceiveThread() override;

    int Start(SOCKET socket, HANDLE hPacketArrived, HANDLE hLinkClosed,
              CPacketBuffer* pReceiveBuffer);
    // Asks the thread to end and wakes it by shutting the socket down; TRUE when it was still
    // running, so hStopper will be set when it ends.
    BOOL Stop(HANDLE hStopper);
    BOOL IsStopped() const { return IsStopRequested(); }
    void SetSiteIndex(int slot) { m_nSiteIndex = slot; }
    // The largest block a body under way has had since the start: what announced lengths cost
    // in memory. Any thread.
    int GetBodyBlockPeak() const { return m_nBodyBlockPeak; }
    // The thread that handles the packet event (the session thread): takes the held packet as
    // CPacketBuffer::Take does; the next packet waiting behind it is held at once and announced
    // again, so a burst of packets costs the receive thread no wake-up per packet.
    BOOL TakeHeld(tagPACKET_HEADER* header, BYTE** body, int* bodySize);
    // Any thread: the bytes of the packets waiting behind the held one.
    int GetWaitingBytes();

protected:
    DWORD Run() override;

private:
    // A packet read while another is held for the session thread.
    struct Waiting
    {
        tagPACKET_HEADER header;
        std::unique_ptr<BYTE[]> body; // null for an empty body
    };
    // Reads one packet into m_header and *ppBody (null for an empty body): bytes read (12 +
    // body), or -1 when the link is broken.
    int ReadPacket(BYTE** ppBody);
    // Hands the packet just read to the session thread: held in the receive buffer (which takes
    // the body over) when nothing is held, else queued behind while the waiting bytes stay within
    // MAX_WAITING_BYTES; waits for room otherwise.
    // FALSE when it cannot be stored or the thread was stopped.
    BOOL HandOver(BYTE* pBody);
    enum class Placed
    {
        Stored,
        Failed,
        Full
    };
    // Holds the packet just read, or queues it behind the held one when there is room.
    Placed Place(std::unique_ptr<BYTE[]>& body);
    // Holds a packet in the receive buffer and tells the session thread; m_csWaiting held.
    BOOL Hold(const tagPACKET_HEADER& header, std::unique_ptr<BYTE[]> body);
    // Marks the packet under way as ended without completing (the link broke in its middle).
    void AbandonPacket();
    // Waits until the session thread has taken every packet handed over; FALSE when stopped
    // first.
    BOOL WaitAllTaken();
    // Waits up to 10 s, then one more second, for the socket to be readable: 1 when it is (or a
    // stop came), 0 when it stayed quiet, -1 when the wait failed.
    int WaitReadable();
    // One recv of at most a piece into data: bytes received, 0 for an empty read (the peer
    // closed; the tenth in a call fails), -1 when the link is broken.
    int ReceivePiece(BYTE* data);
    // Exactly `size` bytes, first from those read ahead: size, or -1 when the link is broken.
    int ReceiveExact(BYTE* data, int size, BOOL progress);
    // Reads a body of `size` bytes (more than 0) into a block of its whole length or, for a long
    // body, one that grows as the bytes arrive; null when the link broke or no memory was left.
    std::unique_ptr<BYTE[]> ReceiveBody(int size);
    void ShutdownSocket();

    // The protocol's largest piece of one socket read.
    static constexpr int PIECE_BYTES = 4096;

    int m_nEmptyReads = 0;
    // Bytes read from the socket beyond the packet being read: one recv takes up to a piece, so
    // small packets that arrive together cost one system call, not two each.
    std::array<BYTE, PIECE_BYTES> m_readAhead{};
    int m_nAheadStart = 0;
    int m_nAheadEnd = 0;
    // Guards the packets waiting behind the held one, their bytes, and whether this thread waits
    // for room; taken before the receive buffer's own lock.
    CCriticalSection m_csWaiting;
    std::deque<Waiting> m_waiting;
    int m_nWaitingBytes = 0;
    bool m_bWantRoom = false;
    // Auto-reset: set when the waiting bytes fell below half the bound while this thread waited.
    HANDLE m_hRoom;
    int m_nBodySize = 0;
    int m_nHeaderBytes = 0;
    HANDLE m_hPacketArrived = nullptr;
    HANDLE m_hLinkClosed = nullptr;
    tagPACKET_HEADER m_header{};
    CPacketBuffer* m_pReceiveBuffer = nullptr;
    SOCKET m_socket = INVALID_SOCKET;
    std::atomic<int> m_nSiteIndex{-1};
    std::atomic<int> m_bShutdown{0};
    std::atomic<int> m_nBodyBlockPeak{0};
};
