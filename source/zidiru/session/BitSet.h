// A set of N bits kept in (N + 7) / 8 bytes: camera selections (bit n - 1 for camera n).
#pragma once

#include "win/WinTypes.h"

#include <memory>

class CBitSet
{
public:
    // One bit of a set: reads as the bit, assigning sets or clears it.
    class CBitRef
    {
    public:
        CBitRef(CBitSet& set, int nIndex) : m_set(set), m_nIndex(nIndex) {}
        operator BOOL() const { return m_set.IsSet(m_nIndex); }
        CBitRef& operator=(BOOL bValue)
        {
            m_set.SetBit(m_nIndex, bValue);
            return *this;
        }
        CBitRef& operator=(const CBitRef& other) { return *this = BOOL(other); }

    private:
        CBitSet& m_set;
        int m_nIndex;
    };

    CBitSet();
    // A set of nBits bits whose first bits are the low bits of dwInitial.
    CBitSet(int nBits, DWORD dwInitial);
    CBitSet(const CBitSet& other);
    virtual ~CBitSet();

    // Sets the thread's last error: ERROR_ALREADY_INITIALIZED on a created set (which then
    // reads as empty until destroyed), ERROR_INVALID_PARAMETER for no bits.
    virtual BOOL Create(int nBits);
    virtual void Destroy();

    CBitSet& operator=(const CBitSet& other);
    CBitRef operator[](int nIndex) { return CBitRef(*this, nIndex); }
    BOOL operator[](int nIndex) const { return IsSet(nIndex); }

    BOOL IsSet(int nIndex) const;
    BOOL SetBit(int nIndex, BOOL bValue);
    BOOL LocateBit(int nIndex, int* pnByte = nullptr, BYTE* pMask = nullptr) const;
    int CountSet() const;
    int GetSize() const { return m_nBits; }

private:
    void CopyFrom(const CBitSet& other);

    BOOL m_bCreated;
    std::unique_ptr<BYTE[]> m_pBits;
    int m_nBytes;
    int m_nBits;
};
