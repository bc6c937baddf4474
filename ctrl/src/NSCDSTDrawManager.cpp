/*
 * Maps the hour slots of a day, counted from 0, to the clock hour and text colour to show, so that
 * days of 23 or 25 hours can be labelled. The Set methods store a state with its limits, which
 * GetOutHour and GetOutTextColor then compare the slot with.
 */
#include "ctrl/NSCDSTDrawManager.h"

CNSCDSTDrawManager::CNSCDSTDrawManager()
{
    SetDefault();
}

CNSCDSTDrawManager::~CNSCDSTDrawManager() = default;

void CNSCDSTDrawManager::SetDefault()
{
    // The limits 100 and -1 lie outside the slots, so no slot reaches the one or stays within the
    // other.
    m_dst = {STATE_NONE, 24, 100, -1};
}

void CNSCDSTDrawManager::SetTextColor(COLORREF standard, COLORREF daylight)
{
    m_clrStandard = standard;
    m_clrDaylight = daylight;
}

BOOL CNSCDSTDrawManager::Set(const tagDSTSTRUCT* pDST)
{
    if (!pDST)
        return FALSE;
    m_dst = *pDST;
    return TRUE;
}

BOOL CNSCDSTDrawManager::Set(int nState, int nDaylightStartHour, int nLastDaylightHour)
{
    m_dst.nState = nState;
    switch (nState)
    {
        case STATE_NONE:
        case STATE_ALL:
            m_dst.nHours = 24;
            m_dst.nFirstDSTHour = 100;
            m_dst.nLastDSTHour = -1;
            break;
        case STATE_BEGIN:
            m_dst.nHours = 23;
            m_dst.nFirstDSTHour = nDaylightStartHour;
            m_dst.nLastDSTHour = -1;
            break;
        case STATE_END:
            m_dst.nHours = 25;
            m_dst.nFirstDSTHour = 100;
            m_dst.nLastDSTHour = nLastDaylightHour;
            break;
        default: // unknown: the previous day's layout stays
            break;
    }
    return TRUE;
}

BOOL CNSCDSTDrawManager::Set(const CQTime& dayStart, const TIME_ZONE_INFORMATION* pZone)
{
    int nState = dayStart.GetDSTState(pZone);
    if (nState < STATE_NONE || nState > STATE_ALL)
        nState = STATE_UNKNOWN;
    // Without a zone the limits become 100 and 0 - 1 = -1, the same as in SetDefault.
    const int nDaylightHour = pZone ? pZone->DaylightDate.wHour : 100;
    const int nStandardHour = pZone ? pZone->StandardDate.wHour : 0;
    return Set(nState, nDaylightHour, nStandardHour - 1);
}

int CNSCDSTDrawManager::GetOutHour(int nSlot) const
{
    // The skipped hour has no slot: with a first daylight hour of 2, slot 1 shows 1 and slot 2
    // shows 3.
    if (m_dst.nState == STATE_BEGIN)
        return nSlot >= m_dst.nFirstDSTHour ? nSlot + 1 : nSlot;
    // The repeated hour has two slots: with a last daylight hour of 1, slots 1 and 2 both show 1,
    // and slot 24 shows 23.
    if (m_dst.nState == STATE_END)
        return nSlot > m_dst.nLastDSTHour ? nSlot - 1 : nSlot;
    return nSlot;
}

COLORREF CNSCDSTDrawManager::GetOutTextColor(int nSlot) const
{
    switch (m_dst.nState)
    {
        case STATE_BEGIN:
            return nSlot >= m_dst.nFirstDSTHour ? m_clrDaylight : m_clrStandard;
        case STATE_END:
            return nSlot <= m_dst.nLastDSTHour ? m_clrDaylight : m_clrStandard;
        case STATE_ALL:
            return m_clrDaylight;
        default:
            return m_clrStandard;
    }
}
