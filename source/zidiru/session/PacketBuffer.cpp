#include "session/PacketBuffer.h"

#include <cstring>
#include <new>

namespace
{
// Leaves the critical section on every return path.
class CLock
{
public:
    explicit CLock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~CLock() { LeaveCriticalSection(m_cs); }

private:
    CRITICAL_SECTION* m_cs;
};
} // namespace

CPacketBuffer::CPacketBuffer()
{
    m_hCompletion = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    InitializeCriticalSection(&m_cs);
}

CPacketBuffer::~CPacketBuffer()
{
    FreeBlock();
    DeleteCriticalSection(&m_cs);
    CloseHandle(m_hCompletion);
}

void CPacketBuffer::FreeBlock()
{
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
    CLock lock(&m_cs);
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
    m_nWritePos = PACKET_HEADER_SIZE;
    return 0;
}

// Copies at the write position; never past the block Begin sized.
int CPacketBuffer::Append(const void* data, int length)
{
    if (length < 0 || length > m_nTotalSize - m_nWritePos)
        return -1;
    std::memcpy(m_pData + m_nWritePos, data, length);
    m_nWritePos += length;
    return 0;
}

int CPacketBuffer::AppendPart1(const void* data, int length)
{
    CLock lock(&m_cs);
    if (length == 0)
        return 1;
    if (!m_pData)
        return 2;
    return data ? Append(data, length) : -1;
}

int CPacketBuffer::AppendPart2(const void* data, int length)
{
    CLock lock(&m_cs);
    if (length == 0 || !m_pData || !data)
        return -1;
    return Append(data, length);
}

int CPacketBuffer::AppendExtra(const void* data, int length)
{
    CLock lock(&m_cs);
    if (length == 0 || !data || !m_pData)
        return -1;
    return Append(data, length);
}

BOOL CPacketBuffer::Store(const tagPACKET_HEADER* header, const void* body, int totalSize)
{
    CLock lock(&m_cs);
    FreeBlock();
    // The lengths come from a peer: they are bounded before they are added.
    if (!IsValidPacketHeader(*header))
        return FALSE;
    const int bodySize = header->nPart1Length + header->nPart2Length;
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
    CLock lock(&m_cs);
    FreeBlock();
    if (!IsValidPacketHeader(*header))
    {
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
    CLock lock(&m_cs);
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
    CLock lock(&m_cs);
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
    CLock lock(&m_cs);
    if (m_nTotalSize == 0)
        return FALSE;
    // The block itself goes to the caller: the same as a copy followed by freeing ours.
    *data = m_pData;
    *size = m_nTotalSize;
    m_pData = nullptr;
    m_nTotalSize = 0;
    m_nWritePos = 0;
    SetEvent(m_hCompletion);
    return TRUE;
}

int CPacketBuffer::GetTotalSize()
{
    CLock lock(&m_cs);
    return m_nTotalSize;
}

int CPacketBuffer::GetBodySize()
{
    CLock lock(&m_cs);
    return m_nTotalSize > 0 ? m_nTotalSize - PACKET_HEADER_SIZE : 0;
}

void CPacketBuffer::Reset()
{
    CLock lock(&m_cs);
    FreeBlock();
}
