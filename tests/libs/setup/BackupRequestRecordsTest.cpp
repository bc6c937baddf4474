// The records of an immediate backup, byte by byte as they go to the site or to the backup
// thread: the AVI options inside the schedule, the caption and camera-name record and the AVI
// output choice.
#include "RecordBytes.h"
#include "setup/BackupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Writes little-endian values into a byte image of a record.
struct Image
{
    explicit Image(size_t size) : bytes(size, 0) {}
    void Put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = BYTE(v >> (8 * i));
    }
    void Put16(size_t at, uint16_t v)
    {
        bytes[at] = BYTE(v);
        bytes[at + 1] = BYTE(v >> 8);
    }
    void PutText(size_t at, const char* text) { std::memcpy(&bytes[at], text, strlen(text)); }
    std::vector<BYTE> bytes;
};

} // namespace

// The AVI options land at 2012 in the schedule, inside the last medium slot, and the state word
// that once held an address is always 0 on the wire, whatever the caller left in it.
TEST(BackupRequestRecords, AviOptionsLieAt2012WithoutAnAddress)
{
    tagBACKUP_AVIOPTION option{};
    option.nEnable = 1;
    option.dwCameraMask = 0x0000000F;
    option.fccType = BACKUP_AVI_STREAM_VIDEO;
    option.fccHandler = 0x34504D46; // "FMP4"
    option.dwStateRef = 0xDEADBEEF;
    option.nStateSize = 8;
    option.bKorean = 0;
    std::strcpy(option.szDescription, "MPEG-4 part 2");
    option.nDivision = 60;

    BACKUP_SCHEDULE3 schedule{};
    std::strcpy(schedule.szTitle, "Immediately backup");
    SetBackupAviOption(schedule, option);

    Image want(sizeof(BACKUP_SCHEDULE3));
    want.PutText(4, "Immediately backup");
    want.Put32(2012, 1);
    want.Put32(2016, 0x0F);
    want.PutText(2020, "vids");
    want.PutText(2024, "FMP4");
    want.Put32(2028, 0); // no address on the wire
    want.Put32(2032, 8);
    want.Put32(2036, 0);
    want.PutText(2040, "MPEG-4 part 2");
    want.Put32(2072, 60);
    EXPECT_EQ(RecordBytes(schedule), want.bytes);
    // The bytes are the last slot's drive field: the older site's 2524 bytes carry them.
    EXPECT_EQ(reinterpret_cast<BYTE*>(schedule.media[BACKUP_MEDIA_SLOTS - 1].szDrive) -
                  reinterpret_cast<BYTE*>(&schedule),
              2012);
    EXPECT_LE(BACKUP_AVI_OPTION_OFFSET + sizeof option, BACKUP_SCHEDULE_OLDER_SIZE);

    const tagBACKUP_AVIOPTION back = GetBackupAviOption(schedule);
    EXPECT_EQ(back.dwStateRef, 0u);
    EXPECT_EQ(back.fccHandler, option.fccHandler);
    EXPECT_EQ(back.nDivision, 60);
    EXPECT_STREQ(back.szDescription, "MPEG-4 part 2");
}

// The caption and camera-name record the backup thread gets: the caption offsets, its place and
// pattern, then the names in 32-byte slots; the tail stays zero.
TEST(BackupRequestRecords, CaptionRecordByteForByte)
{
    tagBACKUP_DATA_EX data{};
    data.nVersion = 1;
    data.nCaptionX = 3;
    data.nCaptionY = -2;
    data.nCaptionPlace = CAPTION_RIGHT_BOTTOM;
    std::strcpy(data.szCaptionPattern, "[<NO>] [<NC>] [<DT>] [<TM>]");
    std::strcpy(data.szCameraName[0], "Gate");
    std::strcpy(data.szCameraName[31], "Loading bay");

    Image want(1284);
    want.Put32(0, 1);
    want.Put16(4, 3);
    want.Put16(6, 0xFFFE);
    want.Put32(8, 10);
    want.PutText(12, "[<NO>] [<NC>] [<DT>] [<TM>]");
    want.PutText(44, "Gate");
    want.PutText(44 + 31 * 32, "Loading bay");
    EXPECT_EQ(RecordBytes(data), want.bytes);
}

TEST(BackupRequestRecords, AviMediaByteForByte)
{
    tagAVIMEDIA media{};
    media.bChosen = 1;
    media.cDrive = 'd';
    std::strcpy(media.szFileName, "clip.avi");
    std::strcpy(media.szFolder, "d:\\qdb\\BACKUP_AVI\\X");

    Image want(522);
    want.bytes[0] = 1;
    want.bytes[1] = 'd';
    want.PutText(2, "clip.avi");
    want.PutText(262, "d:\\qdb\\BACKUP_AVI\\X");
    EXPECT_EQ(RecordBytes(media), want.bytes);
}
