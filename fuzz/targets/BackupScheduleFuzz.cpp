// A site's "BackupSchedule.dat" in either form (and the media list the same dialog reads): read,
// the schedules of some days listed with their media, changed and written back.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "setup/BackupMedia.h"
#include "setup/BackupSchedule.h"

#include <cstdio>
#include <string>

namespace
{
// Feeds the same bytes to two independent parsers, so an input may exercise the schedule reader,
// the media reader, both or neither. A parsed schedule is queried one day at a time, has one entry
// taken out and added again, and is built in the version its own header carries. Results are
// discarded: a run fails only by crashing. The seeds come from the same Build calls, over records
// SeedSchedule fills from zero.
BACKUP_SCHEDULE3 SeedSchedule(const char* title, int32_t rotation)
{
    BACKUP_SCHEDULE3 s{};
    std::snprintf(s.szTitle, sizeof s.szTitle, "%s", title);
    s.nStartDay = s.nEndDay = CQTime::DAY_OF_1970 + 20000;
    s.nStartCSec = 360000;
    s.nEndCSec = 720000;
    s.nRotation = rotation;
    s.media[0].nType = MEDIA_NETWORK;
    std::snprintf(s.media[0].szAddress, sizeof s.media[0].szAddress, "10.0.0.5");
    std::snprintf(s.media[0].szDrive, sizeof s.media[0].szDrive, "F:");
    return s;
}

std::string Text(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIME_ZONE_INFORMATION zone{};
    // Bias is in minutes, UTC minus local time: -540 puts the site nine hours ahead of UTC.
    zone.Bias = -540;
    CBackupSchedule schedule;
    schedule.Create(&zone);
    if (schedule.Parse(data, size, nullptr))
    {
        // The first day is the one the seed schedules start and end on; 31 days later falls on
        // another weekday (31 = 4 * 7 + 3).
        for (LONG day : {CQTime::DAY_OF_1970 + 20000, CQTime::DAY_OF_1970 + 20031, 1, 3652059})
        {
            schedule.SetDate(CQTime(day, 0), CQTime(day + 1, 0));
            for (const BACKUP_SCHEDULE3* s : schedule.GetDateList())
                for (const tagBACKUP_MEDIA& m : s->media)
                    CBackupSchedule::GetMediaName(m);
        }
        // Stays zeroed when the file holds no schedule, so the add below then works on a blank
        // record. Otherwise the id comes from the last day's list, or is 1 if that list is empty.
        BACKUP_SCHEDULE3 first{};
        if (schedule.GetCount() > 0 &&
            schedule.GetItem(schedule.GetDateList().empty() ? 1 : schedule.GetDateList()[0]->nId,
                             &first))
            schedule.RemoveSchedule(first.nId);
        schedule.AddSchedule(first);
        schedule.Build(schedule.GetHeader().dwVersion);
    }
    CBackupMedia media;
    // The search restarts at i + 1 so that it moves past the item just read; a negative index ends
    // it.
    if (media.Parse(data, size, nullptr))
        for (int i = media.GetNextActiveItem(0); i >= 0; i = media.GetNextActiveItem(i + 1))
        {
            tagBACKUP_MEDIA m{};
            media.GetItem(i, &m);
            CBackupSchedule::GetMediaName(m);
        }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CBackupSchedule schedule;
    schedule.Create(nullptr);
    schedule.AddSchedule(SeedSchedule("Night", ROTATE_WEEK));
    schedule.AddSchedule(SeedSchedule("Month", ROTATE_MONTH));
    seeds.Add("current", Text(schedule.Build(BACKUP_SCHEDULE_VERSION)));
    seeds.Add("older", Text(schedule.Build(BACKUP_SCHEDULE_VERSION_OLDER)));
    CBackupSchedule empty;
    empty.Create(nullptr);
    seeds.Add("empty", Text(empty.Build(BACKUP_SCHEDULE_VERSION)));
    CBackupMedia media;
    media.Create();
    media.AddMedia(SeedSchedule("", ROTATE_NONE).media[0]);
    seeds.Add("media-list", Text(media.Build()));
}
