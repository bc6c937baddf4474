// One packet, header included, in one heap block: the send buffer that a link fills and its send
// thread empties, or the receive buffer that a receive thread fills and the session thread takes.
#pragma once

#include "afx/CriticalSection.h"
#include "protocol/Packet.h"
#include "win/Win32.h"

class CPacketBuffer
{
public:
    CPacketBuffer();
    CPacketBuffer(const CPacketBuffer&) = delete;
    CPacketBuffer& operator=(const CPacketBuffer&) = delete;
    virtual ~CPacketBuffer();

    // Building a packet to send.
    int Begin(int command, int part1Length, int part2Length);
    int AppendPart1(const void* data, int length);
    int AppendPart2(const void* data, int length);
    int AppendExtra(const void* data, int length);

    // Receive thread: keeps a copy of header and body.
    BOOL Store(const tagPACKET_HEADER* header, const void* body, int totalSize);
    // Receive thread: keeps the header and takes over the body block (new[], as long as the
    // header's two lengths together), which Take then hands on without copying it.
    BOOL StoreBody(const tagPACKET_HEADER* header, BYTE* body);
    // Session thread: the header, and the body as a new block the caller frees with delete[]
    // (none when the body is empty). Signals the completion event.
    BOOL Take(tagPACKET_HEADER* header, BYTE** body, int* bodySize);

    BOOL StoreRaw(const void* data, int size);
    // Send thread: the whole packet as a block the caller frees with delete[]. Signals the
    // completion event too, so a sender waiting for the buffer to empty wakes at once.
    BOOL TakeRaw(BYTE** data, int* size);

    int GetTotalSize();
    int GetBodySize();
    void Reset();

    // Auto-reset; signalled each time the held packet has been taken out.
    HANDLE GetCompletionEvent() const { return m_hCompletion; }

private:
    void FreeBlock();
    int Append(const void* data, int length);

    HANDLE m_hCompletion;
    int m_nWritePos = 0;
    CCriticalSection m_cs;
    int m_nTotalSize = 0;
    BYTE* m_pData = nullptr;
    // A received packet taken over by StoreBody: its header, and its body (null when empty).
    tagPACKET_HEADER m_header{};
    BYTE* m_pBody = nullptr;
    bool m_bHeld = false;
};
