/*
 * Builds a span as one count of seconds and prints it through a small set of % codes.
 */
#include "afx/TimeSpan.h"

// LONGLONG{24} makes the whole sum 64-bit. Parts may exceed their usual range and simply add up: 1
// day, 2 h, 3 min and 4 s give 93784.
CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + LONGLONG{24} * lDays)))
{
}

CString CTimeSpan::Format(LPCSTR pszFormat) const
{
    CString out;
    for (LPCSTR p = pszFormat; p && *p; ++p)
    {
        // A lone % at the end has no code after it and is copied as it is.
        if (*p != '%' || !p[1])
        {
            out += *p;
            continue;
        }
        switch (*++p)
        {
            case 'D':
                out.AppendFormat("%lld", static_cast<long long>(GetDays()));
                break;
            case 'H':
                out.AppendFormat("%02ld", static_cast<long>(GetHours()));
                break;
            case 'M':
                out.AppendFormat("%02ld", static_cast<long>(GetMinutes()));
                break;
            case 'S':
                out.AppendFormat("%02ld", static_cast<long>(GetSeconds()));
                break;
            default:
                out += *p; // "%%" and unknown codes give the character itself
                break;
        }
    }
    return out;
}
