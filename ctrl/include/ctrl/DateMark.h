// tagCALDATE, one date in 32 bits, and CDateMark, the array of marked dates (for example the
// days that hold recordings) that the calendar and the date picker keep.
#pragma once

#include "win/WinTypes.h"

#pragma pack(push, 1)
struct tagCALDATE
{
    WORD wYear;   // bits 0-15 of the packed value
    BYTE byMonth; // bits 16-23, 1-12
    BYTE byDay;   // bits 24-31, 1-31
};
#pragma pack(pop)
static_assert(sizeof(tagCALDATE) == 4);

// Dates given as three numbers are packed with month and day cut to 8 bits.
inline tagCALDATE MakeCalDate(UINT nYear, UINT nMonth, UINT nDay)
{
    return tagCALDATE{static_cast<WORD>(nYear), static_cast<BYTE>(nMonth), static_cast<BYTE>(nDay)};
}
// The date as one 32-bit value (as notifications carry it) and back.
inline DWORD PackCalDate(const tagCALDATE& d)
{
    return DWORD(d.wYear) | DWORD(d.byMonth) << 16 | DWORD(d.byDay) << 24;
}
inline tagCALDATE UnpackCalDate(DWORD dw)
{
    return tagCALDATE{static_cast<WORD>(dw & 0xFFFF), static_cast<BYTE>(dw >> 16),
                      static_cast<BYTE>(dw >> 24)};
}
// A month travels as year x 12 + month - 1.
inline LONG PackCalMonth(int nYear, int nMonth)
{
    return nYear * 12 + nMonth - 1;
}
inline void UnpackCalMonth(LONG nPacked, int& nYear, int& nMonth)
{
    nYear = nPacked / 12;
    nMonth = nPacked % 12 + 1;
}

class CDateMark
{
public:
    CDateMark();
    CDateMark(const CDateMark& other);
    CDateMark& operator=(const CDateMark& other);
    virtual ~CDateMark();

    int Create(int nCapacity);
    void Destroy();
    int Add(const tagCALDATE* pDate);
    int Add(UINT nYear, UINT nMonth, UINT nDay);
    int AddLength(int nMore);
    // Adds a date, first making room for `nGrowth` more dates when the store is full (or has no
    // array yet, as one copied from an empty store).
    int AddGrowing(const tagCALDATE* pDate, int nGrowth);
    int Sort();
    static int Compare(const tagCALDATE* a, const tagCALDATE* b);
    // Binary search: the dates must have been sorted.
    int Search(const tagCALDATE* pDate) const;
    int Search(UINT nYear, UINT nMonth, UINT nDay) const;
    int Copy(const CDateMark* pOther);
    tagCALDATE* Get(int nIndex) const;
    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCapacity; }
    BOOL IsFull() const { return m_nCount == m_nCapacity; }

private:
    tagCALDATE* m_pDates = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
};
