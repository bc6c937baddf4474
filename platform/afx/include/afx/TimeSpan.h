// CTimeSpan: a signed number of seconds between two CTime values.
#pragma once

#include "afx/String.h"

// Keeps one signed count of seconds; the total getters divide it down, the part getters take away
// what the larger units cover, and arithmetic and comparison work on the count itself.
class CTimeSpan
{
public:
    CTimeSpan() = default;
    CTimeSpan(LONGLONG seconds) : m_timeSpan(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    LONGLONG GetDays() const { return m_timeSpan / 86400; }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    // Division truncates toward zero, so nonzero parts carry the sign of the span: 93784 seconds
    // give 1 day, 2 hours, 3 minutes and 4 seconds, while -3661 gives -1 hour, -1 minute and -1
    // second.
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    LONG GetSeconds() const { return static_cast<LONG>(m_timeSpan - GetTotalMinutes() * 60); }
    LONGLONG GetTimeSpan() const { return m_timeSpan; }

    // %D days, %H hours (0-23), %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCSTR pszFormat) const;

    CTimeSpan operator+(CTimeSpan s) const { return m_timeSpan + s.m_timeSpan; }
    CTimeSpan operator-(CTimeSpan s) const { return m_timeSpan - s.m_timeSpan; }
    CTimeSpan& operator+=(CTimeSpan s)
    {
        m_timeSpan += s.m_timeSpan;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan s)
    {
        m_timeSpan -= s.m_timeSpan;
        return *this;
    }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    LONGLONG m_timeSpan = 0;
};
