// The site's recordings, made up the same way every time: on days 1 to 7 of every month, camera
// c records continuously in minutes 600 + 10c to 604 + 10c (60 frames a minute) and on motion
// in minute 720 + c (30 frames). The month request (313) and the day summary (655) answer from
// that; site time is UTC.
#include "SiteServer.h"
#include "SiteStore.h"

#include "session/SiteCommands.h"
#include "tools/QTime.h"

#include <cstring>
#include <ctime>

namespace
{
constexpr int kMinutesPerDay = 1500;
constexpr int kSummaryInts = 64; // per minute: 32 kinds (-1 none), 32 values
constexpr int kKindContinuous = 1;
constexpr int kKindMotion = 2;

bool IsRecordedDay(int dayOfMonth)
{
    return dayOfMonth >= 1 && dayOfMonth <= 7;
}

// Day of the month of a day number; 0 for a day before 1970.
int DayOfMonth(LONG day, int* year = nullptr, int* month = nullptr)
{
    if (day < CQTime::DAY_OF_1970)
        return 0;
    const time_t t = static_cast<time_t>(day - CQTime::DAY_OF_1970) * 86400;
    tm parts{};
    gmtime_r(&t, &parts);
    if (year)
        *year = parts.tm_year + 1900;
    if (month)
        *month = parts.tm_mon + 1;
    return parts.tm_mday;
}

void OnMonth(SiteServer& server, SiteStore& store, Request& request)
{
    const int n = request.header.nPart2Length;
    int year = 0, month = 0;
    if (n == 12) // day number, centisecond, value
    {
        int32_t day;
        std::memcpy(&day, request.Part2(), 4);
        if (!DayOfMonth(day, &year, &month))
            year = 0;
    }
    else if (n == 8) // older form: the month as seconds since 1970, value
    {
        int32_t seconds;
        std::memcpy(&seconds, request.Part2(), 4);
        if (seconds >= 0)
        {
            const time_t t = seconds;
            tm parts{};
            gmtime_r(&t, &parts);
            year = parts.tm_year + 1900;
            month = parts.tm_mon + 1;
        }
    }
    else
        return;
    store.LogCommand("313 month=" + std::to_string(year) + "-" + std::to_string(month));
    uint32_t mask = 0;
    for (int d = 1; year && d <= 31; ++d)
        if (IsRecordedDay(d))
            mask |= 1u << (d - 1);
    server.Reply(request, SITE_CMD_INDEX_314, nullptr, 0, &mask, sizeof mask);
}

void OnDaySummary(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 8)
        return;
    int32_t day;
    std::memcpy(&day, request.Part2(), 4);
    store.LogCommand("655 day=" + std::to_string(day));
    std::vector<int32_t> table(kMinutesPerDay * kSummaryInts, 0);
    for (int minute = 0; minute < kMinutesPerDay; ++minute)
        for (int cam = 0; cam < 32; ++cam)
            table[minute * kSummaryInts + cam] = -1;
    if (IsRecordedDay(DayOfMonth(day)))
        for (int cam = 0; cam < store.m_cameras; ++cam)
        {
            for (int minute = 600 + 10 * cam; minute < 605 + 10 * cam; ++minute)
            {
                table[minute * kSummaryInts + cam] = kKindContinuous;
                table[minute * kSummaryInts + 32 + cam] = 60;
            }
            table[(720 + cam) * kSummaryInts + cam] = kKindMotion;
            table[(720 + cam) * kSummaryInts + 32 + cam] = 30;
        }
    server.Reply(request, SITE_CMD_SMART_SEARCH_REPLY, nullptr, 0, table.data(),
                 static_cast<int>(table.size() * sizeof(int32_t)));
}
} // namespace

void RegisterIndexModule(SiteServer& server, SiteStore& store)
{
    server.Register(SITE_CMD_INDEX_313,
                    [&store](SiteServer& s, Request& r) { OnMonth(s, store, r); });
    server.Register(SITE_CMD_SMART_SEARCH,
                    [&store](SiteServer& s, Request& r) { OnDaySummary(s, store, r); });
}
