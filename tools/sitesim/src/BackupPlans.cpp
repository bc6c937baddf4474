/*
 * Builds the default backup schedule and disk list as bytes in memory, leaving the writing to the
 * caller. Schedule and Medium fill zeroed records, which CBackupSchedule collects and turns into
 * the file form; the disk list goes through CDiskList in one step.
 */
#include "BackupPlans.h"

#include "setup/BackupSchedule.h"
#include "setup/DiskList.h"
#include "tools/QTime.h"
#include "win/TextField.h"

namespace
{
constexpr LONG kCSecPerHour = 360000;

tagBACKUP_MEDIA Medium(int32_t type, const char* drive, const char* address)
{
    // Zeroed first, so whatever is not set here stays 0.
    tagBACKUP_MEDIA m{};
    m.nType = type;
    win::SetTextField(m.szDrive, sizeof m.szDrive, drive);
    win::SetTextField(m.szAddress, sizeof m.szAddress, address);
    return m;
}

// A schedule of the given UTC day from one hour to another, backed up at its end.
BACKUP_SCHEDULE3 Schedule(const char* title, LONG day, int fromHour, int toHour, int32_t rotation)
{
    BACKUP_SCHEDULE3 s{};
    win::SetTextField(s.szTitle, sizeof s.szTitle, title);
    s.nStartDay = s.nEndDay = s.nBackupDay = day;
    // Times are hundredths from midnight: 8 to 17 becomes 2880000 to 6120000, and the backup falls
    // due at the latter.
    s.nStartCSec = fromHour * kCSecPerHour;
    s.nEndCSec = s.nBackupCSec = toHour * kCSecPerHour;
    s.nRotation = rotation;
    s.wPriority = 1;
    s.nSourceKind = BACKUP_SOURCE_SITE;
    return s;
}
} // namespace

std::vector<unsigned char> DefaultBackupSchedule(time_t now, bool older)
{
    // Whole UTC days since 1970, moved to the day count of CQTime: a time of 1700000000 gives
    // 19675 before the offset is added.
    const LONG today = static_cast<LONG>(now / 86400) + CQTime::DAY_OF_1970;
    CBackupSchedule schedule;
    schedule.Create(nullptr);
    BACKUP_SCHEDULE3 night = Schedule("Night copy", today, 1, 2, ROTATE_WEEK);
    night.media[0] = Medium(MEDIA_LOCAL, "D:", "");
    schedule.AddSchedule(night);
    BACKUP_SCHEDULE3 office = Schedule("Office hours", today, 8, 17, ROTATE_NONE);
    office.media[0] = Medium(MEDIA_LOCAL, "E:", "");
    // A second medium for the same schedule, this one on the network and therefore with an
    // address.
    office.media[1] = Medium(MEDIA_NETWORK, "F:", "192.168.0.20");
    schedule.AddSchedule(office);
    // The flag changes only the file form; the schedules are the same in both.
    return schedule.Build(older ? BACKUP_SCHEDULE_VERSION_OLDER : BACKUP_SCHEDULE_VERSION);
}

std::vector<unsigned char> DefaultBackupDiskList()
{
    const tagBACKUP_DISK disks[] = {{1, "c: System"},
                                    {1, "d: Data"},
                                    {5, "e: DVD-RAM"},
                                    {2, "f: Removable"},
                                    {3, "g: Unknown"}};
    return CDiskList::Build(std::vector<tagBACKUP_DISK>(std::begin(disks), std::end(disks)));
}
