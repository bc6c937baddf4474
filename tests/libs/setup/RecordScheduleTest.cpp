// The recording schedule and holiday files in both forms, read and written byte for byte; files
// that are not whole refused without touching what was held; the holiday list's refusals; the
// audio record's view.
#include "TempFolder.h"
#include "setup/CfgAudio.h"
#include "setup/RecordSchedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Adds the value's bytes as they lie in memory, so the files built here have the machine's byte
// order and any padding the type has.
template <class T> void Append(std::vector<BYTE>& out, const T& value)
{
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// A schedule file made field by field: camera c records on motion at hour c of Saturdays, with
// the hour split at minute c, shown advanced when c is odd.
std::vector<BYTE> ScheduleBytes(int cameras)
{
    std::vector<BYTE> out;
    out.insert(out.end(), {'Q', 'R', 'S', 'C'});
    Append(out, int32_t(1));
    Append(out, int32_t(cameras));
    // The size of one camera's record: 3 rows * 24 hours * 4 bytes of flags = 288, then 72 bytes
    // of minutes and a 4-byte display mode, 364 in all.
    Append(out, int32_t(364));
    for (int c = 0; c < cameras; ++c)
    {
        for (int row = 0; row < 3; ++row)
            for (int hour = 0; hour < 24; ++hour)
                Append(out, uint32_t(row == 1 && hour == c % 24 ? 0x0002 : 0x0001));
        // The flags of all cells come first and the minutes follow as a block of their own. Camera
        // numbers up to 31 serve as minutes, since a cell takes 0 to 60.
        for (int row = 0; row < 3; ++row)
            for (int hour = 0; hour < 24; ++hour)
                out.push_back(BYTE(row == 1 && hour == c % 24 ? c : 60));
        Append(out, int32_t(c % 2));
    }
    return out;
}

// Lays out a 24-byte header, made of the magic, a version and four counts, and then the holidays
// of kind 0, 1, 2 and 3 in turn.
std::vector<BYTE> HolidayBytes(std::vector<std::vector<tagHOLIDAY>> kinds)
{
    std::vector<BYTE> out;
    out.insert(out.end(), {'Q', 'H', 'O', 'L'});
    Append(out, int32_t(1));
    // Fills up to four kinds, so callers can leave out empty ones at the end; the header needs a
    // count for each. This is why the list is taken by value.
    kinds.resize(4);
    for (const auto& kind : kinds)
        Append(out, int32_t(kind.size()));
    for (const auto& kind : kinds)
        for (const tagHOLIDAY& h : kind)
            Append(out, h);
    return out;
}

// Gives an empty vector when the file cannot be opened, so a comparison with real content then
// fails.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

TEST(RecordScheduleTest, BothFormsReadAndWriteByteForByte)
{
    // Camera c has the same content in both forms, so the 32-camera file must shrink to exactly
    // what ScheduleBytes(16) makes.
    for (int cameras : {32, 16})
    {
        SCOPED_TRACE(cameras);
        const std::vector<BYTE> file = ScheduleBytes(cameras);
        CSRecordSchedule schedule;
        std::string error;
        ASSERT_TRUE(schedule.Parse(file.data(), file.size(), &error)) << error;
        EXPECT_EQ(schedule.GetRecordFlag(5, 1, 5), 0x0002u);
        EXPECT_EQ(schedule.GetRecordFlag(5, 1, 6), 0x0001u);
        EXPECT_EQ(schedule.GetTimeZone(7, 1, 7), 7);
        EXPECT_EQ(schedule.GetDisplayMode(3), 1);
        // Writing with the camera count that was read must restore the input, header included.
        EXPECT_EQ(schedule.Build(cameras), file);
        // Cameras a 16-channel file lacks keep the defaults.
        EXPECT_EQ(schedule.GetRecordFlag(20, 1, 20), cameras == 32 ? 0x0002u : 0x0001u);
        std::vector<BYTE> older;
        ASSERT_TRUE(schedule.ReadAs16Channel(older));
        EXPECT_EQ(older, ScheduleBytes(16));
    }
}

TEST(RecordScheduleTest, AFileThatIsNotWholeIsRefusedAndChangesNothing)
{
    const std::vector<BYTE> good = ScheduleBytes(32);
    // Copies the good file and replaces four bytes. The header holds the magic at 0, the version
    // at 4, the camera count at 8 and the record size at 12.
    auto with = [&](size_t offset, int32_t value)
    {
        std::vector<BYTE> bad = good;
        std::memcpy(bad.data() + offset, &value, sizeof value);
        return bad;
    };
    // Just 16 and 32 cameras are valid forms, so 24 is refused. A count of 16 calls for 16 + 16 *
    // 364 = 5840 bytes, and the 11664 sent are refused as well: surplus bytes are not ignored.
    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", std::vector<BYTE>(good.begin(), good.begin() + 15)},
        {"magic", with(0, 0x43535251 + 1)},
        {"version", with(4, 2)},
        {"camera count", with(8, 24)},
        {"negative count", with(8, -16)},
        {"record size", with(12, 363)},
        {"one byte short", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"16 cameras claimed with 32 sent", with(8, 16)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSRecordSchedule schedule;
        // Moves the schedule away from its defaults first. Without this, a Parse that reset
        // everything on failure would look the same as one that changed nothing.
        ASSERT_TRUE(schedule.ModifyRecordFlag(2, 0, 3, 0xFFFFFFFF, 0x0004));
        const std::vector<BYTE> before = schedule.Build(32);
        // The error text is optional, so the refusal is checked both with a null pointer and with
        // a string to fill.
        EXPECT_FALSE(schedule.Parse(c.bytes.data(), c.bytes.size(), nullptr));
        std::string error;
        EXPECT_FALSE(schedule.Parse(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(schedule.Build(32), before);
    }
}

TEST(RecordScheduleTest, CellsOutOfRangeAreRefused)
{
    CSRecordSchedule schedule;
    const struct
    {
        // Each cell is one step outside a range: cameras 0 to 31, rows 0 to 2, hours 0 to 23.
        int camera, row, hour;
    } cells[] = {{-1, 0, 0}, {32, 0, 0}, {0, 3, 0}, {0, -1, 0}, {0, 0, 24}, {0, 0, -1}};
    const std::vector<BYTE> before = schedule.Build(32);
    for (const auto& c : cells)
    {
        EXPECT_FALSE(schedule.ModifyRecordFlag(c.camera, c.row, c.hour, 0, 2));
        EXPECT_FALSE(schedule.SetTimeZone(c.camera, c.row, c.hour, 30));
        // A refused cell reads as -1 because 0 is a valid minute; camera 0 has it in
        // ScheduleBytes.
        EXPECT_EQ(schedule.GetTimeZone(c.camera, c.row, c.hour), -1);
        EXPECT_EQ(schedule.GetRecordFlag(c.camera, c.row, c.hour), 0u);
    }
    // Minutes run from 0 to 60 inclusive, so 61 and -1 are the nearest values outside.
    EXPECT_FALSE(schedule.SetTimeZone(0, 0, 0, 61));
    EXPECT_FALSE(schedule.SetTimeZone(0, 0, 0, -1));
    EXPECT_FALSE(schedule.SetDisplayMode(0, 2));
    EXPECT_FALSE(schedule.CopyCamera(0, 32));
    // Comparing the whole image shows that none of the refused calls wrote to a neighbouring cell.
    EXPECT_EQ(schedule.Build(32), before);
}

TEST(RecordScheduleTest, CopyAndSaveKeepEveryField)
{
    TempFolder folder("norvale-schedule");
    CSRecordSchedule schedule;
    // The fourth argument names the bits to clear and the fifth those to set: the default 0x0001
    // goes and 0x1004 is what remains.
    ASSERT_TRUE(schedule.ModifyRecordFlag(4, 2, 23, 0x0001, 0x1004));
    ASSERT_TRUE(schedule.SetTimeZone(4, 2, 10, 25));
    ASSERT_TRUE(schedule.SetDisplayMode(4, 1));
    // Copies from the first camera to the second, flags, minutes and display mode alike.
    ASSERT_TRUE(schedule.CopyCamera(4, 31));
    EXPECT_EQ(schedule.GetRecordFlag(31, 2, 23), 0x1004u);
    EXPECT_EQ(schedule.GetTimeZone(31, 2, 10), 25);
    EXPECT_EQ(schedule.GetDisplayMode(31), 1);

    const std::string path = folder.Path().string() + "/schedule.dat";
    ASSERT_TRUE(schedule.SaveFile(path.c_str()));
    EXPECT_EQ(ReadFile(path), schedule.Build(32));
    CSRecordSchedule again;
    ASSERT_TRUE(again.Create(path.c_str()));
    EXPECT_EQ(again.Build(32), schedule.Build(32));
    // A missing file, or one cut short, leaves the defaults.
    EXPECT_FALSE(again.Create((folder.Path().string() + "/none.dat").c_str()));
    // Create goes back to the defaults when it fails, although this object held a loaded schedule.
    // Parse, by contrast, keeps what was there.
    EXPECT_EQ(again.Build(32), CSRecordSchedule().Build(32));
    const std::vector<BYTE> whole = schedule.Build(32);
    // Cuts off precisely the last camera's record. The header still claims 32 cameras, so the file
    // is refused even though it ends on a record boundary.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() - 364));
    EXPECT_FALSE(again.Create(path.c_str()));
    EXPECT_EQ(again.Build(32), CSRecordSchedule().Build(32));
}

// Insert returns the index within the kind, or -1. New days go to the end and are not sorted: 25
// December gets index 0 and 1 January, added later, index 1. A date may occur once in each kind.
TEST(HolidayManagerTest, InsertsWhatIsADateOnceAndRefusesTheRest)
{
    CHolidayManager holidays;
    const struct
    {
        tagHOLIDAY day;
        int kind;
        int index; // -1: refused
    } cases[] = {
        {{2026, 12, 25, {}}, 1, 0}, {{2026, 1, 1, {}}, 1, 1},   {{2026, 12, 25, {}}, 1, -1},
        {{2026, 12, 25, {}}, 0, 0}, {{2028, 2, 29, {}}, 0, 1},  {{2027, 2, 29, {}}, 0, -1},
        {{2026, 4, 31, {}}, 2, -1}, {{2026, 13, 1, {}}, 2, -1}, {{2026, 0, 1, {}}, 2, -1},
        {{2026, 1, 0, {}}, 2, -1},  {{1899, 1, 1, {}}, 2, -1},  {{2026, 5, 4, {}}, 4, -1},
        {{2026, 5, 4, {}}, -1, -1}, {{2026, 5, 4, {}}, 3, 0},
    };
    // All cases go into one manager, so their order matters: the third is refused because the
    // first already put that date in kind 1.
    for (const auto& c : cases)
        EXPECT_EQ(holidays.Insert(&c.day, c.kind), c.index)
            << c.day.wYear << "-" << int(c.day.byMonth) << "-" << int(c.day.byDay) << " " << c.kind;
    EXPECT_EQ(holidays.Build(), HolidayBytes({{{2026, 12, 25, {}}, {2028, 2, 29, {}}},
                                              {{2026, 12, 25, {}}, {2026, 1, 1, {}}},
                                              {},
                                              {{2026, 5, 4, {}}}}));
    // Removing moves the later holidays of the kind down.
    ASSERT_TRUE(holidays.Remove(1, 0));
    tagHOLIDAY first{};
    ASSERT_TRUE(holidays.GetItem(1, 0, &first));
    EXPECT_EQ(first.byMonth, 1);
    // Kind 1 has one holiday left after the removal, so index 1 no longer exists.
    EXPECT_FALSE(holidays.Remove(1, 1));
    EXPECT_FALSE(holidays.GetItem(1, 1, &first));
    EXPECT_FALSE(holidays.Remove(5, 0));
}

TEST(HolidayManagerTest, AKindHoldsAtMostAYearOfDays)
{
    CHolidayManager holidays;
    tagHOLIDAY day{2000, 1, 1, {}};
    int added = 0;
    // Staying within 28 days makes every date valid in any month. Two years offer 2 * 12 * 28 =
    // 672 dates, and all three loops stop once the kind is full.
    for (int year = 2000; year < 2002 && added < HOLIDAY_MOST_PER_KIND; ++year)
        for (int month = 1; month <= 12 && added < HOLIDAY_MOST_PER_KIND; ++month)
            for (int d = 1; d <= 28 && added < HOLIDAY_MOST_PER_KIND; ++d, ++added)
            {
                day = {WORD(year), BYTE(month), BYTE(d), {}};
                ASSERT_EQ(holidays.Insert(&day, 2), added);
            }
    day = {2005, 6, 6, {}};
    // The date is valid and not in the list yet, so the limit alone can refuse it.
    EXPECT_EQ(holidays.Insert(&day, 2), -1);
    EXPECT_EQ(holidays.GetItemCount(2), HOLIDAY_MOST_PER_KIND);
}

TEST(HolidayManagerTest, AFileIsReadOnlyWhole)
{
    const std::vector<BYTE> good = HolidayBytes(
        {{}, {{2026, 1, 1, {}}, {2026, 12, 25, {1, 2, 3, 4}}}, {}, {{2026, 3, 3, {}}}});
    CHolidayManager holidays;
    ASSERT_TRUE(holidays.Parse(good.data(), good.size(), nullptr));
    EXPECT_EQ(holidays.GetItemCount(1), 2);
    EXPECT_EQ(holidays.GetItemCount(3), 1);
    EXPECT_EQ(holidays.Build(), good); // reserved bytes kept as they came

    auto with = [&](size_t offset, int32_t value)
    {
        std::vector<BYTE> bad = good;
        std::memcpy(bad.data() + offset, &value, sizeof value);
        return bad;
    };
    // Kind 1's count lies at offset 12 and is 2. Claiming 3 asks for one holiday more than the
    // file has, and an extra byte at the end is refused too.
    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"header cut", std::vector<BYTE>(good.begin(), good.begin() + 23)},
        {"magic", with(0, 0)},
        {"version", with(4, 0)},
        {"negative count", with(8, -1)},
        {"count over a year", with(12, HOLIDAY_MOST_PER_KIND + 1)},
        {"count beyond the bytes", with(12, 3)},
        {"a byte more",
         [&]
         {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CHolidayManager other;
        // A holiday is put in beforehand so that the last check can show a refused file leaves the
        // list as it was.
        tagHOLIDAY day{2030, 7, 7, {}};
        ASSERT_EQ(other.Insert(&day, 0), 0);
        EXPECT_FALSE(other.Parse(c.bytes.data(), c.bytes.size(), nullptr));
        std::string error;
        EXPECT_FALSE(other.Parse(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(other.Build(), HolidayBytes({{day}}));
    }
}

TEST(CfgAudioTest, TheMasksAndSwitchLandInTheRecordsBytes)
{
    tagAUDIOSETUP record{};
    record.byCardKind = CCFGAudio::CARD_EIGHT_CHANNELS;
    // Marks a reserved byte, found again at offset 24 below, to show that the setters leave bytes
    // they do not own alone.
    record.byReserved3[0] = 0x5A;
    CCFGAudio audio(record);
    audio.SetMaskAudioSave(0x81);
    audio.SetMaskAudioLive(0x80);
    audio.SetAudioSave(TRUE);
    BYTE bytes[48];
    std::memcpy(bytes, &audio.GetRecord(), sizeof bytes);
    EXPECT_EQ(bytes[12], 11);
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ(bytes[16], 0x81);
    EXPECT_EQ(bytes[20], 0x80);
    EXPECT_EQ(bytes[24], 0x5A);
    // The record has to be exactly 48 bytes; one less or one more is refused.
    EXPECT_FALSE(audio.Parse(bytes, 47));
    EXPECT_FALSE(audio.Parse(bytes, 49));
    // Changes the lowest byte of the save mask. The mask's other bytes are zero, so the parsed
    // value is 0x03.
    bytes[16] = 0x03;
    ASSERT_TRUE(audio.Parse(bytes, 48));
    EXPECT_EQ(audio.GetMaskAudioSave(), 0x03u);
}
} // namespace
