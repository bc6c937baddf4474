#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/QIFManager.h"
#include "qdb/QUtil.h"
#include "qdb/QUtilConfig.h"
#include "qdb/RCSiteRemoteSearch2.h"
#include "win/Registry.h"

#include "TempHome.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// No two of the sixteen bytes are equal, so a swapped byte or group shows up in both the memory
// and the text comparisons.
const GUID kSite = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(QIFManager, WritesAndReadsTheSiteInformation)
{
    TempHome home;
    CQIFManager written;
    // This points at the record inside the manager, not at a copy: the zone given to
    // SetTimeZoneInfo below must reach the file although WriteQIF is handed this pointer.
    tagQDBSITEINFORMATION_3* pInfo = written.GetSiteInformation();
    pInfo->siteSUID = kSite;
    strcpy(pInfo->szSiteCode, "SITE-7");
    strcpy(pInfo->aszCameraName[31], "Back door");
    TIME_ZONE_INFORMATION zone{};
    // Biases are minutes to add to local time to get UTC, so -60 is one hour ahead of UTC.
    zone.Bias = -60;
    zone.DaylightBias = -60;
    // Month 3, weekday 0, day 5, hour 2 with year 0 is the yearly rule "last Sunday of March,
    // 02:00"; in this form 5 means the last such weekday, not the fifth of the month.
    zone.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    zone.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    written.SetTimeZoneInfo(zone);
    // The test creates none of the folders on this path beforehand, so the write has to succeed
    // without them.
    ASSERT_TRUE(written.WriteQIF("C:\\qdb\\NOWSCREEN\\x\\qsInfo.qif", pInfo));

    const std::string path = home.root + "/drives/c/qdb/NOWSCREEN/x/qsInfo.qif";
    const std::vector<BYTE> bytes = ReadAll<std::vector<BYTE>>(path);
    ASSERT_EQ(bytes.size(), sizeof(tagQDBSITEINFORMATION_3));
    // Pins the layout on disk: the camera names start at byte 416 and take 128 bytes each, so name
    // 31 starts at 416 + 3968 = 4384. Moving or resizing a field before it breaks existing files
    // and this line.
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[416 + 31 * 128]), "Back door");

    CQIFManager read;
    // The path differs from the written one in the case of the drive, the folders and the file
    // name, so the lookup has to ignore case as Windows does.
    ASSERT_TRUE(read.ReadQIF("c:\\QDB\\nowscreen\\X\\qsinfo.qif", 0));
    EXPECT_STREQ(read.GetSiteInformation()->szSiteCode, "SITE-7");
    EXPECT_EQ(memcmp(&read.GetSiteInformation()->siteSUID, &kSite, sizeof(GUID)), 0);
    EXPECT_EQ(read.GetTimeZoneInfo().Bias, -60);
    EXPECT_EQ(read.GetTimeZoneInfo().DaylightDate.wMonth, 3);
    // The test does not set this flag itself; a record that was given a zone must come back marked
    // as having one.
    EXPECT_EQ(read.GetSiteInformation()->dwTimeZonePresent, 1u);
    // A copied manager has to carry the zone along with the record.
    CQIFManager copy = read;
    EXPECT_EQ(copy.GetTimeZoneInfo().StandardDate.wMonth, 10);
}

// A damaged file is refused and leaves the record as it was; texts without their zero are
// ended inside their fields.
TEST(QIFManager, RefusesDamagedFiles)
{
    TempHome home;
    CQIFManager manager;
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    // Fills the field to its last byte and leaves no room for a zero; strlen on such a record
    // would run on into the following bytes.
    memset(info.szSiteCode, 'Z', sizeof(info.szSiteCode));
    ASSERT_TRUE(manager.WriteQIF("C:\\good.qif", &info));
    const std::vector<BYTE> good = ReadAll<std::vector<BYTE>>(home.root + "/drives/c/good.qif");

    CQIFManager read;
    ASSERT_TRUE(read.ReadQIF("C:\\good.qif", 0));
    EXPECT_EQ(strlen(read.GetSiteInformation()->szSiteCode), 63u);

    // In order: one byte short, one byte long, a changed first byte, another value at byte 4, and
    // an empty file. The size must match exactly, so a longer file is refused as well as a shorter
    // one.
    const std::vector<std::vector<BYTE>> damaged = {
        std::vector<BYTE>(good.begin(), good.end() - 1),
        [&]
        {
            auto b = good;
            b.push_back(0);
            return b;
        }(),
        [&]
        {
            auto b = good;
            b[0] ^= 1;
            return b;
        }(),
        [&]
        {
            auto b = good;
            b[4] = 2;
            return b;
        }(),
        {},
    };
    // One reader serves for the whole loop and still holds the record from good.qif, so a refused
    // read that cleared or partly filled it would change the length checked below.
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before ReadQIF opens the file; each round replaces the former content.
        std::ofstream(home.root + "/drives/c/bad.qif", std::ios::binary)
            .write(reinterpret_cast<const char*>(damaged[i].data()), damaged[i].size());
        EXPECT_FALSE(read.ReadQIF("C:\\bad.qif", 0));
        EXPECT_EQ(strlen(read.GetSiteInformation()->szSiteCode), 63u);
    }
    EXPECT_FALSE(read.ReadQIF("C:\\missing.qif", 0));
}

// A site information file that is no regular file (a pipe, a device, a folder under its name on
// a removable disk) is refused at once: the reader never waits on it.
TEST(QIFManager, RefusesWhatIsNoRegularFileWithoutWaiting)
{
    TempHome home;
    const std::string folder = home.root + "/drives/e/";
    std::filesystem::create_directories(folder + "folder.qif");
    // A plain open for reading blocks on a pipe until a writer comes, and /dev/zero below never
    // reaches an end, so a reader has to look at the file type before it reads.
    ASSERT_EQ(mkfifo((folder + "pipe.qif").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder + "device.qif");
    for (const char* name : {"pipe.qif", "device.qif", "folder.qif"})
    {
        SCOPED_TRACE(name);
        CQIFManager read;
        const std::string path = std::string("E:\\") + name;
        auto reading =
            std::async(std::launch::async, [&] { return read.ReadQIF(path.c_str(), 0); });
        // The read runs on its own thread so that a hang becomes a failed check here. The launch
        // policy matters: a deferred call would not start until get() and would never report
        // ready.
        const bool bEnded = reading.wait_for(kWaitUntilLimit) == std::future_status::ready;
        if (!bEnded)
        {
            // Releases a reader held on the pipe, so the test can end.
            const int fd = open((folder + name).c_str(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK the open fails at once when no reader has the pipe open, instead of
            // blocking this thread too. Closing the descriptor then gives a waiting reader its end
            // of file.
            if (fd >= 0)
                close(fd);
        }
        EXPECT_TRUE(bEnded);
        EXPECT_FALSE(reading.get());
    }
}

// The call names just the folder; the record must turn up there as qsInfo.qif and be readable by
// CQIFManager.
TEST(QUtilConfig, WritesTheSiteInformationFile)
{
    TempHome home;
    CQUtilConfig::WriteQDBSiteInfo("C:\\qdb\\NOWSCREEN\\s", kSite, "HQ", "4.120", "5.3.1838.1",
                                   nullptr, nullptr, 0);
    CQIFManager read;
    ASSERT_TRUE(read.ReadQIF("C:\\qdb\\NOWSCREEN\\s\\qsInfo.qif", 0));
    EXPECT_STREQ(read.GetSiteInformation()->szSiteCode, "HQ");
    EXPECT_STREQ(read.GetSiteInformation()->szSiteVersion, "4.120");
    EXPECT_STREQ(read.GetSiteInformation()->szProgramVersion, "5.3.1838.1");
    EXPECT_EQ(memcmp(&read.GetSiteInformation()->siteSUID, &kSite, sizeof(GUID)), 0);
}

TEST(QUtil, SiteIdText)
{
    // The text form is upper case, without braces, in groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_STREQ(CQUtil::SUIDToString(kSite).GetString(), "12345678-9ABC-DEF0-0123-456789ABCDEF");
    for (const char* pszText :
         {"12345678-9ABC-DEF0-0123-456789ABCDEF", "{12345678-9abc-def0-0123-456789abcdef}"})
    {
        // Starts from zero for each text, so an id left over from the text before cannot make the
        // comparison pass.
        GUID suid{};
        ASSERT_TRUE(CQUtil::StringToSUID(pszText, &suid)) << pszText;
        EXPECT_EQ(memcmp(&suid, &kSite, sizeof(GUID)), 0);
    }
    // Refused are an empty text, one digit too few, one character too many, a wrong separator and
    // a text that is a path. The whole text must fit the form, not just its beginning.
    for (const char* pszText :
         {"", "12345678-9ABC-DEF0-0123-456789ABCDE", "12345678-9ABC-DEF0-0123-456789ABCDEX",
          "12345678+9ABC-DEF0-0123-456789ABCDEF", "..\\..\\etc"})
    {
        GUID suid{};
        EXPECT_FALSE(CQUtil::StringToSUID(pszText, &suid)) << pszText;
    }
}

TEST(QUtil, RegistryText)
{
    TempHome home;
    // Asked for before anything was stored under the key: a missing value reads as an empty
    // string, not as an error.
    EXPECT_STREQ(CQUtil::GetRegValueString(HKEY_CURRENT_USER, "Software\\Q", "Missing").GetString(),
                 "");
    ASSERT_TRUE(CQUtil::SetRegValue(HKEY_CURRENT_USER, "Software\\Q", "Drive", "D"));
    EXPECT_STREQ(CQUtil::GetRegValueString(HKEY_CURRENT_USER, "Software\\Q", "Drive").GetString(),
                 "D");
}

// Frames go into box files in order, each at the position its index gives; only the newest
// boxes are kept, and a store opened again goes on after them.
TEST(ControllerNowScreenWrite2, StoresFramesInRotatingBoxes)
{
    TempHome home;
    CQIFManager siteInfo;
    strcpy(siteInfo.GetSiteInformation()->szSiteCode, "HQ");
    const char* pszFolder = "C:\\qdb\\NOWSCREEN\\12345678-9ABC-DEF0-0123-456789ABCDEF";
    const std::string folder =
        home.root + "/drives/c/qdb/NOWSCREEN/12345678-9ABC-DEF0-0123-456789ABCDEF";
    // Records of 64 + 136 = 200 bytes; 5 fit a box after its header.
    auto makeFrame = [](CQFrame2& frame, DWORD n)
    {
        // The frame number n doubles as the time in the frame id, so the order can be read back
        // from the files; n % 2 spreads the frames over cameras 0 and 1. An ASSERT in this lambda
        // leaves the lambda, not the test.
        CSIBoxIndex index{};
        index.id = QMakeFrameId(n % 2, 740000, n);
        index.dwPicture = 1;
        index.byCodec = QCODEC_H264;
        std::vector<BYTE> video(136, BYTE(n));
        ASSERT_TRUE(frame.Build(index, video.data(), DWORD(video.size()), nullptr, 0));
    };
    {
        CControllerNowScreenWrite2 writer;
        // The box size leaves 1000 bytes after the header, which is exactly 5 records of 200, and
        // 3 is the number of boxes kept.
        ASSERT_TRUE(writer.Create(pszFolder, kSite, 400, sizeof(tagBOX_FILE_INDEXHDR2) + 1000, 3,
                                  siteInfo));
        for (DWORD n = 0; n < 22; ++n)
        {
            CQFrame2 frame;
            makeFrame(frame, n);
            ASSERT_TRUE(writer.SetFrame(frame, 0));
        }
        // Once closed, the writer must refuse further frames rather than open a box again.
        ASSERT_TRUE(writer.Close());
        CQFrame2 frame;
        makeFrame(frame, 99);
        EXPECT_FALSE(writer.SetFrame(frame, 0));
    }
    CQIFManager stored;
    ASSERT_TRUE(stored.ReadQIF((folder + "/qsInfo.qif").c_str(), 0));
    EXPECT_STREQ(stored.GetSiteInformation()->szSiteCode, "HQ");
    // siteInfo was given a code but not this id, so the id in the stored file comes from the
    // argument of Create.
    EXPECT_EQ(memcmp(&stored.GetSiteInformation()->siteSUID, &kSite, sizeof(GUID)), 0);

    // 22 frames: boxes 0..3 hold 5 each and box 4 holds 2; boxes 0 and 1 were removed.
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(folder + "/" + CControllerNowScreenWrite2::BoxFileName(1)));
    // The removed boxes 0 and 1 took frames 0 to 9, so box 2 starts with frame 10. The counter
    // runs on across the boxes, which also shows that no frame is lost or doubled at a box change.
    DWORD dwNext = 10;
    for (DWORD dwBox = 2; dwBox <= 4; ++dwBox)
    {
        const std::vector<BYTE> box = ReadAll<std::vector<BYTE>>(
            folder + "/" + CControllerNowScreenWrite2::BoxFileName(dwBox));
        ASSERT_GE(box.size(), sizeof(tagBOX_FILE_INDEXHDR2));
        tagBOX_FILE_INDEXHDR2 header;
        memcpy(&header, box.data(), sizeof(header));
        EXPECT_EQ(header.dwMagic, QBOXHDR2_MAGIC);
        EXPECT_EQ(header.dwBoxID, dwBox);
        EXPECT_EQ(header.dwFrameCount, dwBox == 4 ? 2u : 5u);
        EXPECT_EQ(header.dwDataSize, box.size() - sizeof(header));
        // One bit per camera: cameras 0 and 1 give 1 + 2 = 3. Even box 4 with its two frames, 20
        // and 21, has both.
        EXPECT_EQ(header.dwCameraMask, 3u);
        EXPECT_EQ(QFrameIdCSec(header.start), dwNext);
        // Positions count from the start of the file, header included: the first record lies at
        // sizeof(header), the next one 200 bytes later.
        size_t nAt = sizeof(header);
        for (DWORD i = 0; i < header.dwFrameCount; ++i, ++dwNext)
        {
            ASSERT_TRUE(CQFrame2::CheckRecord(box.data() + nAt, 200));
            CSIBoxIndex index;
            // Each record begins with its index; copying it out avoids reading a structure from an
            // address that may not be aligned for it.
            memcpy(&index, box.data() + nAt, sizeof(index));
            EXPECT_EQ(index.dwBoxPos, nAt);
            EXPECT_EQ(index.GetCSec(), dwNext);
            nAt += 200;
        }
        // Nothing may follow the last record, so the box is neither padded nor filled up to its
        // size limit.
        EXPECT_EQ(nAt, box.size());
    }
    EXPECT_EQ(dwNext, 22u);

    CControllerNowScreenWrite2 again;
    // Box 4 still has room for three records, yet the reopened store starts box 5, already in
    // Create and before a frame arrives. To stay at three boxes, box 2 has to go.
    ASSERT_TRUE(again.Create(pszFolder, kSite, 400, 1024 + 1000, 3, siteInfo));
    EXPECT_TRUE(fs::exists(folder + "/" + CControllerNowScreenWrite2::BoxFileName(5)));
    EXPECT_FALSE(fs::exists(folder + "/" + CControllerNowScreenWrite2::BoxFileName(2)));
}
} // namespace

namespace
{
// The station runs on Central European rules here; a site without a zone shares them.
// The site's zone comes from a file a site can hand us: biases beyond a day are refused when the
// file is read, before any sum of them can overflow.
TEST(QIFManager, RefusesAZoneOutOfRange)
{
    TempHome home;
    struct
    {
        LONG bias, standardBias, daylightBias;
        bool valid;
    } cases[] = {
        {-840, 0, -60, true},   {720, 0, 0, true},      {1440, 1440, -1440, true},
        {INT_MIN, 0, 0, false}, {INT_MAX, 0, 0, false}, {1441, 0, 0, false},
        {-1441, 0, 0, false},   {0, 0, INT_MIN, false}, {0, 100000, 0, false},
    };
    for (const auto& c : cases)
    {
        tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
        info.dwTimeZonePresent = 1;
        info.tzi.Bias = c.bias;
        info.tzi.StandardBias = c.standardBias;
        info.tzi.DaylightBias = c.daylightBias;
        CQIFManager manager;
        // Writing accepts the bad zones too; the range is checked on reading, which is why the
        // write is asserted even for the refused cases.
        ASSERT_TRUE(manager.WriteQIF("C:\\zone.qif", &info));
        CQIFManager read;
        EXPECT_EQ(read.ReadQIF("C:\\zone.qif", 0), c.valid ? TRUE : FALSE) << c.bias;
        // Also asked after a refused read, when the bad bias must not have reached the manager:
        // INT_MIN minutes turned into seconds would not fit a LONG. The bound is two days, 172800
        // seconds.
        const LONG diff = read.GetSiteZidiruGMTDiff();
        EXPECT_LE(std::abs(diff), 2 * 24 * 3600) << c.bias;
    }
}

TEST(QIFManager, ComparesTheSiteZoneWithTheStation)
{
    ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // The C library keeps the zone it has worked out, so the new TZ value has to be applied before
    // a manager asks for the station's zone. CET-1 means one hour ahead of UTC, the same as a Bias
    // of -60.
    tzset();
    CQIFManager sameZone;
    EXPECT_EQ(sameZone.GetTimeZoneInfo().Bias, -60);
    EXPECT_FALSE(sameZone.IsTimeZoneDiff());
    EXPECT_EQ(sameZone.GetSiteZidiruGMTDiff(), 0);

    // Seoul: 9 hours ahead of UTC, 8 hours ahead of the station, no daylight saving.
    CQIFManager seoul;
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -540;
    seoul.SetTimeZoneInfo(zone);
    EXPECT_TRUE(seoul.IsTimeZoneDiff());
    // Positive when the site is ahead: -60 - (-540) = 480 minutes, or 28800 seconds. The test
    // fixes no date, so the result must not shrink to 7 hours while the station is on summer time.
    EXPECT_EQ(seoul.GetSiteZidiruGMTDiff(), 8 * 3600);

    // Same offset, other daylight-saving rule.
    CQIFManager otherRule = sameZone;
    TIME_ZONE_INFORMATION rule = sameZone.GetTimeZoneInfo();
    // Moves just the start of daylight saving from March to April. The zones then count as
    // different although their offset in seconds stays 0, so a zero offset does not prove equal
    // zones.
    rule.DaylightDate.wMonth = 4;
    otherRule.SetTimeZoneInfo(rule);
    EXPECT_TRUE(otherRule.IsTimeZoneDiff());
    EXPECT_EQ(otherRule.GetSiteZidiruGMTDiff(), 0);
}
} // namespace

// The recorded data a peer searches: a box header comes from the box file of that number, and
// every way of not having it is told apart.
TEST(RCSiteRemoteSearch2, ReadsBoxHeadersOfTheStoreFolder)
{
    TempHome home;
    CQIFManager siteInfo;
    const char* pszFolder = "C:\\qdb\\NOWSCREEN\\REC";
    const std::string folder = home.root + "/drives/c/qdb/NOWSCREEN/REC";
    {
        CControllerNowScreenWrite2 writer;
        ASSERT_TRUE(writer.Create(pszFolder, kSite, 4096, 1 << 20, 10, siteInfo));
        for (DWORD n = 0; n < 6; ++n)
        {
            CSIBoxIndex index{};
            // Cameras 0 to 2 take turns, with times 0, 100 and so on up to 500. The six small
            // records stay far below the box size of 1 << 20, so they share box 0.
            index.id = QMakeFrameId(n % 3, 740000, 100 * n);
            index.byCodec = QCODEC_H264;
            std::vector<BYTE> video(50, BYTE(n));
            CQFrame2 frame;
            ASSERT_TRUE(frame.Build(index, video.data(), DWORD(video.size()), nullptr, 0));
            ASSERT_TRUE(writer.SetFrame(frame, 0));
        }
        ASSERT_TRUE(writer.Close());
    }
    // Damaged boxes: a short file, a header naming another box, and a pipe of a box's name
    // (refused without waiting for a writer).
    ASSERT_EQ(mkfifo((folder + "/" + CControllerNowScreenWrite2::BoxFileName(10)).c_str(), 0600),
              0);
    {
        std::ofstream(folder + "/" + CControllerNowScreenWrite2::BoxFileName(7)) << "short";
        // The file is named as box 8 while its header says 9; the number in the header must agree
        // with the name.
        CSIhBoxFileIndex other;
        other.dwBoxID = 9;
        std::ofstream out(folder + "/" + CControllerNowScreenWrite2::BoxFileName(8),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(&other), sizeof(tagBOX_FILE_INDEXHDR2));
    }

    CRCSiteRemoteSearch2 search;
    CSIhBoxFileIndex header;
    // Before a successful Create there is no folder to look in, which has its own result and is
    // not reported as a missing file.
    EXPECT_EQ(search.GetBoxHeader(tagIDENTIFY{0}, header), ERROR_NOT_READY);
    EXPECT_EQ(search.Create("C:\\qdb\\NOWSCREEN\\NONE"), ERROR_PATH_NOT_FOUND);
    // A failed Create does not spoil the object: the same one can be given another folder.
    ASSERT_EQ(search.Create(pszFolder), 0);

    ASSERT_EQ(search.GetBoxHeader(tagIDENTIFY{0}, header), 0);
    EXPECT_EQ(header.dwVersion, QBOXHDR2_VERSION);
    EXPECT_EQ(header.dwBoxID, 0u);
    EXPECT_EQ(header.dwFrameCount, 6u);
    // Bits 0, 1 and 2 for the three cameras: 1 + 2 + 4 = 7.
    EXPECT_EQ(header.dwCameraMask, 7u);
    EXPECT_EQ(QFrameIdCSec(header.end), 500u);

    // Box 1 was not written, 7 is shorter than a header and 8 carries another number. The pipe
    // under the name of box 10 counts as no file at all, not as invalid data.
    const struct
    {
        DWORD dwBox;
        int nResult;
    } refused[] = {{1, ERROR_FILE_NOT_FOUND},
                   {7, ERROR_INVALID_DATA},
                   {8, ERROR_INVALID_DATA},
                   {10, ERROR_FILE_NOT_FOUND}};
    for (const auto& c : refused)
        EXPECT_EQ(search.GetBoxHeader(tagIDENTIFY{c.dwBox}, header), c.nResult) << c.dwBox;
}
