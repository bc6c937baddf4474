// The frames of a local data set in time order, across all its boxes: what the read
// controllers move through and what tells the days that hold recordings. Built once when the
// data set is opened, read-only afterwards (any thread may ask it then).
#pragma once

#include "qdb/QDBFormat.h"
#include "tools/QTime.h"

#include <vector>

#pragma pack(push, 1)
struct tagBOXITEM
{
    tagBOX_FRAMEID2 id;
    DWORD dwOffset; // of the frame record in its box's data file
    DWORD dwLength;
    DWORD dwBox; // the box's place in the constitution data
    BYTE byFrameType;
    BYTE byFlags; // QINDEX_FLAG_AUDIO
    BYTE reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(tagBOXITEM) == 24);

class CTotalIndexManager2
{
public:
    // The site's zone, whose local days SearchMonthInDate counts.
    void SetTimeZone(const TIME_ZONE_INFORMATION& zone) { m_zone = zone; }
    void Clear() { m_items.clear(); }
    void Add(const tagBOXITEM& item) { m_items.push_back(item); }
    // Orders the items by time (frames of one moment keep the order they were added in).
    void Sort();

    int GetCount() const { return int(m_items.size()); }
    const tagBOXITEM& GetAt(int nIndex) const { return m_items[size_t(nIndex)]; }
    // The first item at or after the time, GetCount() when none.
    int LowerBound(const CQTime& time) const;
    // The first item after the time, GetCount() when none.
    int UpperBound(const CQTime& time) const;
    // The first (or with bLast the last) item with the frame id, or -1. A camera's sound and
    // picture of one moment share their id.
    int Find(const tagBOX_FRAMEID2& id, BOOL bLast = FALSE) const;
    // Whether any item lies in first..last (both included).
    BOOL HasItemIn(const CQTime& first, const CQTime& last) const;

    // The days of the month holding the time, in the zone's local time, that hold recordings:
    // bit n-1 for day n. nValue is taken for the callers' form. 0, or ERROR_INVALID_PARAMETER
    // without a mask or for a time the zone cannot place.
    int SearchMonthInDate(const CQTime& month, int nValue, DWORD* pdwDayMask) const;

private:
    TIME_ZONE_INFORMATION m_zone{};
    std::vector<tagBOXITEM> m_items;
};
