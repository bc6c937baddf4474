// The backup planning records and files: the schedule file in both forms, the site's disk list
// and the media list; the schedules listed for a day, rotations included.
#include "TempFolder.h"
#include "setup/BackupMedia.h"
#include "setup/BackupSchedule.h"
#include "setup/DiskList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// One hour east of UTC all year.
TIME_ZONE_INFORMATION EastZone()
{
    TIME_ZONE_INFORMATION zone{};
    // A Windows bias is UTC minus local time in minutes, so -60 puts local time an hour ahead. The
    // zeroed rest of the structure names no daylight saving change.
    zone.Bias = -60;
    return zone;
}

// Builds an instant from site local time in EastZone. EXPECT_TRUE is used because the fatal ASSERT
// macros cannot stand in a function that returns a value, so a refused date is reported and the
// test goes on.
CQTime At(int year, int month, int day, int hour, int minute)
{
    const TIME_ZONE_INFORMATION zone = EastZone();
    CQTime t;
    EXPECT_TRUE(t.SetLocalTimeNDST(year, month, day, hour, minute, 0, 0, &zone, 1));
    return t;
}

// Starts from a zeroed record, so the id stays 0 and AddSchedule has to supply one. The start and
// end are each stored as a day and a count within the day, filled by CQTime::GetTime.
BACKUP_SCHEDULE3 Schedule(const char* title, const CQTime& start, const CQTime& end,
                          int32_t rotation = ROTATE_NONE)
{
    BACKUP_SCHEDULE3 s{};
    // Copies at most one byte less than the field, so the last byte stays zero from the
    // initialisation and a long title still ends inside it.
    std::strncpy(s.szTitle, title, sizeof s.szTitle - 1);
    start.GetTime(reinterpret_cast<LONG*>(&s.nStartDay), reinterpret_cast<LONG*>(&s.nStartCSec));
    end.GetTime(reinterpret_cast<LONG*>(&s.nEndDay), reinterpret_cast<LONG*>(&s.nEndCSec));
    s.nRotation = rotation;
    return s;
}

// Copies the four bytes out instead of casting the pointer, so any offset works without alignment
// or aliasing trouble. The value is read in the machine's own byte order.
template <typename T> int32_t Int32At(const T& record, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&record) + offset, sizeof value);
    return value;
}

// Points the schedule at the one day that starts at the given instant and returns the titles in
// the order the list holds them. The schedule stays set to that day afterwards.
std::vector<std::string> Listed(CBackupSchedule& schedule, const CQTime& day)
{
    CQTime next = day;
    next.OffsetCSecond(CQTime::CSEC_PER_DAY);
    schedule.SetDate(day, next);
    std::vector<std::string> titles;
    for (const BACKUP_SCHEDULE3* s : schedule.GetDateList())
        titles.push_back(s->szTitle);
    // The list holds pointers to records; the titles are returned as copies, so they stay usable
    // when the schedule is changed later.
    return titles;
}
} // namespace

// Pins the record's layout, which the files depend on. Nearly every field gets a value of its own,
// so a field that moves shows up as a wrong number at its offset.
TEST(BackupRecords, FieldsLieAtTheirBytes)
{
    BACKUP_SCHEDULE3 s{};
    s.nId = 7;
    s.nStartDay = 11;
    s.nStartCSec = 12;
    s.nEndDay = 13;
    s.nEndCSec = 14;
    s.nRotation = ROTATE_WEEK;
    s.nBackupDay = 15;
    s.nBackupCSec = 16;
    s.wPriority = 1;
    // Slot 1 is filled rather than slot 0 so that the slot size is checked too: its type lies at
    // 100 + 264 + 128 = 492, which holds only if a slot takes 264 bytes.
    s.media[1].nType = MEDIA_NETWORK;
    s.media[1].nNumber = 21;
    s.byOverwrite = 1;
    s.nSourceKind = BACKUP_SOURCE_SITE;
    s.siteSUID.Data1 = 0x01020304;
    s.szAviPath[0] = 'X';
    const struct
    {
        size_t offset;
        int32_t value;
    } kInts[] = {{0, 7},
                 {68, 11},
                 {72, 12},
                 {76, 13},
                 {80, 14},
                 {84, 3},
                 {88, 15},
                 {92, 16},
                 {100 + 264 + 128, 2},
                 {100 + 264 + 196, 21},
                 {2220, 0x01020304},
                 {2236, 1001}};
    for (const auto& field : kInts)
        EXPECT_EQ(Int32At(s, field.offset), field.value) << "offset " << field.offset;
    const auto* bytes = reinterpret_cast<const BYTE*>(&s);
    EXPECT_EQ(bytes[96], 1);
    // The media start at 100 and this byte lies at 2212, which leaves room for eight slots of 264
    // bytes.
    EXPECT_EQ(bytes[2212], 1);
    EXPECT_EQ(bytes[2524], 'X');
    // The older record size equals the offset of the AVI path, so the older form is the current
    // record cut off just before that field.
    EXPECT_EQ(BACKUP_SCHEDULE_OLDER_SIZE, 2524u);
}

TEST(BackupSchedule, FileRoundTripsInBothFormsAndIsPrivate)
{
    TempFolder folder;
    const TIME_ZONE_INFORMATION zone = EastZone();
    CBackupSchedule schedule;
    schedule.Create(&zone);
    BACKUP_SCHEDULE3 s = Schedule("Night", At(2026, 3, 2, 1, 0), At(2026, 3, 2, 2, 0));
    s.media[0].nType = MEDIA_NETWORK;
    std::strcpy(s.media[0].szPassword, "pass1234");
    std::strcpy(s.szAviPath, "D:\\avi\\night.avi");
    // The same record is added twice with id 0 and comes back as 1 and 2: the schedule hands out
    // the ids, starting at 1.
    EXPECT_EQ(schedule.AddSchedule(s), 1);
    EXPECT_EQ(schedule.AddSchedule(s), 2);

    for (const bool older : {false, true})
    {
        const std::string path = folder / (older ? "older.dat" : "current.dat");
        ASSERT_TRUE(older ? schedule.SaveFile1(path.c_str()) : schedule.SaveFile(path.c_str()));
        struct stat st
        {
        };
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "media passwords stay the user's";
        const size_t recordSize = older ? 2524 : 2784;
        // A 16-byte header is followed by the records without gaps: 16 + 2 * 2784 = 5584 bytes in
        // the current form and 16 + 2 * 2524 = 5064 in the older one.
        EXPECT_EQ(size_t(st.st_size), 16 + 2 * recordSize);

        CBackupSchedule loaded;
        ASSERT_TRUE(loaded.Create(path.c_str(), &zone)) << loaded.GetError();
        EXPECT_EQ(loaded.GetHeader().dwVersion,
                  older ? BACKUP_SCHEDULE_VERSION_OLDER : BACKUP_SCHEDULE_VERSION);
        BACKUP_SCHEDULE3 back{};
        // GetItem takes an id, not an index, so 2 is the second record added.
        ASSERT_TRUE(loaded.GetItem(2, &back));
        EXPECT_STREQ(back.szTitle, "Night");
        EXPECT_STREQ(back.media[0].szPassword, "pass1234");
        // The path begins at byte 2524, where the older record ends, so a trip through the older
        // form loses it and it reads back empty.
        EXPECT_EQ(std::string(back.szAviPath), older ? "" : "D:\\avi\\night.avi");
        EXPECT_EQ(loaded.Build(loaded.GetHeader().dwVersion),
                  schedule.Build(loaded.GetHeader().dwVersion))
            << "a loaded file is written back byte for byte";
    }
}

TEST(BackupSchedule, RefusesFilesThatAreNotWholeScheduleFiles)
{
    CBackupSchedule good;
    good.Create(nullptr);
    good.AddSchedule(Schedule("A", At(2026, 1, 1, 0, 0), At(2026, 1, 1, 1, 0)));
    const std::vector<BYTE> whole = good.Build(BACKUP_SCHEDULE_VERSION);
    // Returns a copy of the good file with four bytes replaced. Offsets 0, 4, 8 and 12 are the
    // header's magic, version, count and record size; 16 is the id of the first record.
    auto changed = [&](size_t offset, int32_t value)
    {
        std::vector<BYTE> data = whole;
        std::memcpy(data.data() + offset, &value, sizeof value);
        return data;
    };
    const struct
    {
        const char* what;
        std::vector<BYTE> data;
    } kCases[] = {
        {"shorter than the header", std::vector<BYTE>(whole.begin(), whole.begin() + 10)},
        {"another magic", changed(0, 0x12345678)},
        {"unknown version", changed(4, 0x30000)},
        {"record size of the other form", changed(12, 2524)},
        {"negative count", changed(8, -1)},
        {"count beyond the limit", changed(8, CBackupSchedule::MAX_SCHEDULES + 1)},
        {"count beyond the bytes", changed(8, 2)},
        {"a record cut short", std::vector<BYTE>(whole.begin(), whole.end() - 1)},
        {"id 0", changed(16, 0)},
    };
    for (const auto& c : kCases)
    {
        // Each case parses into a new object, so the count of 0 checked below shows that a refused
        // file leaves no records behind.
        CBackupSchedule schedule;
        std::string error;
        EXPECT_FALSE(schedule.Parse(c.data.data(), c.data.size(), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(schedule.GetCount(), 0) << c.what;
    }

    // Two schedules with one id.
    CBackupSchedule twice;
    twice.Create(nullptr);
    twice.AddSchedule(Schedule("A", At(2026, 1, 1, 0, 0), At(2026, 1, 1, 1, 0)));
    twice.AddSchedule(Schedule("B", At(2026, 1, 1, 0, 0), At(2026, 1, 1, 1, 0)));
    std::vector<BYTE> data = twice.Build(BACKUP_SCHEDULE_VERSION);
    // Copies the first record's id over the second's, which starts one record further on at 16 +
    // 2784 = 2800. All else in the file stays valid, so only the duplicate id can cause the
    // refusal.
    std::memcpy(data.data() + 16 + 2784, data.data() + 16, 4);
    CBackupSchedule schedule;
    EXPECT_FALSE(schedule.Parse(data.data(), data.size(), nullptr));

    // Texts that fill their fields end inside them.
    data = whole;
    // The title follows the 4-byte id and is 64 bytes long, so this overwrites its terminating
    // zero as well. Parse accepts the record but must end the text itself, which leaves 63
    // characters.
    std::memset(data.data() + 16 + 4, 'x', 64);
    ASSERT_TRUE(schedule.Parse(data.data(), data.size(), nullptr));
    BACKUP_SCHEDULE3 s{};
    ASSERT_TRUE(schedule.GetItem(1, &s));
    EXPECT_EQ(std::strlen(s.szTitle), 63u);
}

// A schedule is listed on every day its run or a repetition of it touches, not just the day it
// starts. The expected titles stand in the order the schedules were added, because the vectors are
// compared element by element.
TEST(BackupSchedule, ListsWhatRunsOnADayWithRotations)
{
    const TIME_ZONE_INFORMATION zone = EastZone();
    CBackupSchedule schedule;
    schedule.Create(&zone);
    // Monday 2 March 2026, site time.
    schedule.AddSchedule(Schedule("Once", At(2026, 3, 2, 8, 0), At(2026, 3, 2, 17, 0)));
    // Runs from 22:00 on the 1st to 02:00 on the 2nd, so it belongs to both days.
    schedule.AddSchedule(Schedule("Overnight", At(2026, 3, 1, 22, 0), At(2026, 3, 2, 2, 0)));
    schedule.AddSchedule(
        Schedule("Weekly", At(2026, 3, 2, 1, 0), At(2026, 3, 2, 2, 0), ROTATE_WEEK));
    // Each repetition runs from 23:00 on the 2nd to 01:00 on the 3rd, which is why both days of
    // April list it below.
    schedule.AddSchedule(
        Schedule("Monthly", At(2026, 3, 2, 23, 0), At(2026, 3, 3, 1, 0), ROTATE_MONTH));
    schedule.AddSchedule(
        Schedule("Yearly", At(2026, 3, 2, 12, 0), At(2026, 3, 2, 13, 0), ROTATE_YEAR));
    using V = std::vector<std::string>;
    // The weekly case in 2027 falls on 1 March because 364 days, exactly 52 weeks, have passed
    // since Monday 2 March 2026.
    const struct
    {
        CQTime day;
        V titles;
    } kDays[] = {
        {At(2026, 3, 1, 0, 0), {"Overnight"}},
        {At(2026, 3, 2, 0, 0), {"Once", "Overnight", "Weekly", "Monthly", "Yearly"}},
        {At(2026, 3, 3, 0, 0), {"Monthly"}}, // the month's repetition ends past midnight
        {At(2026, 3, 9, 0, 0), {"Weekly"}},
        {At(2026, 3, 10, 0, 0), {}},
        {At(2026, 4, 2, 0, 0), {"Monthly"}},
        {At(2026, 4, 3, 0, 0), {"Monthly"}},
        {At(2027, 3, 2, 0, 0), {"Monthly"}}, // a Tuesday: no weekly repetition
        {At(2027, 3, 1, 0, 0), {"Weekly"}},
        {At(2026, 2, 23, 0, 0), {}}, // no repetition before the first day
    };
    for (const auto& d : kDays)
    {
        SYSTEMTIME st{};
        // The date is taken back out of the instant in the same zone it was built with; another
        // zone could give the day before.
        d.day.GetLocalSystemTimeNDST(&zone, &st);
        V expected = d.titles;
        // The table's row for 2 March 2027 leaves out the yearly repetition, which is added here.
        // It goes last because "Yearly" was added after "Monthly".
        if (st.wYear == 2027 && st.wMonth == 3 && st.wDay == 2)
            expected.push_back("Yearly");
        EXPECT_EQ(Listed(schedule, d.day), expected)
            << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }

    // Removing and adding keep the day's list and the ids right.
    BACKUP_SCHEDULE3 s{};
    // Ids follow the order of adding, so the third schedule, "Weekly", has id 3.
    ASSERT_TRUE(schedule.GetItem(3, &s));
    EXPECT_STREQ(s.szTitle, "Weekly");
    EXPECT_TRUE(schedule.RemoveSchedule(3));
    EXPECT_FALSE(schedule.RemoveSchedule(3));
    EXPECT_FALSE(schedule.GetItem(3, &s));
    EXPECT_EQ(Listed(schedule, At(2026, 3, 9, 0, 0)), V{});
    // Five schedules were added before and id 3 has been removed, yet the new one gets 6: a freed
    // id is not handed out again here.
    EXPECT_EQ(schedule.AddSchedule(Schedule("Later", At(2026, 3, 9, 5, 0), At(2026, 3, 9, 6, 0))),
              6);
    EXPECT_EQ(Listed(schedule, At(2026, 3, 9, 0, 0)), V{"Later"});
}

// Each medium is copied from the one before and changes one thing more. The last still has its
// address and drive, which shows that a name takes precedence over both.
TEST(BackupSchedule, NamesMedia)
{
    tagBACKUP_MEDIA local{};
    local.nType = MEDIA_LOCAL;
    std::strcpy(local.szDrive, "D:");
    tagBACKUP_MEDIA network = local;
    network.nType = MEDIA_NETWORK;
    std::strcpy(network.szAddress, "10.0.0.5");
    tagBACKUP_MEDIA named = network;
    std::strcpy(named.szName, "Archive");
    EXPECT_EQ(CBackupSchedule::GetMediaName(local), "Drive : D:");
    EXPECT_EQ(CBackupSchedule::GetMediaName(network), "Network : 10.0.0.5:D:");
    EXPECT_EQ(CBackupSchedule::GetMediaName(named), "Archive");
}

TEST(BackupLists, DiskListAndMediaListReadWholeFilesOnly)
{
    TempFolder folder;
    const std::vector<tagBACKUP_DISK> disks = {{1, "c: System"}, {5, "e: DVD-RAM"}};
    std::vector<BYTE> data = CDiskList::Build(disks);
    // The header takes 12 bytes and each disk 68, so two disks make 148.
    ASSERT_EQ(data.size(), 12 + 2 * 68u);
    const std::string path = folder / "backupdisklist.dat";
    FILE* fp = fopen(path.c_str(), "wb");
    // This must stop the test, since writing through a null file pointer is undefined.
    ASSERT_NE(fp, nullptr);
    fwrite(data.data(), 1, data.size(), fp);
    fclose(fp);
    CDiskList list;
    ASSERT_TRUE(list.Open(path.c_str()));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetDiskType(1), 5);
    EXPECT_EQ(list.GetDiskName(0), "c: System");
    // Indexes run from 0, so 2 is just past the end. Out of range, the type is 0 and the name
    // empty.
    EXPECT_EQ(list.GetDiskType(2), 0);
    EXPECT_EQ(list.GetDiskName(-1), "");
    EXPECT_FALSE(list.Open((folder / "missing.dat").c_str()));
    // A failed Open does not keep the earlier list: the two disks read above are gone.
    EXPECT_EQ(list.GetItemCount(), 0);

    // The cuts are an empty buffer, one byte less than the header, and one byte less than the
    // whole file.
    for (size_t cut : {size_t(0), size_t(11), data.size() - 1})
        EXPECT_FALSE(list.Parse(data.data(), cut, nullptr)) << cut;
    std::vector<BYTE> tooMany = data;
    const int32_t count = CDiskList::MAX_DISKS + 1;
    std::memcpy(tooMany.data() + 8, &count, 4);
    EXPECT_FALSE(list.Parse(tooMany.data(), tooMany.size(), nullptr));

    CBackupMedia media;
    media.Create();
    tagBACKUP_MEDIA m{};
    EXPECT_EQ(media.AddMedia(m), -1) << "a medium without a type is none";
    m.nType = MEDIA_LOCAL;
    // AddMedia returns the index of the new medium, from 0, and not an id as AddSchedule does.
    EXPECT_EQ(media.AddMedia(m), 0);
    CBackupMedia read;
    // Builds a file of three slots by hand: the medium Build wrote, a zeroed slot and the medium
    // again. The count at offset 8 must be raised to 3 to match the added bytes.
    const std::vector<BYTE> file = [&]
    {
        std::vector<BYTE> bytes = media.Build();
        // An unused slot between two media.
        const tagBACKUP_MEDIA unused{};
        bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&unused),
                     reinterpret_cast<const BYTE*>(&unused) + sizeof unused);
        bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&m),
                     reinterpret_cast<const BYTE*>(&m) + sizeof m);
        const int32_t three = 3;
        std::memcpy(bytes.data() + 8, &three, 4);
        return bytes;
    }();
    ASSERT_TRUE(read.Parse(file.data(), file.size(), nullptr));
    EXPECT_EQ(read.GetNextActiveItem(0), 0);
    // The search includes the index it starts from. From 1 it passes over the slot without a type
    // and finds 2; from 3, past the end, it gives -1.
    EXPECT_EQ(read.GetNextActiveItem(1), 2);
    EXPECT_EQ(read.GetNextActiveItem(3), -1);
    // Drops exactly one 264-byte slot while the count still says 3, so whole slots alone do not
    // make a file acceptable.
    EXPECT_FALSE(read.Parse(file.data(), file.size() - 264, nullptr));
}
