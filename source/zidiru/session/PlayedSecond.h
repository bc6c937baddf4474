// The wall-clock second a played or live picture is shown with. A CTime made from local fields
// goes through mktime, which looks at the zone file again each time; a stream shows many pictures
// within one second, so the second is made once and kept while the fields stay the same.
#pragma once

#include "afx/Time.h"
#include "win/WinTypes.h"

class CPlayedSecond
{
public:
    // One delivering thread per object (a play thread, a live tile's decode thread): CTime(st), as
    // that makes it.
    CTime Get(const SYSTEMTIME& st)
    {
        if (!m_bValid || !SameSecond(st, m_last))
        {
            m_time = CTime(st);
            m_last = st;
            m_bValid = true;
        }
        return m_time;
    }

private:
    static bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
    {
        return a.wSecond == b.wSecond && a.wMinute == b.wMinute && a.wHour == b.wHour &&
               a.wDay == b.wDay && a.wMonth == b.wMonth && a.wYear == b.wYear;
    }

    SYSTEMTIME m_last{};
    CTime m_time;
    bool m_bValid = false;
};
