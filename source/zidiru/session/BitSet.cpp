/*
 * Holds a fixed number of bits in a byte array, starting at the lowest bit of byte 0. Single-bit
 * reads and changes go through LocateBit, which checks the index. Create must succeed first: until
 * then, and after Destroy, bits read as clear and changes are refused.
 */
#include "session/BitSet.h"

#include "win/WinError.h"

#include <bit>
#include <cstring>
#include <new>

CBitSet::CBitSet() : m_bCreated(FALSE), m_nBytes(0), m_nBits(0) {}

CBitSet::CBitSet(int nBits, DWORD dwInitial) : CBitSet()
{
    if (Create(nBits))
    {
        // Takes at most 32 bits from dwInitial, low byte first: 0x0105 in a set of 16 sets bits 0,
        // 2 and 8. Later bits stay clear.
        for (int i = 0; i < m_nBytes && i < 4; ++i)
            m_pBits[i] = BYTE(dwInitial >> (8 * i));
    }
}

// Sets travel by value between windows, so a copy owns its own bits.
CBitSet::CBitSet(const CBitSet& other) : CBitSet()
{
    CopyFrom(other);
}

CBitSet::~CBitSet()
{
    // Not the virtual call: a derived part is already gone here.
    CBitSet::Destroy();
}

BOOL CBitSet::Create(int nBits)
{
    DWORD code;
    if (m_bCreated)
        code = ERROR_ALREADY_INITIALIZED;
    else if (nBits <= 0)
        code = ERROR_INVALID_PARAMETER;
    else
    {
        // A Create refused on a live set turns the created flag off but leaves the bytes, so they
        // are freed here.
        Destroy();
        // Widened so that adding 7 cannot overflow an int; 8 bits take 1 byte and 9 take 2.
        int nBytes = int((static_cast<long long>(nBits) + 7) / 8);
        BYTE* bits = new (std::nothrow) BYTE[nBytes];
        if (bits == nullptr)
            code = ERROR_NOT_ENOUGH_MEMORY;
        else
        {
            std::memset(bits, 0, nBytes);
            m_pBits.reset(bits);
            m_nBytes = nBytes;
            m_nBits = nBits;
            code = ERROR_SUCCESS;
        }
    }
    SetLastError(code);
    m_bCreated = code == ERROR_SUCCESS;
    return m_bCreated;
}

void CBitSet::Destroy()
{
    m_pBits.reset();
    m_nBytes = 0;
    m_nBits = 0;
    m_bCreated = FALSE;
}

void CBitSet::CopyFrom(const CBitSet& other)
{
    // A set that is not created reads as empty, whatever it still holds.
    if (other.m_bCreated && Create(other.m_nBits))
        std::memcpy(m_pBits.get(), other.m_pBits.get(), m_nBytes);
}

CBitSet& CBitSet::operator=(const CBitSet& other)
{
    if (this != &other)
    {
        // Create refuses a set that is already created, so the old bits go first. The self test
        // keeps this from erasing the source.
        Destroy();
        CopyFrom(other);
    }
    return *this;
}

BOOL CBitSet::LocateBit(int nIndex, int* pnByte, BYTE* pMask) const
{
    if (!m_bCreated || nIndex < 0 || nIndex >= m_nBits)
        return FALSE;
    // Index 10 gives byte 1 and mask 0x04. Neither output is written when the result is FALSE.
    if (pnByte != nullptr)
        *pnByte = nIndex / 8;
    if (pMask != nullptr)
        *pMask = BYTE(1u << (nIndex % 8));
    return TRUE;
}

BOOL CBitSet::IsSet(int nIndex) const
{
    int byte;
    BYTE mask;
    if (!LocateBit(nIndex, &byte, &mask))
        return FALSE;
    return (m_pBits[byte] & mask) != 0;
}

BOOL CBitSet::SetBit(int nIndex, BOOL bValue)
{
    int byte;
    BYTE mask;
    if (!LocateBit(nIndex, &byte, &mask))
        return FALSE;
    if (bValue)
        m_pBits[byte] |= mask;
    else
        m_pBits[byte] &= BYTE(~mask);
    return TRUE;
}

int CBitSet::CountSet() const
{
    if (!m_bCreated)
        return 0;
    int count = 0;
    for (int i = 0; i < m_nBytes; ++i)
    {
        // With 10 bits, the last byte is masked with 0x03 and only its two low bits count.
        BYTE b = m_pBits[i];
        // Bits past N in the last byte are not part of the set.
        if (i == m_nBytes - 1 && m_nBits % 8 != 0)
            b &= BYTE((1u << (m_nBits % 8)) - 1);
        count += std::popcount(unsigned(b));
    }
    return count;
}
