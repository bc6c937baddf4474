// CNSCDSTDrawManager: how many hour slots one local day of a site has and how each slot is
// labelled and coloured on the days the clocks go forward or back. Slots count from the day's
// local midnight: 0..22 on a day of 23 hours, 0..24 on a day of 25 hours.
#pragma once

#include "tools/QTime.h"
#include "win/WinTypes.h"

// The day's daylight-saving description, as the search panel hands it to its hour ruler and to
// the index search's time selector.
struct tagDSTSTRUCT
{
    LONG nState;        // 0 standard, 1 begins, 2 ends, 3 daylight all day, -1 unknown
    LONG nHours;        // 24, 23 (state 1) or 25 (state 2)
    LONG nFirstDSTHour; // state 1: the slot at which the clocks go forward; 100 otherwise
    LONG nLastDSTHour;  // state 2: the last slot still in daylight saving; -1 otherwise
};
static_assert(sizeof(tagDSTSTRUCT) == 16);

class CNSCDSTDrawManager
{
public:
    enum
    {
        STATE_UNKNOWN = -1,
        STATE_NONE = 0,
        STATE_BEGIN = 1,
        STATE_END = 2,
        STATE_ALL = 3
    };

    CNSCDSTDrawManager();
    CNSCDSTDrawManager(const CNSCDSTDrawManager& other) = default;
    CNSCDSTDrawManager& operator=(const CNSCDSTDrawManager& other) = default;
    virtual ~CNSCDSTDrawManager();

    void SetDefault();
    void SetTextColor(COLORREF standard, COLORREF daylight);
    BOOL Set(const tagDSTSTRUCT* pDST);
    BOOL Set(int nState, int nDaylightStartHour, int nLastDaylightHour);
    // The state of the local day that starts at dayStart in the zone.
    BOOL Set(const CQTime& dayStart, const TIME_ZONE_INFORMATION* pZone);

    int GetOutHour(int nSlot) const;
    COLORREF GetOutTextColor(int nSlot) const;

    // The four values in their record order, for handing on as a tagDSTSTRUCT.
    const tagDSTSTRUCT* GetDSTStruct() const { return &m_dst; }
    int GetState() const { return m_dst.nState; }
    int GetHours() const { return m_dst.nHours; }

private:
    tagDSTSTRUCT m_dst;
    COLORREF m_clrStandard = 0;
    COLORREF m_clrDaylight = 0;
};
