/*
 * Keeps a growable array of calendar dates that can be sorted and searched by halving. Entries go
 * in at the end in call order, so Sort has to run after the last Add and before Search is relied
 * on.
 */
#include "ctrl/DateMark.h"

#include <algorithm>

CDateMark::CDateMark() = default;

CDateMark::CDateMark(const CDateMark& other)
{
    Copy(&other);
}

CDateMark& CDateMark::operator=(const CDateMark& other)
{
    if (this != &other)
        Copy(&other);
    return *this;
}

CDateMark::~CDateMark()
{
    Destroy();
}

int CDateMark::Create(int nCapacity)
{
    Destroy();
    if (nCapacity <= 0)
        return 0;
    m_pDates = new tagCALDATE[nCapacity];
    m_nCapacity = nCapacity;
    return 1;
}

void CDateMark::Destroy()
{
    delete[] m_pDates;
    m_pDates = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
}

int CDateMark::Add(const tagCALDATE* pDate)
{
    if (!pDate || !m_pDates || m_nCount >= m_nCapacity)
        return 0;
    m_pDates[m_nCount++] = *pDate;
    return 1;
}

// A full list gets nGrowth more places; a list that has no array yet cannot be lengthened, so
// Create starts one. With 2 of 2 places used and a growth of 3, the capacity becomes 5.
int CDateMark::AddGrowing(const tagCALDATE* pDate, int nGrowth)
{
    if (IsFull() && !AddLength(nGrowth))
        Create(nGrowth);
    return Add(pDate);
}

int CDateMark::Add(UINT nYear, UINT nMonth, UINT nDay)
{
    const tagCALDATE d = MakeCalDate(nYear, nMonth, nDay);
    return Add(&d);
}

int CDateMark::AddLength(int nMore)
{
    if (!m_pDates || nMore <= 0)
        return 0;
    tagCALDATE* pGrown = new tagCALDATE[m_nCapacity + nMore];
    std::copy(m_pDates, m_pDates + m_nCount, pGrown);
    delete[] m_pDates;
    m_pDates = pGrown;
    m_nCapacity += nMore;
    return 1;
}

// Negative when a is earlier, zero for the same day, positive when a is later; a later field
// counts only when the earlier ones are equal.
int CDateMark::Compare(const tagCALDATE* a, const tagCALDATE* b)
{
    if (a->wYear != b->wYear)
        return int(a->wYear) - int(b->wYear);
    if (a->byMonth != b->byMonth)
        return int(a->byMonth) - int(b->byMonth);
    return int(a->byDay) - int(b->byDay);
}

int CDateMark::Sort()
{
    if (!m_pDates)
        return 0;
    std::sort(m_pDates, m_pDates + m_nCount,
              [](const tagCALDATE& a, const tagCALDATE& b) { return Compare(&a, &b) < 0; });
    return 1;
}

// Needs ascending order. With five dates, the first probe is index 2; if that date is too early,
// the range becomes 3 to 4 and index 3 is next.
int CDateMark::Search(const tagCALDATE* pDate) const
{
    if (!pDate || !m_pDates)
        return 0;
    int lo = 0, hi = m_nCount - 1;
    while (lo <= hi)
    {
        const int mid = lo + (hi - lo) / 2;
        const int c = Compare(&m_pDates[mid], pDate);
        if (c == 0)
            return 1;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

int CDateMark::Search(UINT nYear, UINT nMonth, UINT nDay) const
{
    const tagCALDATE d = MakeCalDate(nYear, nMonth, nDay);
    return Search(&d);
}

// Takes the other list's spare capacity as well as its dates; a null source leaves this list
// empty.
int CDateMark::Copy(const CDateMark* pOther)
{
    if (pOther == this)
        return 1;
    Destroy();
    if (pOther && pOther->m_nCapacity > 0)
    {
        m_pDates = new tagCALDATE[pOther->m_nCapacity];
        std::copy(pOther->m_pDates, pOther->m_pDates + pOther->m_nCount, m_pDates);
        m_nCount = pOther->m_nCount;
        m_nCapacity = pOther->m_nCapacity;
    }
    return 1;
}

// The pointer leads into the array itself, so growing, recreating or destroying the list makes it
// stale.
tagCALDATE* CDateMark::Get(int nIndex) const
{
    if (!m_pDates || nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    return &m_pDates[nIndex];
}
