// The simulator's setup records, files, event log, clock, control commands and recordings,
// checked with bare packets.
#include "RawSiteClient.h"
#include "SiteSimProcess.h"

#include "mt/MTConfig.h"
#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"
#include "protocol/SiteLog.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "setup/SetupManager.h"
#include "tools/QTime.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// The bytes of an object as they lie in memory, which is how these tests put structures into
// packets.
std::string Bytes(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// Requests are built by joining these: Int(day) + Int(0) + Int(0) is a 12-byte part.
std::string Int(int32_t v)
{
    return Bytes(&v, 4);
}

// The tests call Start themselves because their options differ. m_tmp has to come before m_dir,
// which is taken from it. The client and the simulator are declared later, so they are destroyed
// before the folder is removed.
class SiteStoreTest : public ::testing::Test
{
protected:
    void SetUp() override {}

    void Start(std::vector<std::string> args = {})
    {
        // The data folder and the command log lie side by side in the test's own folder, so the
        // log is not among the files the site serves.
        args.insert(args.end(), {"--data", m_dir + "/data", "--command-log", m_dir + "/cmd.log"});
        ASSERT_TRUE(m_sim.Start(args));
        ASSERT_TRUE(m_client.Connect(m_sim.ControlPort()));
    }

    // Sends a request with a binary part 1 and waits for the reply.
    int Ask(int command, const std::string& part1, const std::string& part2, std::string* reply)
    {
        // Header, part 1 and part 2 go out as one block. The header variable is used again below
        // for the reply.
        tagPACKET_HEADER h{command, int(part1.size()), int(part2.size())};
        std::string packet = Bytes(&h, sizeof h) + part1 + part2;
        EXPECT_EQ(send(m_client.fd, packet.data(), packet.size(), MSG_NOSIGNAL),
                  ssize_t(packet.size()));
        std::string body;
        // -1 stands for no reply, so that the caller's comparison with an expected command fails.
        // The caller's reply string then keeps its earlier content.
        if (!m_client.ReadPacket(h, body))
            return -1;
        // The caller gets part 2 alone, with part 1 cut off the front. A null pointer is for
        // callers that need just the command.
        if (reply)
            *reply = body.substr(h.nPart1Length);
        return h.nCommand;
    }

    std::string CommandLog() const { return ReadAll(m_dir + "/cmd.log"); }

    TempFolder m_tmp{"norvale-simstore"};
    const std::string m_dir = m_tmp.String();
    SiteSimProcess m_sim;
    RawSiteClient m_client;
};
} // namespace

TEST_F(SiteStoreTest, SetupRecordsOfEveryTypeRoundTrip)
{
    Start();
    for (int type : {2,  4,  6,  8,  9,  11, 13, 15, 17, 19, 20, 23, 24,
                     25, 28, 31, 33, 35, 38, 41, 43, 44, 45, 46, 47})
    {
        // The size comes from the station's own setup code, so this also checks that the simulator
        // and the station agree on the length of each record listed.
        const int size = SetupManager::GetTypeSize(type);
        std::string record;
        // A get names the type in part 2. A put names it in part 1, because its part 2 is the
        // record.
        ASSERT_EQ(Ask(SITE_CMD_SETUP_GET, "", Int(type), &record), SITE_CMD_SETUP_DATA) << type;
        EXPECT_EQ(record.size(), size_t(size)) << type;
        std::string changed(size, '\0');
        // Neighbouring bytes differ, and each type starts at another value: type 2 begins 2, 9, 16
        // and type 4 begins 4, 11, 18. A shifted record or one stored under the wrong type would
        // show in the comparison.
        for (int i = 0; i < size; ++i)
            changed[i] = char(i * 7 + type);
        EXPECT_EQ(Ask(SITE_CMD_SETUP_PUT, Int(type), changed, nullptr), SITE_CMD_SETUP_PUT_OK);
        ASSERT_EQ(Ask(SITE_CMD_SETUP_GET, "", Int(type), &record), SITE_CMD_SETUP_DATA);
        EXPECT_EQ(record, changed) << "type " << type;
    }
}

// A fresh site serves every file a station fetches as it sets the site up, so a connect is not
// refused anything; its multi-transfer table reads as one relaying no camera.
TEST_F(SiteStoreTest, AFreshSiteServesTheFilesOfAConnect)
{
    Start();
    for (const char* name :
         {"qsinfo.qif", "CCSetup.dat", "MTcfg.dat", "CameraType.Dat", "LNKPST.ini"})
        EXPECT_EQ(Ask(SITE_CMD_FILE_GET, std::string(name) + '\0', "", nullptr), SITE_CMD_FILE_DATA)
            << name;
    std::string table;
    ASSERT_EQ(Ask(SITE_CMD_FILE_GET, std::string("MTcfg.dat") + '\0', "", &table),
              SITE_CMD_FILE_DATA);
    // This lies beside the data folder, so Load reads the bytes that came over the link and not
    // the simulator's own file.
    const std::string path = m_dir + "/MTcfg.dat";
    std::ofstream(path, std::ios::binary) << table;
    CMTConfig config;
    // Set to something other than 0 beforehand, so a Load that left the table as it was would fail
    // the loop below.
    config.GetConfig(5)->nSourceSite = 3;
    ASSERT_TRUE(config.Load(path));
    for (int camera = 0; camera < CMTConfig::MAX_CAMERAS; ++camera)
        EXPECT_EQ(config.GetConfig(camera)->nSourceSite, 0) << camera;
}

TEST_F(SiteStoreTest, SetupRequestsThatCannotBeServedAreRefused)
{
    Start({"--refuse-setup", "6"});
    // Exactly the size of a type 2 record; the next two requests send one byte less and one byte
    // more.
    const std::string hw(2804, '\1');
    EXPECT_EQ(Ask(SITE_CMD_SETUP_PUT, Int(2), hw.substr(1), nullptr), SITE_CMD_SETUP_PUT_FAILED);
    EXPECT_EQ(Ask(SITE_CMD_SETUP_PUT, Int(2), hw + "x", nullptr), SITE_CMD_SETUP_PUT_FAILED);
    // Type 3 is not among the types served, whatever the length of the record.
    EXPECT_EQ(Ask(SITE_CMD_SETUP_PUT, Int(3), hw, nullptr), SITE_CMD_SETUP_PUT_FAILED);
    // Type 6 is served by default, as the round-trip test shows; here the --refuse-setup option
    // turns it down.
    EXPECT_EQ(Ask(SITE_CMD_SETUP_PUT, Int(6), std::string(516, '\0'), nullptr),
              SITE_CMD_SETUP_PUT_FAILED);
    // A refused get is answered with the file failure command, not with the one for a refused put.
    // The last request has an empty part 2 and so names no type.
    EXPECT_EQ(Ask(SITE_CMD_SETUP_GET, "", Int(6), nullptr), SITE_CMD_FILE_FAILED);
    EXPECT_EQ(Ask(SITE_CMD_SETUP_GET, "", Int(99), nullptr), SITE_CMD_FILE_FAILED);
    EXPECT_EQ(Ask(SITE_CMD_SETUP_GET, "", "", nullptr), SITE_CMD_FILE_FAILED);
}

TEST_F(SiteStoreTest, FilesByNameUploadAndDownload)
{
    Start({"--refuse-file", "locked.dat"});
    CKeyValueText kv;
    kv.SetString("Version", "1");
    kv.SetString("FN", "notes.bin");
    std::string text;
    kv.Build(text);
    // The length is given because the content starts with a NUL, where a plain string constructor
    // would stop. It counts three control bytes, a space, six letters, a space and the last byte.
    const std::string content("\0\1\2 binary \xff", 12);
    EXPECT_EQ(Ask(SITE_CMD_FILE_PUT, text + '\0', content, nullptr), SITE_CMD_FILE_PUT_OK);
    std::string back;
    // Uploaded as notes.bin and fetched in capitals: the site matches names without regard to
    // case.
    EXPECT_EQ(Ask(SITE_CMD_FILE_GET, std::string("NOTES.BIN") + '\0', "", &back),
              SITE_CMD_FILE_DATA);
    EXPECT_EQ(back, content);
    // The same file asked for through the other get command comes back under a reply command of
    // its own.
    EXPECT_EQ(Ask(SITE_CMD_FILE_GET_2000, std::string("notes.bin") + '\0', "", &back),
              SITE_CMD_FILE_DATA_NO_CAPTURE);

    // The names with a path in them, the one that does not exist and the one refused by option get
    // the same answer.
    for (const char* name : {"../escape", "missing.dat", "locked.dat", "a/b"})
        EXPECT_EQ(Ask(SITE_CMD_FILE_GET, std::string(name) + '\0', "", nullptr),
                  SITE_CMD_FILE_FAILED)
            << name;
    // The data folder is one level below m_dir, so a name followed upwards would create
    // m_dir/escape, which is looked for below.
    kv.SetString("FN", "../escape");
    kv.Build(text);
    EXPECT_EQ(Ask(SITE_CMD_FILE_PUT, text + '\0', content, nullptr), SITE_CMD_FILE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/escape"));
    EXPECT_EQ(Ask(SITE_CMD_FILE_GET, "no NUL", "", nullptr), SITE_CMD_FILE_FAILED);
}

// An older site takes its camera setup as a file in the 16-camera form; the same data is then
// what the record request answers.
TEST_F(SiteStoreTest, FileAndRecordFormsShareTheData)
{
    Start();
    tagCAMRECSETUP16 rec16{};
    tagMDSETUP16 md16{};
    // One field is set in each otherwise zero structure: camera index 3 in the first, and in the
    // second index 15, the last that the 16-camera form has.
    rec16.nWidth[3] = 704;
    md16.bySensitivity[15] = 9;
    CKeyValueText kv;
    kv.SetString("Version", "1");
    kv.SetString("FN", "CameraSetup.ini");
    std::string text;
    kv.Build(text);
    // The file is the two structures one after the other, so this single upload supplies both
    // records asked for below.
    EXPECT_EQ(Ask(SITE_CMD_FILE_PUT_1000, text + '\0',
                  Bytes(&rec16, sizeof rec16) + Bytes(&md16, sizeof md16), nullptr),
              SITE_CMD_FILE_PUT_OK);
    std::string record;
    ASSERT_EQ(Ask(SITE_CMD_SETUP_GET, "", Int(ST_cfgCameraRecording), &record),
              SITE_CMD_SETUP_DATA);
    // The answer has the size of the record form, not of the 16-camera form that was uploaded, and
    // the camera keeps its index.
    ASSERT_EQ(record.size(), sizeof(tagCAMRECSETUP));
    EXPECT_EQ(reinterpret_cast<const tagCAMRECSETUP*>(record.data())->nWidth[3], 704);
    ASSERT_EQ(Ask(SITE_CMD_SETUP_GET, "", Int(ST_cfgMotionDetection), &record),
              SITE_CMD_SETUP_DATA);
    EXPECT_EQ(reinterpret_cast<const tagMDSETUPEX*>(record.data())->bySensitivity[15], 9);
}

TEST_F(SiteStoreTest, EventLogKeepsWrittenEntriesAndAnswersQueries)
{
    Start();
    tagSITELOG entry{};
    entry.nTime = 1767312000; // 2026-01-02 00:00 UTC
    strcpy(entry.szUser, "Level 1");
    strcpy(entry.szMessage, "Restart");
    EXPECT_EQ(Ask(SITE_CMD_LOG_WRITE, "", Bytes(&entry, sizeof entry), nullptr),
              SITE_CMD_LOG_WRITE_ACK);

    // first is the number of matching entries to skip and count the most to send back.
    auto query = [&](const char* text, int first, int count, std::string& reply)
    {
        tagLOGQUERY q{0, 268, first, count, {}};
        strcpy(q.szQuery, text);
        return Ask(SITE_CMD_LOG_QUERY, "", Bytes(&q, sizeof q), &reply);
    };
    // Both ends of the range count. The entry written above lies exactly on the upper one, and the
    // first entry of a new site, at midnight of January 1st, on the lower one.
    const char* all = "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '20260101000000') AND "
                      "(abdatetime <= '20260102000000')";
    std::string reply;
    ASSERT_EQ(query(all, 0, 100, reply), SITE_CMD_LOG_DATA);
    ASSERT_GE(reply.size(), sizeof(tagLOGREPLYHEADER));
    tagLOGREPLYHEADER header;
    memcpy(&header, reply.data(), sizeof header);
    // nTotal is the number of entries that match, and nCount the number this reply carries. They
    // agree here because the query starts at entry 0 and has room for 100.
    EXPECT_EQ(header.nTotal, 4) << "three entries of a new site and the one written";
    ASSERT_EQ(header.nCount, 4);
    ASSERT_EQ(reply.size(), sizeof header + 4 * sizeof(tagSITELOG));
    tagSITELOG last;
    // The entries follow the header without gaps, so the fourth begins three entries after it.
    memcpy(&last, reply.data() + sizeof header + 3 * sizeof last, sizeof last);
    EXPECT_STREQ(last.szMessage, "Restart");
    // Records are numbered from 0, so the fourth is number 3.
    EXPECT_EQ(last.nRecord, 3);

    ASSERT_EQ(query(all, 3, 100, reply), SITE_CMD_LOG_DATA);
    memcpy(&header, reply.data(), sizeof header);
    // Skipping three of the four matches leaves one.
    EXPECT_EQ(header.nCount, 1);
    // A query the site does not take is answered as a normal reply without entries, not with a
    // failure command.
    ASSERT_EQ(query("DROP TABLE x", 0, 100, reply), SITE_CMD_LOG_DATA);
    memcpy(&header, reply.data(), sizeof header);
    EXPECT_EQ(header.nCount, 0);
}

TEST_F(SiteStoreTest, ClockIsSetAndReadBack)
{
    Start();
    // The third field is the day of the week, so this reads 17 May 2031, 08:30.
    SYSTEMTIME st{2031, 5, 0, 17, 8, 30, 0, 0};
    EXPECT_EQ(Ask(SITE_CMD_CLOCK_SET, "", Bytes(&st, sizeof st), nullptr), SITE_CMD_CLOCK_SET_OK);
    std::string reply;
    ASSERT_EQ(Ask(SITE_CMD_CLOCK_GET, "", "", &reply), SITE_CMD_CLOCK_DATA);
    ASSERT_EQ(reply.size(), sizeof st);
    SYSTEMTIME now;
    memcpy(&now, reply.data(), sizeof now);
    // The clock runs on after it is set, so the comparison stops at the hour; set to half past, it
    // has thirty minutes before that would change.
    EXPECT_EQ(now.wYear, 2031);
    EXPECT_EQ(now.wMonth, 5);
    EXPECT_EQ(now.wDay, 17);
    EXPECT_EQ(now.wHour, 8);
    // February 30th has no place in the calendar, so the site must refuse it.
    SYSTEMTIME bad{2031, 2, 0, 30, 8, 30, 0, 0};
    EXPECT_EQ(Ask(SITE_CMD_CLOCK_SET, "", Bytes(&bad, sizeof bad), nullptr),
              SITE_CMD_CLOCK_SET_FAILED);
    EXPECT_NE(CommandLog().find("793 clock=2031-05-17 08:30:00"), std::string::npos);
}

TEST_F(SiteStoreTest, ControlCommandsReachTheCommandLog)
{
    Start();
    // For commands that are sent without waiting for an answer; Ask would wait for a packet here.
    auto sendOnly = [&](int command, const std::string& part2)
    {
        tagPACKET_HEADER h{command, 0, int(part2.size())};
        std::string packet = Bytes(&h, sizeof h) + part2;
        ASSERT_EQ(send(m_client.fd, packet.data(), packet.size(), MSG_NOSIGNAL),
                  ssize_t(packet.size()));
    };
    // Value, camera and command, then a 0, each 16 bits wide: 30, 2 and 3 come back in the first
    // line of the log.
    const uint16_t ptz[4] = {30, 2, 3, 0};
    sendOnly(SITE_CMD_PTZ, Bytes(ptz, 8));
    sendOnly(SITE_CMD_PTZ_PANEL_OPEN, Int(5));
    // Five bytes where the command takes eight. The site logs the wrong length and keeps the link,
    // which the requests below go on using.
    sendOnly(SITE_CMD_PTZ, "short");
    std::string mask;
    const int32_t relay[2] = {1, 3};
    ASSERT_EQ(Ask(SITE_CMD_RELAY_SET, "", Bytes(relay, 8), &mask), SITE_CMD_RELAY_STATUS_2);
    // State 1 for relay 3 sets bit 2, which is 4: relays count from 1 and the bits of the mask
    // from 0.
    EXPECT_EQ(mask, Int(4));
    std::string aux;
    ASSERT_EQ(Ask(SITE_CMD_PTZ_AUX_QUERY, "", Int(7), &aux), SITE_CMD_PTZ_AUX_STATUS);
    // The answer repeats the camera number, then gives eight characters.
    EXPECT_EQ(aux, Int(7) + "10000001");
    // The lines stand in the order sent over the one link. Ending with two requests that are
    // answered gives the test something to wait for before it reads the log.
    EXPECT_EQ(CommandLog(), "600 value=30 camera=2 command=3\n850 camera=5\n600 bad-length=5\n"
                            "606 state=1 relay=3\n604 camera=7\n");
}

TEST_F(SiteStoreTest, RecordingsAnswerMonthAndDaySummary)
{
    Start({"--cameras", "4"});
    // 20423 is the number of days since 1970-01-01; DAY_OF_1970 moves it to the day count the
    // station uses.
    const LONG day = CQTime::DAY_OF_1970 + 20423; // 2025-12-01
    std::string reply;
    ASSERT_EQ(Ask(SITE_CMD_INDEX_313, "", Int(day) + Int(0) + Int(0), &reply), SITE_CMD_INDEX_314);
    // Bit 0 is the first of the month, so bits 0 to 6 are the recorded days 1 to 7.
    EXPECT_EQ(reply, Int(0x7F));
    ASSERT_EQ(Ask(SITE_CMD_SMART_SEARCH, "", Int(day) + Int(0), &reply),
              SITE_CMD_SMART_SEARCH_REPLY);
    // 1500 rows of 64 four-byte numbers, one row a minute; the 1440 minutes of a day fit with rows
    // to spare.
    ASSERT_EQ(reply.size(), 384000u);
    auto at = [&](int minute, int i)
    {
        int32_t v;
        memcpy(&v, reply.data() + (minute * 64 + i) * 4, 4);
        return v;
    };
    // The column is the camera, counted from 0, and 32 more gives its frame count. At 10:00
    // (minute 600) camera 0 has a continuous recording, 1, with 60 frames, one a second. Minute
    // 634 is the last of camera 3's continuous five, and minute 723 its motion minute, 2. -1 means
    // nothing recorded.
    EXPECT_EQ(at(599, 0), -1);
    EXPECT_EQ(at(600, 0), 1);
    EXPECT_EQ(at(600, 32), 60);
    EXPECT_EQ(at(634, 3), 1);
    EXPECT_EQ(at(723, 3), 2);
    EXPECT_EQ(at(600, 4), -1) << "a site of four cameras";
    ASSERT_EQ(Ask(SITE_CMD_SMART_SEARCH, "", Int(day + 10) + Int(0), &reply),
              SITE_CMD_SMART_SEARCH_REPLY);
    EXPECT_EQ(at(600, 0), -1) << "the 11th holds no recordings";
}

// A day of four cameras, 2025-12-01: box 10:00-11:00 holds the continuous recordings of cameras
// 1 to 4 (300 frames each, one a second, in time order), box 12:00-13:00 their motion minutes
// (30 frames each); box 11:00-12:00 does not exist.
TEST_F(SiteStoreTest, BoxesOfAnHourAnswerHeaderIndexBlocksAndFrames)
{
    Start({"--cameras", "4"});
    const LONG day = CQTime::DAY_OF_1970 + 20423;
    // A box holds one hour, and its number is the day times 24 plus the hour.
    const DWORD box10 = DWORD(day) * 24 + 10, box12 = DWORD(day) * 24 + 12;
    std::string reply;
    const struct
    {
        DWORD box;
        DWORD frames, firstCSecOfCamera1;
    } headers[] = {{box10, 1200, 610 * 6000}, {box12, 120, 721 * 6000}};
    for (const auto& h : headers)
    {
        ASSERT_EQ(Ask(SITE_CMD_INDEX_305, "", Int(int32_t(h.box)), &reply), SITE_CMD_INDEX_306);
        ASSERT_EQ(reply.size(), sizeof(tagBOX_FILE_INDEXHDR2));
        tagBOX_FILE_INDEXHDR2 header;
        memcpy(&header, reply.data(), sizeof header);
        EXPECT_EQ(header.dwMagic, QBOXHDR2_MAGIC);
        EXPECT_EQ(header.dwBoxID, h.box);
        EXPECT_EQ(header.dwFrameCount, h.frames);
        EXPECT_EQ(header.dwCameraMask, 0xFu);
        EXPECT_EQ(QFrameIdCSec(header.aCameraFirst[1]), h.firstCSecOfCamera1);
    }
    EXPECT_EQ(Ask(SITE_CMD_INDEX_305, "", Int(int32_t(box10 + 1)), nullptr), SITE_CMD_INDEX_ABORT);

    // Index blocks of 1024 entries by number: block 1 holds positions 1024..1199, camera 4's
    // seconds 124 to 299; the entries, of 60 bytes, carry no picture.
    ASSERT_EQ(Ask(SITE_CMD_INDEX_309, "", Int(int32_t(box10)) + Int(1) + Int(1024), &reply),
              SITE_CMD_INDEX_310);
    // A four-byte count comes first, then the entries.
    ASSERT_EQ(reply.size(), 4u + 176u * 60u);
    std::vector<CSIBoxIndex> entries(176);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].FromWire(reinterpret_cast<const BYTE*>(reply.data()) + 4 + 60 * i);
    EXPECT_EQ(entries[0].dwBoxPos, 1024u);
    EXPECT_EQ(entries[0].GetCamera(), 3u);
    // Each camera has 300 frames, so position 1024 is 3 * 300 + 124: camera 3, second 124 after
    // its start at minute 630, which is 10:32:04.
    EXPECT_EQ(QFrameIdCSec(entries[0].id), (630u * 60 + 124) * 100);
    EXPECT_EQ(entries[0].dwPicture, 0u);
    EXPECT_EQ(entries[175].dwBoxPos, 1199u);
    ASSERT_EQ(Ask(SITE_CMD_INDEX_309, "", Int(int32_t(box10)) + Int(0) + Int(2048), &reply),
              SITE_CMD_INDEX_310);
    EXPECT_EQ(reply.substr(0, 4), Int(1024)) << "never more than one block";
    // Block 2 would begin at position 2048, past the end of the box.
    EXPECT_EQ(Ask(SITE_CMD_INDEX_309, "", Int(int32_t(box10)) + Int(2) + Int(8), nullptr),
              SITE_CMD_INDEX_ABORT);

    // Frame 301 (camera 2, second 1) and, with selector 1, the key frame it depends on.
    CQFrame2 frame;
    // The last number is the selector: 0 gives the frame at the position itself, 1 the key frame
    // it needs for decoding.
    ASSERT_EQ(Ask(SITE_CMD_INDEX_307, "", Int(int32_t(box10)) + Int(301) + Int(0), &reply),
              SITE_CMD_INDEX_308);
    ASSERT_TRUE(frame.Create(reinterpret_cast<BYTE*>(reply.data()), DWORD(reply.size()), 1));
    EXPECT_EQ(frame.GetIndex()->dwBoxPos, 301u);
    EXPECT_FALSE(frame.GetIndex()->IsKeyFrame());
    EXPECT_NE(frame.GetIndex()->dwPicture, 0u);
    // Copied out now, because the next request overwrites the reply this frame was made from.
    const tagBOX_FRAMEID2 keyId = frame.GetIndex()->keyId;
    ASSERT_EQ(Ask(SITE_CMD_INDEX_307, "", Int(int32_t(box10)) + Int(301) + Int(1), &reply),
              SITE_CMD_INDEX_308);
    CQFrame2 key;
    ASSERT_TRUE(key.Create(reinterpret_cast<BYTE*>(reply.data()), DWORD(reply.size()), 1));
    // Position 300 is the first frame of the second camera, whose frames run from 300 to 599.
    EXPECT_EQ(key.GetIndex()->dwBoxPos, 300u);
    EXPECT_TRUE(key.GetIndex()->IsKeyFrame());
    EXPECT_EQ(memcmp(&key.GetIndex()->id, &keyId, sizeof keyId), 0);
    EXPECT_EQ(key.GetIndex()->GetCodec(), QCODEC_H264);
    // The positions of this box end at 1199.
    EXPECT_EQ(Ask(SITE_CMD_INDEX_307, "", Int(int32_t(box10)) + Int(1200) + Int(0), nullptr),
              SITE_CMD_INDEX_ABORT);
}

// Frame by time: the direction, the box, the index-block number and the box's item count, across
// boxes, days and months (the site records on days 1 to 7).
TEST_F(SiteStoreTest, FrameByTimeLooksInTheAskedDirection)
{
    Start({"--cameras", "4"});
    const LONG day = CQTime::DAY_OF_1970 + 20423; // 2025-12-01
    // The first five values are the request and the day it should find; the rest describe the
    // frame found and its box. In the first case 10:05:00 is just past camera 0's last frame, so
    // looking forward finds camera 1's start at 10:10. In the fifth, camera 3's second 130 is
    // position 900 + 130 = 1030, which falls in block 1.
    const struct
    {
        LONG day;
        int minute, second, forward;
        LONG foundDay;
        DWORD foundCSec, camera;
        int hour, block, items;
    } cases[] = {
        {day, 605, 0, 1, day, 610 * 6000, 1, 10, 0, 1200},                // the next camera's start
        {day, 609, 0, 0, day, (604 * 60 + 59) * 100, 0, 10, 0, 1200},     // the last of camera 1
        {day, 635, 0, 1, day, 720 * 6000, 0, 12, 0, 120},                 // the motion box
        {day, 723, 3, 1, day, (723 * 60 + 4) * 100, 3, 12, 0, 120},       // a motion frame
        {day, 632, 10, 1, day, (632 * 60 + 10) * 100, 3, 10, 1, 1200},    // in the second block
        {day + 6, 780, 0, 1, day + 31, 600 * 6000, 0, 10, 0, 1200},       // the next month's first
        {day, 500, 0, 0, day - 24, (723 * 60 + 58) * 100, 3, 12, 0, 120}, // November 7th's last
    };
    for (const auto& c : cases)
    {
        std::string reply;
        // Times of day are in centiseconds since midnight: 10:05:00 is 605 * 60 * 100 = 3630000.
        const int32_t csec = (c.minute * 60 + c.second) * 100;
        ASSERT_EQ(
            Ask(SITE_CMD_INDEX_311, "", Int(c.day) + Int(csec) + Int(c.forward) + Int(0), &reply),
            SITE_CMD_INDEX_312)
            << c.minute;
        // Five four-byte numbers (day, time, box, block and item count), then the id of the frame.
        ASSERT_EQ(reply.size(), 20 + sizeof(tagBOX_FRAMEID2));
        EXPECT_EQ(reply.substr(0, 8), Int(c.foundDay) + Int(int32_t(c.foundCSec))) << c.minute;
        EXPECT_EQ(reply.substr(8, 12),
                  Int(int32_t(c.foundDay * 24 + c.hour)) + Int(c.block) + Int(c.items))
            << c.minute;
        tagBOX_FRAMEID2 id;
        memcpy(&id, reply.data() + 20, sizeof id);
        EXPECT_EQ(QFrameIdCamera(id), c.camera) << c.minute;
    }
    // A day has 24 * 3600 * 100 = 8640000 centiseconds, so the last valid time is 8639999.
    EXPECT_EQ(Ask(SITE_CMD_INDEX_311, "", Int(day) + Int(8640000) + Int(1) + Int(0), nullptr),
              SITE_CMD_INDEX_ABORT)
        << "a centisecond past the day";
}

// Today's last box is still being written: each header read shows more of it, up to the whole,
// and frame by time and index blocks see no more than the last header showed.
TEST_F(SiteStoreTest, TodaysLastBoxGrowsBetweenHeaderReads)
{
    Start({"--cameras", "4"});
    // The site's clock at 2026-01-10 11:00, a day the site would not record but for being today.
    SYSTEMTIME st{2026, 1, 0, 10, 11, 0, 0, 0};
    ASSERT_EQ(Ask(SITE_CMD_CLOCK_SET, "", Bytes(&st, sizeof st), nullptr), SITE_CMD_CLOCK_SET_OK);
    // 40 days after the December 1st of the other tests.
    const LONG today = CQTime::DAY_OF_1970 + 20463;
    const int32_t box12 = today * 24 + 12;
    std::string reply;
    ASSERT_EQ(Ask(SITE_CMD_INDEX_305, "", Int(today * 24 + 10), &reply), SITE_CMD_INDEX_306);
    tagBOX_FILE_INDEXHDR2 header;
    memcpy(&header, reply.data(), sizeof header);
    EXPECT_EQ(header.dwFrameCount, 1200u) << "an earlier box of today is whole";

    std::vector<DWORD> counts;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(Ask(SITE_CMD_INDEX_305, "", Int(box12), &reply), SITE_CMD_INDEX_306);
        memcpy(&header, reply.data(), sizeof header);
        counts.push_back(header.dwFrameCount);
        ASSERT_EQ(
            Ask(SITE_CMD_INDEX_311, "", Int(today) + Int(723 * 6000) + Int(0) + Int(0), &reply),
            SITE_CMD_INDEX_312);
        // After a header that showed 60 frames the count is 90; after 90 and after 120 it is 120,
        // the whole box.
        EXPECT_EQ(reply.substr(16, 4), Int(std::min(120, int(counts.back()) + 30)))
            << "frame by time counts what the next header will show";
    }
    // Each header read adds 30 frames until the box is whole. The requests by time in between do
    // not make it grow, or these steps would be larger.
    EXPECT_EQ(counts, (std::vector<DWORD>{60, 90, 120, 120}));
    // Position 119 is the last of the 120, and can be had now that a header has shown the whole
    // box.
    EXPECT_EQ(Ask(SITE_CMD_INDEX_307, "", Int(box12) + Int(119) + Int(0), nullptr),
              SITE_CMD_INDEX_308);

    DWORD mask = 0;
    ASSERT_EQ(Ask(SITE_CMD_INDEX_313, "", Int(today) + Int(0) + Int(0), &reply),
              SITE_CMD_INDEX_314);
    memcpy(&mask, reply.data(), 4);
    // Bit 9 is the 10th, since bit 0 is the 1st.
    EXPECT_EQ(mask, 0x7Fu | 1u << 9) << "days 1 to 7 and today, the 10th";
}

// Each reply comes no sooner than the latency asked for.
TEST_F(SiteStoreTest, LatencyDelaysEveryReply)
{
    Start({"--cameras", "4", "--latency", "150"});
    // Taken after Start, so launching and connecting do not count. There is no upper bound, as a
    // loaded machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        Ask(SITE_CMD_INDEX_313, "", Int(CQTime::DAY_OF_1970 + 20423) + Int(0) + Int(0), nullptr),
        SITE_CMD_INDEX_314);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

// The latency is a round trip counted from each request's arrival: a request sent while the
// reply to an earlier one is on its way is answered a latency after it was sent, not two.
TEST_F(SiteStoreTest, LatencyCountsFromEachRequestsArrival)
{
    // Must be the same number as the --latency argument below.
    constexpr auto kLatency = std::chrono::milliseconds(400);
    Start({"--cameras", "4", "--latency", "400"});
    tagSITELOG entry{};
    entry.nTime = 1767312000;
    const int32_t type = ST_cfgLogOption;
    const auto start = std::chrono::steady_clock::now();
    // Both requests go out before a reply is read. Ask would not do here, as it waits for one
    // reply before the next request can be sent.
    m_client.Send(SITE_CMD_LOG_WRITE, "", Bytes(&entry, sizeof entry));
    m_client.Send(SITE_CMD_SETUP_GET, "", Bytes(&type, sizeof type));
    tagPACKET_HEADER h{};
    std::string body;
    ASSERT_TRUE(m_client.ReadPacket(h, body));
    EXPECT_EQ(h.nCommand, SITE_CMD_LOG_WRITE_ACK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLatency);
    ASSERT_TRUE(m_client.ReadPacket(h, body));
    EXPECT_EQ(h.nCommand, SITE_CMD_SETUP_DATA);
    // Both replies are due about 400 ms after the start. Delays added one after the other would
    // bring the second no sooner than 800 ms, which is the limit, so a slow machine has nearly 400
    // ms to spare.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * kLatency)
        << "the second reply waited for the first and then a whole latency more";
}

TEST_F(SiteStoreTest, OlderSitesAnswerInTheOlderForms)
{
    Start({"--version", "4.025", "--cameras", "4"});
    const LONG day = CQTime::DAY_OF_1970 + 20423;
    // The older forms give times as seconds since 1970, without a separate day number.
    const DWORD midnight = 20423u * 86400;
    std::string reply;
    const int32_t box10 = day * 24 + 10;
    ASSERT_EQ(Ask(SITE_CMD_INDEX_305, "", Int(box10), &reply), SITE_CMD_INDEX_306);
    ASSERT_EQ(reply.size(), sizeof(tagBOX_FILE_INDEXHDR));
    tagBOX_FILE_INDEXHDR header;
    memcpy(&header, reply.data(), sizeof header);
    // 600 minutes after midnight is 10:00, the start of the first recording.
    EXPECT_EQ(header.dwStartTime, midnight + 600 * 60);

    ASSERT_EQ(Ask(SITE_CMD_INDEX_309, "", Int(box10) + Int(0) + Int(2), &reply),
              SITE_CMD_INDEX_310);
    // The layout is a count and then the entries, as in the newer form, but here the entries are
    // tagBOX_INDEX.
    ASSERT_EQ(reply.size(), 4 + 2 * sizeof(tagBOX_INDEX));
    ASSERT_EQ(Ask(SITE_CMD_INDEX_307, "", Int(box10) + Int(1) + Int(0), &reply),
              SITE_CMD_INDEX_308);
    CQFrame old;
    ASSERT_TRUE(old.SetBuffer(reinterpret_cast<BYTE*>(reply.data()), DWORD(reply.size()), 1));
    // Position 1 is the first camera's second frame, one second after 10:00.
    EXPECT_EQ(old.GetIndex()->id.dwTime, midnight + 600 * 60 + 1);

    // One time in seconds takes the place of the day and the centiseconds, so this request has
    // three numbers instead of four.
    ASSERT_EQ(Ask(SITE_CMD_INDEX_311, "", Int(midnight + 610 * 60) + Int(1) + Int(0), &reply),
              SITE_CMD_INDEX_312);
    // Four numbers come before the id here, where the newer form has five.
    ASSERT_EQ(reply.size(), 16 + sizeof(tagBOX_FRAMEID));
    tagBOX_FRAMEID id;
    memcpy(&id, reply.data() + 16, sizeof id);
    // Camera 1 starts exactly at the time asked for, 10:10, so a forward search includes a frame
    // at that very second.
    EXPECT_EQ(id.dwTime, midnight + 610 * 60);
    EXPECT_EQ(id.byCamera, 1);
}
