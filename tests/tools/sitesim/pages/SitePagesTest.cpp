// What the simulator serves the remote setup pages, read and written through the station's own
// session calls: the capability block its options describe, the page files (by version where
// the site keeps another form), seeded and uploaded files, refusals, the setup records and the
// current picture of a camera of its own size and codec.
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include "protocol/SiteCapability.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SiteFileTransfer.h"
#include "setup/ScheduleFiles.h"
#include "setup/SetupManager.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<BYTE>;

template <class T> Bytes BytesOf(const T& value)
{
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    return Bytes(p, p + sizeof value);
}

Bytes Pattern(size_t size, int seed)
{
    Bytes v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = BYTE(i * 13 + seed * 5 + 3);
    return v;
}

class SitePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir / "station" / "remote");
        setenv("NORVALE_HOME", (m_dir / "station").c_str(), 1);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir / "station"); // the session's working folder
        // A request that goes wrong waits 6 s instead of 30; a loaded machine still answers.
        SetProtocolTimeoutScale(0.2);
    }
    void TearDown() override
    {
        m_session.reset();
        SetProtocolTimeoutScale(1.0);
        fs::current_path(m_oldCwd);
    }

    // Starts a simulator of a fresh data folder and a logged-in session on it.
    void Open(std::vector<std::string> args = {})
    {
        m_session.reset();
        m_sim.Kill(SIGTERM);
        fs::remove_all(m_dir / "data");
        args.insert(args.end(), {"--data", (m_dir / "data").string(), "--cameras", "4"});
        ASSERT_TRUE(m_sim.Start(args));
        m_session = LogInToSimSite(m_sim);
        ASSERT_NE(m_session, nullptr);
    }

    fs::path SiteFile(const char* name) const { return m_dir / "data" / name; }
    fs::path LocalFile(const char* name) const
    {
        return m_dir / "station" / "remote" / "100-000" / name;
    }
    // Downloads a file in the ordinary size class; its bytes as the station stored them.
    Bytes Download(const char* name, int sizeClass = FILE_CLASS_4096)
    {
        fs::remove(LocalFile(name));
        if (!m_session->DownloadFile(name, sizeClass))
            return {};
        return ReadAll<Bytes>(LocalFile(name));
    }
    Bytes Capability()
    {
        Bytes block(sizeof(tagSITECAPABILITY), 0xEE);
        if (!m_session->RequestSiteCapabilities())
            return {};
        m_session->GetCapability(block.data());
        return block;
    }

    TempFolder m_tmp{"norvale-sitepages"};
    const fs::path m_dir = m_tmp.Path();
    fs::path m_oldCwd;
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
};
} // namespace

TEST_F(SitePagesTest, TheCapabilityBlockIsWhatTheOptionsSay)
{
    tagSITECAPABILITY two{};
    two.nBoardCount = 2;
    two.nDecoderCount = 8;
    two.dwBoardType[0] = SITE_BOARD_QVC3300;
    two.dwBoardType[1] = SITE_BOARD_QVC6612A;
    two.dwVideoOut = SITE_VIDEO_OUT_VOUT2;
    tagSITECAPABILITY ten{};
    ten.nBoardCount = SITE_CAPABILITY_MAX_BOARDS;
    for (uint32_t& type : ten.dwBoardType)
        type = 1;
    tagSITECAPABILITY decodersOnly{};
    decodersOnly.nDecoderCount = 16;
    const struct
    {
        std::vector<std::string> args;
        tagSITECAPABILITY expected;
    } cases[] = {
        {{}, {}},
        {{"--capability-boards", "0x2002,0x2003", "--capability-decoders", "8",
          "--capability-video-out", "0x1003"},
         two},
        {{"--capability-boards", "1,1,1,1,1,1,1,1,1,1"}, ten},
        {{"--capability-decoders", "16"}, decodersOnly},
    };
    for (const auto& c : cases)
    {
        Open(c.args);
        EXPECT_EQ(Capability(), BytesOf(c.expected)) << ::testing::PrintToString(c.args);
    }
    // Without options the data folder's block is served; an option replaces it.
    const Bytes own = Pattern(sizeof(tagSITECAPABILITY), 1);
    WriteAll(m_dir / "own.dat", own);
    Open({"--seed-file", "Capability.dat=" + (m_dir / "own.dat").string()});
    EXPECT_EQ(Capability(), own);
    m_session.reset();
    m_sim.Kill(SIGTERM);
    ASSERT_TRUE(m_sim.Start({"--data", (m_dir / "data").string(), "--capability-decoders", "16"}));
    m_session = LogInToSimSite(m_sim);
    ASSERT_NE(m_session, nullptr);
    EXPECT_EQ(Capability(), BytesOf(decodersOnly));

    for (const char* bad : {"0x2002,,1", "-1", "1,2,3,4,5,6,7,8,9,10,11", "0x1000000000"})
        EXPECT_FALSE(SiteSimProcess().Start({"--capability-boards", bad})) << bad;
}

TEST_F(SitePagesTest, ThePageFilesDownloadAsTheSiteHoldsThem)
{
    Open();
    const struct
    {
        const char* name;
        size_t size;
    } files[] = {
        {"CBackTel.Dat", sizeof(tagBACKTEL)},
        {"MDSetup.dat", sizeof(tagMDSETUP16)},
        {"PSUser1.Dat", 14},
        {"PSUser2.Dat", 14},
        {"schedule.dat", sizeof(tagSCHEDULE_FILEHEADER) + 32 * sizeof(tagCAMERA_SCHEDULE)},
        {"holiday.dat", sizeof(tagHOLIDAY_FILEHEADER) + 2 * sizeof(tagHOLIDAY)},
        {"Capture.dat", 272},
        {"VLossSetup.Dat", sizeof(tagVLOSSSETUP)},
        {"sVideoFormat.Dat", 1},
    };
    for (const auto& f : files)
    {
        const Bytes local = Download(f.name);
        EXPECT_EQ(local.size(), f.size) << f.name;
        EXPECT_EQ(local, ReadAll<Bytes>(SiteFile(f.name))) << f.name;
    }

    tagBACKTEL backTel{};
    const Bytes emergency = Download("CBackTel.Dat");
    ASSERT_EQ(emergency.size(), sizeof backTel);
    std::memcpy(&backTel, emergency.data(), sizeof backTel);
    EXPECT_STREQ(backTel.szPhone1, "0212345678");
    EXPECT_STREQ(backTel.szAddress1, "192.168.0.10");
    EXPECT_STREQ(backTel.szAddress2, "192.168.0.11");
    EXPECT_EQ(backTel.nByPhone, 0);

    const Bytes holidays = Download("holiday.dat");
    tagHOLIDAY_FILEHEADER header{};
    std::memcpy(&header, holidays.data(), sizeof header);
    EXPECT_EQ(std::string(header.szMagic, 4), "QHOL");
    EXPECT_EQ(header.nCount[1], 2) << "two holidays every year";
    tagHOLIDAY newYear{};
    std::memcpy(&newYear, holidays.data() + sizeof header, sizeof newYear);
    EXPECT_EQ(newYear.byMonth, 1);
    EXPECT_EQ(newYear.byDay, 1);
}

// The site keeps each file in the form of its version, told by the version order: "4.120
// Alpha12" is newer than "4.120 Alpha4", though it sorts before it as plain text.
TEST_F(SitePagesTest, SystemAndScheduleFilesFollowTheVersion)
{
    const struct
    {
        const char* version;
        size_t systemBytes;
        int scheduleCameras;
    } cases[] = {
        {"4.110 Patch9", 32, 16},   {"4.120 Alpha3", 32, 16},         {"4.120 Alpha4", 464, 16},
        {"4.120 Alpha12", 464, 16}, {"4.120 Patch1 Alpha3", 464, 16}, {"4.130 Alpha12", 464, 16},
        {"4.130 Alpha13", 464, 32}, {"4.130 Patch5 Alpha1", 464, 32},
    };
    for (const auto& c : cases)
    {
        Open({"--version", c.version});
        ASSERT_EQ(ReadAll<Bytes>(SiteFile("sSystem.dat")).size(), c.systemBytes) << c.version;
        // An older site's 32 bytes reach the station in its whole form, behind its header.
        const bool older = c.systemBytes == 32;
        const Bytes system = Download("sSystem.dat", older ? FILE_CLASS_4096 : FILE_CLASS_8192);
        ASSERT_EQ(system.size(), sizeof(tagSYSFILEHEADER) + sizeof(tagSYSTEMSETUP)) << c.version;
        EXPECT_EQ(std::memcmp(system.data(), kSystemSetupHeaderText, 32), 0) << c.version;
        tagSYSTEMSETUP body{};
        std::memcpy(&body, system.data() + sizeof(tagSYSFILEHEADER), sizeof body);
        EXPECT_EQ(body.nChangeDiskValue, 10) << c.version;

        const Bytes schedule = Download("schedule.dat");
        tagSCHEDULE_FILEHEADER header{};
        ASSERT_GE(schedule.size(), sizeof header) << c.version;
        std::memcpy(&header, schedule.data(), sizeof header);
        EXPECT_EQ(header.nCameras, c.scheduleCameras) << c.version;
        EXPECT_EQ(schedule.size(),
                  sizeof header + size_t(c.scheduleCameras) * sizeof(tagCAMERA_SCHEDULE))
            << c.version;
    }
}

// What the station uploads is what the site holds and gives back, byte for byte; an upload
// under another case of the name replaces the site's file, as on the site's own disk.
TEST_F(SitePagesTest, UploadedFilesReadBackByteForByte)
{
    Open();
    const char* names[] = {"schedule.dat", "holiday.dat", "CBackTel.Dat", "MDSetup.dat",
                           "PSUser1.Dat",  "PSUser2.Dat", "Capture.dat",  "notes.bin"};
    int seed = 0;
    for (const char* name : names)
    {
        ++seed;
        const Bytes sent = Pattern(name[0] == 'P' ? 14 : 300 + seed, seed);
        ASSERT_TRUE(m_session->UploadBuffer(sent.data(), int(sent.size()), name, FILE_CLASS_4096))
            << name;
        EXPECT_EQ(ReadAll<Bytes>(SiteFile(name)), sent) << name;
        EXPECT_EQ(Download(name), sent) << name;
    }
    const Bytes emergency = Pattern(sizeof(tagBACKTEL), 99);
    ASSERT_TRUE(m_session->UploadBuffer(emergency.data(), int(emergency.size()), "CBACKTEL.DAT",
                                        FILE_CLASS_4096));
    EXPECT_EQ(ReadAll<Bytes>(SiteFile("CBackTel.Dat")), emergency);
    EXPECT_FALSE(fs::exists(SiteFile("CBACKTEL.DAT")));
    EXPECT_EQ(Download("CBackTel.Dat"), emergency);
}

TEST_F(SitePagesTest, SeededFilesAreServedOverTheDefaults)
{
    const Bytes own = Pattern(sizeof(tagBACKTEL), 7);
    const Bytes extra = Pattern(1000, 8);
    WriteAll(m_dir / "own.dat", own);
    WriteAll(m_dir / "extra.bin", extra);
    Open({"--seed-file", "CBackTel.Dat=" + (m_dir / "own.dat").string(), "--seed-file",
          "extra.bin=" + (m_dir / "extra.bin").string()});
    EXPECT_EQ(Download("CBackTel.Dat"), own);
    EXPECT_EQ(Download("extra.bin"), extra);
    // A seed the site cannot take stops its start with a message.
    for (const std::string& bad : std::vector<std::string>{
             "CBackTel.Dat", "../x=" + (m_dir / "own.dat").string(), "x.dat=/nonexistent/file"})
        EXPECT_FALSE(SiteSimProcess().Start({"--seed-file", bad})) << bad;
}

TEST_F(SitePagesTest, RefusedFilesAreRefusedInAnyCase)
{
    Open({"--refuse-file", "cbacktel.DAT"});
    const Bytes sent = Pattern(sizeof(tagBACKTEL), 3);
    for (const char* name : {"CBackTel.Dat", "CBACKTEL.DAT", "cbacktel.dat"})
    {
        EXPECT_FALSE(m_session->DownloadFile(name, FILE_CLASS_4096)) << name;
        EXPECT_FALSE(m_session->UploadBuffer(sent.data(), int(sent.size()), name, FILE_CLASS_4096))
            << name;
    }
    EXPECT_NE(ReadAll<Bytes>(SiteFile("CBackTel.Dat")), sent);
    EXPECT_FALSE(Download("MDSetup.dat").empty()) << "other files are served";
}

// A refused store leaves the record as it was, and the load still works.
TEST_F(SitePagesTest, ARefusedStoreKeepsTheRecordThatStillLoads)
{
    Open({"--refuse-store", "17", "--refuse-store", "31"});
    for (int type : {ST_cfgCameraRecording, ST_cfgAudio})
    {
        Bytes before(SetupManager::GetTypeSize(type));
        ASSERT_TRUE(m_session->LoadSetupFromSite(before.data(), type)) << type;
        const Bytes changed = Pattern(before.size(), type);
        EXPECT_FALSE(m_session->SaveSetupToSite(changed.data(), type)) << type;
        Bytes after(before.size());
        ASSERT_TRUE(m_session->LoadSetupFromSite(after.data(), type)) << type;
        EXPECT_EQ(after, before) << type;
    }
    Bytes speed(1, 9);
    EXPECT_TRUE(m_session->SaveSetupToSite(speed.data(), ST_cfgRecordingSpeed)) << "others store";
}

// Every setup type the pages use loads with its size, on sites that take records in memory and
// on older ones that exchange the setup files, filled as an installer leaves a site.
TEST_F(SitePagesTest, EveryPageRecordLoadsFilledAsInstalled)
{
    const int types[] = {2,  4,  6,  8,  9,  11, 13, 15, 17, 19, 20,
                         23, 24, 25, 31, 33, 35, 41, 43, 44, 45, 47};
    for (const char* version : {"4.130 Patch5 Alpha1", "4.120 Patch3 Alpha4"})
    {
        Open({"--version", version});
        for (int type : types)
        {
            Bytes record(SetupManager::GetTypeSize(type), 0xEE);
            ASSERT_TRUE(m_session->LoadSetupFromSite(record.data(), type)) << type << version;
            EXPECT_EQ(record.size(), size_t(SetupManager::GetTypeSize(type)));
        }
        tagCAMRECSETUP cameras{};
        ASSERT_TRUE(m_session->LoadSetupFromSite(&cameras, ST_cfgCameraRecording));
        EXPECT_EQ(cameras.nWidth[0], 320) << version;
        EXPECT_EQ(cameras.nHeight[3], 240) << version;
        tagMOTIONCTRL control{};
        ASSERT_TRUE(m_session->LoadSetupFromSite(&control, ST_cfgMotionControl));
        EXPECT_EQ(control.nOutput[0], 1) << version;
        BYTE alarm[32] = {}, preAlarm[32] = {}, speed = 0;
        ASSERT_TRUE(m_session->LoadSetupFromSite(alarm, ST_cfgAlarmRecording));
        ASSERT_TRUE(m_session->LoadSetupFromSite(preAlarm, ST_cfgPreAlarm));
        ASSERT_TRUE(m_session->LoadSetupFromSite(&speed, ST_cfgRecordingSpeed));
        EXPECT_EQ(Bytes(alarm, alarm + 5), (Bytes{1, 1, 1, 1, 0})) << "the site's four cameras";
        EXPECT_EQ(preAlarm[0], 1);
        EXPECT_EQ(speed, 5);
        tagMDSETUPEX motion{};
        ASSERT_TRUE(m_session->LoadSetupFromSite(&motion, ST_cfgMotionDetection));
        EXPECT_EQ(motion.bySensitivity[0], 5);
        EXPECT_EQ(motion.area[0].rect[0][2], 316);
        tagAUDIOSETUP audio{};
        ASSERT_TRUE(m_session->LoadSetupFromSite(&audio, ST_cfgAudio));
        EXPECT_EQ(audio.byCardKind, 11);
    }
}

// A camera given a picture of its own answers the current-picture request in that size and
// codec, in the record form of the site's version; the others answer their live clip's.
TEST_F(SitePagesTest, ACameraPictureHasItsOwnSizeAndCodec)
{
    SetProtocolTimeoutScale(0.5); // the site encodes the picture first
    Open({"--picture", "2:704x480:mjpeg", "--picture", "3:640x240"});
    const struct
    {
        int camera;
        WORD width, height;
        BYTE codec;
    } cases[] = {
        {0, 352, 288, QCODEC_H264}, {1, 704, 480, QCODEC_MJPEG}, {2, 640, 240, QCODEC_H264}};
    for (const auto& c : cases)
    {
        int length = 0;
        std::unique_ptr<BYTE[]> picture(m_session->RequestCameraImage(c.camera, &length));
        ASSERT_TRUE(picture) << c.camera;
        CQFrame2 frame;
        ASSERT_TRUE(frame.Create(picture.get(), DWORD(length), 1)) << c.camera;
        EXPECT_EQ(frame.GetIndex()->wWidth, c.width) << c.camera;
        EXPECT_EQ(frame.GetIndex()->wHeight, c.height) << c.camera;
        EXPECT_EQ(frame.GetIndex()->GetCodec(), c.codec) << c.camera;
        EXPECT_TRUE(frame.GetIndex()->IsKeyFrame()) << c.camera;
    }

    Open({"--version", "4.025", "--picture", "2:704x480:mjpeg"});
    int length = 0;
    std::unique_ptr<BYTE[]> picture(m_session->RequestCameraImage(1, &length));
    ASSERT_TRUE(picture);
    CQFrame older;
    ASSERT_TRUE(older.SetBuffer(picture.get(), DWORD(length), 1));
    EXPECT_EQ(older.GetIndex()->wWidth, 704);
    EXPECT_EQ(older.GetIndex()->byCodec, QCODEC_MJPEG);

    for (const char* bad : {"0:352x288", "33:352x288", "1:351x288", "1:352x288:vp8", "1:352"})
        EXPECT_FALSE(SiteSimProcess().Start({"--picture", bad})) << bad;
}
