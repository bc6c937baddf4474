/*
 * Holds one packet at a time, guarded by a lock. The packet is either one block with the header in
 * front, built by Begin and the append calls or copied in by Store, or a saved header beside a
 * body block handed over through StoreBody; Take serves both forms. StoreRaw and TakeRaw move
 * bytes without reading a header. For packets m_nTotalSize includes the header, and 0 means
 * nothing is held. A successful take empties the buffer and sets the completion event.
 */
#include "session/PacketBuffer.h"

#include "afx/SingleLock.h"
#include <cstring>
#include <new>

CPacketBuffer::CPacketBuffer()
{
    m_hCompletion = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CPacketBuffer::~CPacketBuffer()
{
    FreeBlock();
    CloseHandle(m_hCompletion);
}

void CPacketBuffer::FreeBlock()
{
    // Takes no lock itself: apart from the destructor, its callers already hold m_cs.
    delete[] m_pData;
    m_pData = nullptr;
    delete[] m_pBody;
    m_pBody = nullptr;
    m_bHeld = false;
    m_nTotalSize = 0;
    m_nWritePos = 0;
}

int CPacketBuffer::Begin(int command, int part1Length, int part2Length)
{
    CSingleLock lock(&m_cs, TRUE);
    // The old packet is gone even when the new lengths are then refused.
    FreeBlock();
    tagPACKET_HEADER header{command, part1Length, part2Length};
    if (!IsValidPacketHeader(header))
        return -1;
    int total = PACKET_HEADER_SIZE + part1Length + part2Length;
    m_pData = new (std::nothrow) BYTE[total];
    if (!m_pData)
        return -1;
    std::memcpy(m_pData, &header, PACKET_HEADER_SIZE);
    m_nTotalSize = total;
    // The header is already written, so part lengths of 100 and 20 leave room for exactly 120
    // appended bytes.
    m_nWritePos = PACKET_HEADER_SIZE;
    return 0;
}

// Copies at the write position; never past the block Begin sized.
int CPacketBuffer::Append(const void* data, int length)
{
    // Comparing with the room left avoids adding a large length to the position, which could
    // overflow.
    if (length < 0 || length > m_nTotalSize - m_nWritePos)
        return -1;
    std::memcpy(m_pData + m_nWritePos, data, length);
    m_nWritePos += length;
    return 0;
}

int CPacketBuffer::AppendPart1(const void* data, int length)
{
    CSingleLock lock(&m_cs, TRUE);
    // Tested before the block, so an empty part gives 1 even without Begin; 2 means there is no
    // block to fill.
    if (length == 0)
        return 1;
    if (!m_pData)
        return 2;
    return data ? Append(data, length) : -1;
}

int CPacketBuffer::AppendPart2(const void* data, int length)
{
    CSingleLock lock(&m_cs, TRUE);
    if (length == 0 || !m_pData || !data)
        return -1;
    return Append(data, length);
}

int CPacketBuffer::AppendExtra(const void* data, int length)
{
    CSingleLock lock(&m_cs, TRUE);
    if (length == 0 || !data || !m_pData)
        return -1;
    return Append(data, length);
}

BOOL CPacketBuffer::Store(const tagPACKET_HEADER* header, const void* body, int totalSize)
{
    CSingleLock lock(&m_cs, TRUE);
    FreeBlock();
    // The lengths come from a peer: they are bounded before they are added.
    if (!IsValidPacketHeader(*header))
        return FALSE;
    const int bodySize = header->nPart1Length + header->nPart2Length;
    // The size must match the header's own lengths exactly, so a short or overlong packet is
    // refused before anything is copied.
    if (totalSize != PACKET_HEADER_SIZE + bodySize || (bodySize > 0 && !body))
        return FALSE;
    m_pData = new (std::nothrow) BYTE[totalSize];
    if (!m_pData)
        return FALSE;
    std::memcpy(m_pData, header, PACKET_HEADER_SIZE);
    if (bodySize > 0)
        std::memcpy(m_pData + PACKET_HEADER_SIZE, body, bodySize);
    m_nTotalSize = totalSize;
    return TRUE;
}

BOOL CPacketBuffer::StoreBody(const tagPACKET_HEADER* header, BYTE* body)
{
    CSingleLock lock(&m_cs, TRUE);
    FreeBlock();
    if (!IsValidPacketHeader(*header))
    {
        // Ownership of the body passes with the call even when it fails, so the caller must not
        // free it afterwards. It must come from new[].
        delete[] body;
        return FALSE;
    }
    m_header = *header;
    m_pBody = body;
    m_bHeld = true;
    m_nTotalSize = PACKET_HEADER_SIZE + header->nPart1Length + header->nPart2Length;
    return TRUE;
}

BOOL CPacketBuffer::Take(tagPACKET_HEADER* header, BYTE** body, int* bodySize)
{
    CSingleLock lock(&m_cs, TRUE);
    if (m_nTotalSize == 0 || !header)
        return FALSE;
    int size = m_nTotalSize - PACKET_HEADER_SIZE;
    if (m_bHeld)
    {
        // The body block goes to the caller as it is.
        *header = m_header;
        if (body)
            *body = size > 0 ? m_pBody : nullptr;
        else
            delete[] m_pBody;
        // Cleared first so that FreeBlock does not delete the block the caller now owns.
        m_pBody = nullptr;
        if (bodySize)
            *bodySize = size;
        FreeBlock();
        SetEvent(m_hCompletion);
        return TRUE;
    }
    BYTE* out = nullptr;
    if (size > 0)
    {
        out = new (std::nothrow) BYTE[size];
        // Running out of memory leaves the packet and the caller's outputs untouched, so Take can
        // be tried again.
        if (!out)
            return FALSE;
        std::memcpy(out, m_pData + PACKET_HEADER_SIZE, size);
    }
    std::memcpy(header, m_pData, PACKET_HEADER_SIZE);
    if (body)
        *body = out;
    else
        delete[] out;
    if (bodySize)
        *bodySize = size;
    FreeBlock();
    SetEvent(m_hCompletion);
    return TRUE;
}

BOOL CPacketBuffer::StoreRaw(const void* data, int size)
{
    CSingleLock lock(&m_cs, TRUE);
    // Unlike Store, this does not replace a block still in m_pData; that one has to be taken or
    // reset first.
    if (m_pData || size <= 0 || !data)
        return FALSE;
    m_pData = new (std::nothrow) BYTE[size];
    if (!m_pData)
        return FALSE;
    std::memcpy(m_pData, data, size);
    m_nTotalSize = size;
    return TRUE;
}

BOOL CPacketBuffer::TakeRaw(BYTE** data, int* size)
{
    CSingleLock lock(&m_cs, TRUE);
    if (m_nTotalSize == 0)
        return FALSE;
    // The block itself goes to the caller: the same as a copy followed by freeing ours.
    *data = m_pData;
    *size = m_nTotalSize;
    // Given up without freeing, so the caller must delete[] it.
    m_pData = nullptr;
    m_nTotalSize = 0;
    m_nWritePos = 0;
    SetEvent(m_hCompletion);
    return TRUE;
}

int CPacketBuffer::GetTotalSize()
{
    CSingleLock lock(&m_cs, TRUE);
    return m_nTotalSize;
}

int CPacketBuffer::GetBodySize()
{
    CSingleLock lock(&m_cs, TRUE);
    // Avoids a negative size when nothing is held.
    return m_nTotalSize > 0 ? m_nTotalSize - PACKET_HEADER_SIZE : 0;
}

void CPacketBuffer::Reset()
{
    // Drops the packet without setting the completion event, so a thread waiting for a take is not
    // woken.
    CSingleLock lock(&m_cs, TRUE);
    FreeBlock();
}
