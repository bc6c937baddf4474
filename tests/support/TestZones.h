// Time zones for tests, built from day-of-week rules as the zone records give them.
#pragma once

#include "win/Time.h"

// A zone `bias` minutes behind UTC with one hour of daylight saving between the two rules.
inline TIME_ZONE_INFORMATION Zone(LONG bias, SYSTEMTIME daylightStart, SYSTEMTIME standardStart)
{
    TIME_ZONE_INFORMATION tz{};
    tz.Bias = bias;
    tz.DaylightBias = -60;
    tz.DaylightDate = daylightStart;
    tz.StandardDate = standardStart;
    return tz;
}

// Rule "weekday `dow` of week `week` (5 = last) of `month` at `hour`:00".
inline SYSTEMTIME Rule(WORD month, WORD week, WORD dow, WORD hour)
{
    SYSTEMTIME st{};
    st.wMonth = month;
    st.wDay = week;
    st.wDayOfWeek = dow;
    st.wHour = hour;
    return st;
}
