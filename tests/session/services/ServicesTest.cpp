// The session's files, setup records, services, control commands and index requests against the
// site simulator on 127.0.0.1.
#include "SimSiteSession.h"
#include "SiteSimProcess.h"

#include "qdb/QFrame2.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/ProtocolTimeout.h"
#include "session/RemoteIndexAdapter.h"
#include "session/SessionPool.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "session/LogBatch.h"
#include "fakeconsole/FakeSessionConsole.h"
#include "setup/BackupRecords.h"
#include "setup/SetupManager.h"
#include "tools/QTime.h"
#include "win/Message.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Fills byte i with i * 31 + seed * 7 + 1, cut to 8 bits, so seed 2 starts 15, 46, 77. The setup
// test uses the type as seed, and no two of its types then share a byte at the same position, so a
// record saved under the wrong type shows up.
std::vector<BYTE> Pattern(size_t size, int seed)
{
    std::vector<BYTE> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = BYTE(i * 31 + seed * 7 + 1);
    return v;
}

// The tests fetch posted messages themselves with PeekMessage and never dispatch them, so this
// procedure needs no cases of its own.
LRESULT CALLBACK PlainProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Gives each test its own folder, with the simulator's data and the station's files side by side,
// so a test can compare what the session reports with what lies on either disk. SetUp only
// prepares the station; a test calls Open with the simulator options it needs. The member order
// matters: m_dir is built from m_tmp, and destruction runs backwards, so the session and the
// simulator go before the folder.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to exist before it can become the current one below.
        fs::create_directories(m_dir / "station" / "remote");
        setenv("NORVALE_HOME", (m_dir / "station").c_str(), 1);
        // Remembered because the working folder belongs to the whole process and TearDown has to
        // give it back to the next test.
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir / "station"); // the session's working folder
        // 30 s of the protocol become 6 s: only a request that goes wrong waits that long, and
        // a loaded machine still gets its answers in time.
        SetProtocolTimeoutScale(0.2);
    }
    void TearDown() override
    {
        // The session ends first, while its working folder is still the current one and the
        // simulator still runs.
        m_session.reset();
        SetProtocolTimeoutScale(1.0);
        fs::current_path(m_oldCwd);
    }

    // Starts the simulator and a logged-in session on it.
    void Open(std::vector<std::string> args = {})
    {
        // The test's own options come first and the common ones are appended; the site's files and
        // its command log land where SiteFile and CommandLog look for them.
        args.insert(args.end(), {"--data", (m_dir / "data").string(), "--command-log",
                                 (m_dir / "cmd.log").string(), "--cameras", "4"});
        ASSERT_TRUE(m_sim.Start(args));
        m_session = LogInToSimSite(m_sim);
        ASSERT_NE(m_session, nullptr);
    }

    // The file as the simulator holds it, read straight from disk without going through the
    // session.
    fs::path SiteFile(const char* name) const { return m_dir / "data" / name; }
    // The station's copy of a site file, below the working folder that SetUp chose. Downloads and
    // setup loads leave their files here.
    fs::path LocalFile(const char* name) const
    {
        return m_dir / "station" / "remote" / "100-000" / name;
    }
    std::string CommandLog() const { return ReadAll(m_dir / "cmd.log"); }

    TempFolder m_tmp{"norvale-services"};
    const fs::path m_dir = m_tmp.Path();
    fs::path m_oldCwd;
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
};

// Setup types as SetupManager numbers them. The list has gaps, so a new type has to be added by
// hand to be covered.
const int kTypes[] = {2,  4,  6,  8,  9,  11, 13, 15, 17, 19, 20, 23, 24,
                      25, 28, 31, 33, 35, 38, 41, 43, 44, 45, 46, 47};
} // namespace

TEST_F(ServicesTest, EverySetupTypeRoundTripsByteForByte)
{
    Open();
    for (int type : kTypes)
    {
        const size_t size = SetupManager::GetTypeSize(type);
        std::vector<BYTE> record(size);
        // A load before the first save shows that the site's initial record can be read too.
        ASSERT_TRUE(m_session->LoadSetupFromSite(record.data(), type)) << type;
        const std::vector<BYTE> changed = Pattern(size, type);
        ASSERT_TRUE(m_session->SaveSetupToSite(changed.data(), type)) << type;
        // The fresh buffer is all zeros, which the pattern is not, so a load that succeeds without
        // filling it fails the comparison.
        std::vector<BYTE> back(size);
        ASSERT_TRUE(m_session->LoadSetupFromSite(back.data(), type)) << type;
        EXPECT_EQ(back, changed) << "type " << type;
    }
    // The site keeps exactly the record it was sent.
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(SiteFile("HWSetup.dat")), Pattern(2804, 2));
}

TEST_F(ServicesTest, OlderSitesExchangeSetupFilesInTheirSixteenCameraForm)
{
    // The version the simulator reports decides which record forms the session uses.
    Open({"--version", "4.120 Alpha3"});
    tagHWSETUP hw;
    ASSERT_TRUE(m_session->LoadSetupFromSite(&hw, ST_cfgHardware));
    EXPECT_STREQ(hw.szCameraName[0], "CAM1");
    // The local copy stays in the site's own form; only the record handed to the caller is
    // converted.
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(LocalFile("HWSetup.dat")),
              ReadAll<std::vector<BYTE>>(SiteFile("HWSetup.dat")));

    tagMDSETUPEX md;
    ASSERT_TRUE(m_session->LoadSetupFromSite(&md, ST_cfgMotionDetection));
    // Index 3 lies within the 16 cameras of the older form and has to survive the round trip,
    // index 20 lies outside it.
    md.bySensitivity[3] = 7;
    md.bySensitivity[20] = 9; // beyond what a 16-camera site keeps
    ASSERT_TRUE(m_session->SaveSetupToSite(&md, ST_cfgMotionDetection));
    // The file holds two records, the camera recording setup and the motion detection setup.
    // Saving one of them must keep room for the other, hence the sum of both sizes.
    EXPECT_EQ(fs::file_size(SiteFile("CameraSetup.ini")),
              sizeof(tagCAMRECSETUP16) + sizeof(tagMDSETUP16));
    tagMDSETUPEX back;
    ASSERT_TRUE(m_session->LoadSetupFromSite(&back, ST_cfgMotionDetection));
    EXPECT_EQ(back.bySensitivity[3], 7);
    // The older form has no place for index 20, so it comes back as 0 and not as the 9 that was
    // saved.
    EXPECT_EQ(back.bySensitivity[20], 0);

    // Type 28 goes in its hourly form below "4.120 Alpha4".
    std::vector<BYTE> schedule(sizeof(tagCAMSCHEDULE), 2);
    ASSERT_TRUE(m_session->SaveSetupToSite(schedule.data(), ST_cfgCameraSchedule));
    EXPECT_EQ(fs::file_size(SiteFile("CamSchedule.dat")), sizeof(tagCAMSCHEDULE16H));
}

TEST_F(ServicesTest, RefusalsFailAtOnce)
{
    Open({"--refuse-setup", "6", "--refuse-file", "locked.dat"});
    // Set after Open, so that the log-in still runs with the short time-outs.
    SetProtocolTimeoutScale(1.0); // a wait for the time-out would take 30 s
    const auto start = std::chrono::steady_clock::now();
    std::vector<BYTE> record(516);
    EXPECT_FALSE(m_session->LoadSetupFromSite(record.data(), ST_cfgControlOutput));
    EXPECT_FALSE(m_session->SaveSetupToSite(record.data(), ST_cfgControlOutput));
    EXPECT_FALSE(m_session->UploadBuffer("x", 1, "locked.dat", FILE_CLASS_4096));
    EXPECT_FALSE(m_session->DownloadFile("missing.dat", FILE_CLASS_4096));
    // The limit covers all four requests together, so a single one that waits out its 30 s is
    // enough to break it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Sites that send their data in part 1: files, setup records and PTZ tables arrive whole.
TEST_F(ServicesTest, DataSentInPart1ArrivesWhole)
{
    // The option applies to the whole run of the simulator, so the file, the setup record and the
    // PTZ tables below are all sent this way.
    Open({"--body-in-part1"});
    ASSERT_TRUE(m_session->DownloadFile("qsinfo.qif", FILE_CLASS_4096));
    const std::vector<BYTE> site = ReadAll<std::vector<BYTE>>(SiteFile("qsinfo.qif"));
    // Without this check two empty files would count as equal.
    ASSERT_FALSE(site.empty());
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(LocalFile("qsinfo.qif")), site);

    // The filler makes bytes that the load did not write visible in the comparison.
    std::vector<BYTE> outputs(516, 0xEE);
    ASSERT_TRUE(m_session->LoadSetupFromSite(outputs.data(), ST_cfgControlOutput));
    EXPECT_EQ(outputs, ReadAll<std::vector<BYTE>>(SiteFile("ControlOutput.dat")));

    ASSERT_TRUE(m_session->DownloadPtzSpecFile());
    const std::vector<BYTE> spec =
        ReadAll<std::vector<BYTE>>(LocalFile(m_session->GetPtzSpecFileName().c_str()));
    ASSERT_EQ(spec.size(), size_t(PTZ_SPEC_TABLE_SIZE));
    EXPECT_EQ(spec[152], 2);
    int speed1 = 0, speed2 = 0, mode = -1;
    ASSERT_TRUE(m_session->RequestPtzSpeedInfo(2, &speed1, &speed2, &mode));
    EXPECT_EQ(speed2, 5);
}

// A reply of another size than the record asked for, or a refusal by either refusal command,
// ends the request at once: nothing waits out the 30 s.
TEST_F(ServicesTest, WrongSizesAndRefusalsFailAtOnce)
{
    // The number after the @ is the command the fault applies to: 833 loads a setup record, 610
    // fetches the PTZ table, 612 asks for the PTZ speeds and 400 downloads a file. Each request
    // has to use the command its fault names, or it would succeed.
    struct Case
    {
        const char* fault;
        std::function<BOOL(CServiceManager&)> request;
    } cases[] = {
        {"short-reply@833",
         [](CServiceManager& s)
         {
             std::vector<BYTE> outputs(516);
             return s.LoadSetupFromSite(outputs.data(), ST_cfgControlOutput);
         }},
        {"short-reply@610", [](CServiceManager& s) { return s.DownloadPtzSpecFile(); }},
        {"short-reply@612",
         [](CServiceManager& s)
         {
             int speed1, speed2, mode;
             return s.RequestPtzSpeedInfo(2, &speed1, &speed2, &mode);
         }},
        {"refuse:837@400",
         [](CServiceManager& s) { return s.DownloadFile("qsinfo.qif", FILE_CLASS_4096); }},
    };
    for (const Case& c : cases)
    {
        // A fault is a start option of the simulator, so each case needs a new process and a new
        // session. The old session goes before the process it talks to; in the first round there
        // is neither.
        m_session.reset();
        m_sim.Kill(SIGTERM);
        Open({"--fault", c.fault});
        // Only the request itself runs with the full 30 s; the log-in in Open had the short
        // time-outs.
        SetProtocolTimeoutScale(1.0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.request(*m_session)) << c.fault;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.fault;
        // Back to the short time-outs for the log-in of the next case.
        SetProtocolTimeoutScale(0.2);
    }
}

TEST_F(ServicesTest, ALateReplyDoesNotCompleteTheNextRequest)
{
    // The site answers the first request after 3 s and only then takes the next one: the first
    // gives up at 2 s, the second is answered at 3 s, within its own 2 s. A second of slack each.
    Open({"--fault", "late:3000@833"});
    // The scale is applied to the protocol's 30 s: 30 s * 2000 / 30000 gives the 2 s of this test.
    SetProtocolTimeoutScale(2000.0 / 30000);
    std::vector<BYTE> hw(2804);
    EXPECT_FALSE(m_session->LoadSetupFromSite(hw.data(), ST_cfgHardware)) << "gave up at 2 s";
    std::vector<BYTE> outputs(516, 0xEE);
    // The answer to the hardware request arrives while this one is waiting. It has to be dropped,
    // and the wait has to go on until the record of this request comes.
    ASSERT_TRUE(m_session->LoadSetupFromSite(outputs.data(), ST_cfgControlOutput));
    EXPECT_EQ(outputs, ReadAll<std::vector<BYTE>>(SiteFile("ControlOutput.dat")));
}

TEST_F(ServicesTest, ALogWriteAcknowledgementDoesNotFailTheNextDownload)
{
    Open();
    // The acknowledgement of the log write can arrive while the download is already waiting for
    // its own answer. Several rounds give the two more chances to meet.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(m_session->WriteSiteLog("Level 1", "Zididi", "127.0.0.1", "Setup", "Restart"));
        EXPECT_TRUE(m_session->DownloadFile("qsinfo.qif", FILE_CLASS_4096)) << i;
    }
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(LocalFile("qsinfo.qif")),
              ReadAll<std::vector<BYTE>>(SiteFile("qsinfo.qif")));
}

TEST_F(ServicesTest, SystemSetupFileOfOlderSitesGetsTheStationsHeader)
{
    Open();
    // The ordinary class always yields 464 bytes: a header of 44 and a body of 420. From 32 site
    // bytes the body is those 32 and 388 zeros; from 500 it is the first 420, and 80 are dropped.
    // In the other class the 32 bytes arrive unchanged.
    const struct
    {
        size_t siteBytes;
        int sizeClass;
        size_t localBytes;
    } cases[] = {
        {32, FILE_CLASS_4096, 464}, {500, FILE_CLASS_4096, 464}, {32, FILE_CLASS_8192, 32}};
    for (const auto& c : cases)
    {
        // The site's file is written as sSystem.dat but asked for in small letters, and later
        // uploaded in capitals, so the spelling must not matter to the site.
        WriteAll(SiteFile("sSystem.dat"), Pattern(c.siteBytes, 1));
        ASSERT_TRUE(m_session->DownloadFile("ssystem.dat", c.sizeClass));
        const std::vector<BYTE> local = ReadAll<std::vector<BYTE>>(LocalFile("ssystem.dat"));
        ASSERT_EQ(local.size(), c.localBytes) << c.siteBytes;
        if (c.sizeClass != FILE_CLASS_4096)
            continue;
        EXPECT_EQ(memcmp(local.data(), kSystemSetupHeaderText, 32), 0);
        // The part of the site's file that fits into the body after the header; the rest of the
        // body has to be zeros.
        const size_t kept = std::min<size_t>(c.siteBytes, 420);
        EXPECT_EQ(memcmp(local.data() + 44, Pattern(c.siteBytes, 1).data(), kept), 0);
        EXPECT_EQ(std::vector<BYTE>(local.begin() + 44 + kept, local.end()),
                  std::vector<BYTE>(420 - kept, 0))
            << "padded with zeros, never bytes from elsewhere";
    }
    // Uploading in the ordinary class sends the 32 bytes after the header; a local file without
    // them is refused.
    EXPECT_FALSE(m_session->UploadFile(
        (m_dir / "station" / "remote" / "100-000").string().append("/").c_str(), "SSYSTEM.DAT",
        FILE_CLASS_4096));
    // The last case left a local file of 32 bytes without a header, which is why the upload above
    // fails. This download replaces it with one that has the header.
    ASSERT_TRUE(m_session->DownloadFile("ssystem.dat", FILE_CLASS_4096));
    ASSERT_TRUE(m_session->UploadFile(
        (m_dir / "station" / "remote" / "100-000").string().append("/").c_str(), "SSYSTEM.DAT",
        FILE_CLASS_4096));
    // The size is 32 and not 464, so neither the header nor the padding went to the site.
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(SiteFile("sSystem.dat")).size(), 32u);
}

TEST_F(ServicesTest, TwoCallersDoNotInterleave)
{
    Open();
    // Each thread has its own buffer and its own counter, so the session is the only thing they
    // share. A round counts only if the load succeeds and the record is the one of the thread's
    // own type; a reply given to the wrong caller lowers the count.
    auto worker = [&](int type, int rounds, int& good)
    {
        std::vector<BYTE> record(SetupManager::GetTypeSize(type));
        // Read from the site's disk before the rounds start; nothing in this test changes the
        // file.
        const std::vector<BYTE> expected =
            ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
        for (int i = 0; i < rounds; ++i)
            good += m_session->LoadSetupFromSite(record.data(), type) && record == expected;
    };
    int goodA = 0, goodB = 0;
    // std::thread copies its arguments, so the counters need std::ref. They are read only after
    // both joins, which makes a lock unnecessary.
    std::thread a(worker, ST_cfgHardware, 20, std::ref(goodA));
    std::thread b(worker, ST_cfgLogOption, 20, std::ref(goodB));
    a.join();
    b.join();
    EXPECT_EQ(goodA, 20);
    EXPECT_EQ(goodB, 20);
}

TEST_F(ServicesTest, ControlCommandsReachTheSite)
{
    Open();
    // The arguments are value, command and camera, as the first log line shows: value 30, command
    // 3, camera 2.
    EXPECT_TRUE(m_session->SendPtzCommand(30, 3, 2));
    // Here the camera comes first and the value last. The site sees the middle argument raised by
    // 69: 5 becomes command 74, and the 2 in the calls below becomes 71.
    EXPECT_TRUE(m_session->SendPtzCommandEx(1, 5, 9));
    // The game pad's bytes go sign-extended to 16 bits.
    EXPECT_TRUE(m_session->SendPtzCommandEx(1, 2, 0x7F));
    // 0x80 is -128 as a signed byte, which is 0xFF80 or 65408 in 16 bits. 0x7F stays 127, and
    // 0xFF, being -1, becomes 65535.
    EXPECT_TRUE(m_session->SendPtzCommandEx(1, 2, 0x80));
    EXPECT_TRUE(m_session->SendPtzCommandEx(1, 2, 0xFF));
    // 70000 does not fit into 16 bits; the long form travels as command 657 and keeps it whole.
    EXPECT_TRUE(m_session->SendPtzCommandLong(70000, 12, 4));
    EXPECT_TRUE(m_session->ManualControl(1, 3));
    EXPECT_TRUE(m_session->SetPtzControlState(6, TRUE));
    EXPECT_TRUE(m_session->SendPtzSpeedStep1(2, TRUE));
    int speed1 = 0, speed2 = 0, mode = -1;
    // This request waits for its answer, and the site takes commands in order, so the earlier
    // commands have been handled by the time the log is read.
    ASSERT_TRUE(m_session->RequestPtzSpeedInfo(2, &speed1, &speed2, &mode));
    EXPECT_EQ(speed1, 6);
    EXPECT_EQ(speed2, 5);
    // The whole log is compared, so a missing, repeated or reordered command fails as well as a
    // wrong number.
    EXPECT_EQ(CommandLog(), "600 value=30 camera=2 command=3\n"
                            "600 value=9 camera=1 command=74\n"
                            "600 value=127 camera=1 command=71\n"
                            "600 value=65408 camera=1 command=71\n"
                            "600 value=65535 camera=1 command=71\n"
                            "657 value=70000 camera=4 command=12\n"
                            "606 state=1 relay=3\n"
                            "850 camera=6\n"
                            "614 camera=2\n"
                            "612 camera=2\n");

    ASSERT_TRUE(m_session->DownloadPtzSpecFile());
    const std::vector<BYTE> spec =
        ReadAll<std::vector<BYTE>>(LocalFile(m_session->GetPtzSpecFileName().c_str()));
    ASSERT_EQ(spec.size(), size_t(PTZ_SPEC_TABLE_SIZE));
    EXPECT_EQ(spec[152], 2);
}

// An immediate backup reaches the site whole, in the short form without an AVI path and the
// long one with it, and without the station's compressor state word; the site's answer comes
// back as it is.
TEST_F(ServicesTest, ImmediateBackupReachesTheSiteByteForByte)
{
    // Has to exist before Open hands the path to the simulator, which writes each backup request
    // it receives there.
    fs::create_directories(m_dir / "records");
    Open({"--backup-result", "2", "--backup-records", (m_dir / "records").string()});
    BACKUP_SCHEDULE3 schedule{};
    const std::vector<BYTE> pattern = Pattern(sizeof schedule, 3);
    // Pattern bytes in every field show any byte that gets lost or moved on the way.
    memcpy(&schedule, pattern.data(), sizeof schedule);
    // An empty AVI path selects the short form.
    schedule.szAviPath[0] = 0;
    // The 2 is the answer set with --backup-result above, not a count or a truth value.
    EXPECT_EQ(m_session->RequestNetImmediateBackup(reinterpret_cast<const BYTE*>(&schedule)), 2);
    std::vector<BYTE> expected(pattern.begin(), pattern.begin() + BACKUP_SCHEDULE_OLDER_SIZE);
    // The four bytes 16 into the AVI options are the compressor state word. The site has to
    // receive zeros there instead of the pattern.
    std::fill_n(expected.begin() + BACKUP_AVI_OPTION_OFFSET + 16, 4, BYTE(0));
    // The file name carries the running number of the request and its command: 653 for the short
    // form, 670 for the long one.
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(m_dir / "records" / "backup-1-653.bin"), expected);

    std::snprintf(schedule.szAviPath, sizeof schedule.szAviPath, "%s", "D:\\avi\\a.avi");
    EXPECT_EQ(m_session->RequestNetImmediateBackup(reinterpret_cast<const BYTE*>(&schedule)), 2);
    // Taken from the record itself, because the path field still holds pattern bytes behind the
    // new text's end, and those are sent too.
    expected.assign(reinterpret_cast<const BYTE*>(&schedule),
                    reinterpret_cast<const BYTE*>(&schedule) + sizeof schedule);
    std::fill_n(expected.begin() + BACKUP_AVI_OPTION_OFFSET + 16, 4, BYTE(0));
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(m_dir / "records" / "backup-2-670.bin"), expected);
}

TEST_F(ServicesTest, SiteServicesAnswer)
{
    Open();
    ASSERT_TRUE(m_session->RequestSiteCapabilities());
    std::string reply;
    ASSERT_TRUE(m_session->SendTextRequest("PRICE 12", reply));
    EXPECT_EQ(reply, "OK PRICE 12");
    // The simulator's size grows with the time span: 60 seconds between the two times give 60000.
    EXPECT_EQ(m_session->RequestBackupSize(1000, 1060), 60000);
    const BYTE block[16] = {};
    int nResult = 0;
    ASSERT_TRUE(m_session->RequestResultBlock(block, &nResult));
    EXPECT_EQ(nResult, 1);

    // The third field is the day of the week, so this is 2 January 2030, 03:04:05.
    SYSTEMTIME st{2030, 1, 0, 2, 3, 4, 5, 0};
    EXPECT_TRUE(m_session->SetSiteTime(st));
    // The call does not deliver the time itself. The answer arrives later and is kept until
    // TakeSiteTime fetches it, hence the polling.
    EXPECT_TRUE(m_session->RequestSiteTime());
    SYSTEMTIME now{};
    WaitUntil([&] { return m_session->TakeSiteTime(&now); });
    EXPECT_EQ(now.wYear, 2030);
    EXPECT_EQ(now.wHour, 3);
    EXPECT_FALSE(m_session->TakeSiteTime(&now)) << "taken once";

    EXPECT_TRUE(m_session->ChangeScreenDivision(4));
    EXPECT_TRUE(m_session->RestartSite());
    // Neither command's success says that the site has logged it yet, so the log is polled until
    // the restart, the later of the two, appears.
    WaitUntil([&] { return CommandLog().find("500") != std::string::npos; });
    EXPECT_NE(CommandLog().find("650 division= 4\n500 restart\n"), std::string::npos);
}

TEST_F(ServicesTest, LogRecordsArePostedToTheLogWindow)
{
    Open();
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "ServicesTestLog";
    RegisterClass(&wc);
    // A message-only window is enough, since it only serves as the address for posted records.
    HWND hWnd = CreateWindowEx(0, "ServicesTestLog", "log", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    // Set before the query, because the answer is posted to this window.
    m_session->SetLogWindow(hWnd);
    // The text is longer than the record's message field, for the check of the cut below.
    ASSERT_TRUE(m_session->WriteSiteLog("Level 1", "Zididi", "10.0.0.9", "Setup",
                                        "A message longer than the field holds, cut at its end "
                                        "without running into the next field of the record, "
                                        "which would otherwise happen here"));
    tagLOGQUERY query{0, 268, 0, 100, {}};
    strcpy(query.szQuery, "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '20250101000000') "
                          "AND (abdatetime <= '20990101000000')");
    ASSERT_TRUE(m_session->SendLogQuery(&query));
    tagLOGBATCH* batch = nullptr;
    // Waits at most about 5 s, 500 rounds of 10 ms, and stops as soon as a batch has come.
    for (int i = 0; i < 500 && !batch; ++i)
    {
        MSG msg;
        // The filter takes only this message, so anything else in the window's queue cannot be
        // mistaken for a batch pointer.
        if (PeekMessage(&msg, hWnd, WM_LOG_RECORDS, WM_LOG_RECORDS, PM_REMOVE))
            batch = reinterpret_cast<tagLOGBATCH*>(msg.wParam);
        else
            Sleep(10);
    }
    ASSERT_NE(batch, nullptr);
    // The record written above has to be the last of the four.
    ASSERT_EQ(batch->nCount, 4);
    const tagSITELOG& last = batch->pRecords[3];
    EXPECT_STREQ(last.szAddress, "10.0.0.9");
    // The field is filled up to its terminating zero, so the text was cut there and did not run
    // on.
    EXPECT_EQ(strlen(last.szMessage), sizeof last.szMessage - 1);
    // The batch belongs to whoever takes the message, so it is freed here.
    FreeLogBatch(batch);
    // The session lets go of the window before it is destroyed, so no later batch is posted to a
    // dead handle.
    m_session->SetLogWindow(nullptr);
    DestroyWindow(hWnd);
}

TEST_F(ServicesTest, IndexRequestsGetTheSitesRecordings)
{
    Open();
    // The plain pointer owns nothing; it is valid only while the requester it came from lives, so
    // it must not outlast the session.
    CRemoteIndexRequester* index = m_session->GetIndexRequester().get();
    const LONG day = CQTime::DAY_OF_1970 + 20423; // 2025-12-01
    DWORD mask = 0;
    ASSERT_EQ(index->RequestMonthInDay(CQTime(day, 0), 0, &mask), 0);
    // Exactly the seven lowest bits are set.
    EXPECT_EQ(mask, 0x7Fu);

    std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
    ASSERT_EQ(index->RequestIntelliSearch(CQTime(day, 0), table.data(), TRUE), 0);
    int32_t kind;
    // The table has 64 entries of 4 bytes per minute of the day. 10:10 is minute 610 and camera 2
    // has index 1, so the entry is number 39041, at byte 156164.
    memcpy(&kind, table.data() + (610 * 64 + 1) * 4, 4);
    EXPECT_EQ(kind, 1) << "camera 2 records from 10:10";

    // The box of 10:00 to 11:00: frame 300 is camera 2's first, a key frame.
    const DWORD box = DWORD(day) * 24 + 10;
    CSIBoxIndex entries[8];
    int count = 8;
    // The count goes in as the room in the array and comes back as the number of entries filled,
    // so it has to be set again before each call.
    ASSERT_EQ(index->RequestIndexList(box, 0, entries, &count), 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(entries[4].GetCamera(), 0u);
    CQFrame2* frame = nullptr;
    // A frame that was delivered belongs to the caller, who deletes it.
    ASSERT_EQ(index->RequestFrame(box, 300, 0, &frame), 0);
    EXPECT_TRUE(frame->GetIndex()->IsKeyFrame());
    // Cameras are counted from 0 in an index, so 1 is camera 2.
    EXPECT_EQ(frame->GetIndex()->GetCamera(), 1u);
    delete frame;

    // A box the site does not have: the site aborts, the request ends at once.
    count = 8;
    EXPECT_EQ(index->RequestIndexList(box + 1, 0, entries, &count), INDEX_REQUEST_FAILED);
}

// A site's sound frames name their coding in byte 48 of the index, in its index list as in the
// frame; byte 51 is the site's sequence value, not the coding.
TEST_F(ServicesTest, ASoundFramesCodingTravelsInByte48OfItsIndex)
{
    Open({"--sound", "1"});
    CRemoteIndexRequester* index = m_session->GetIndexRequester().get();
    const DWORD box = DWORD(CQTime::DAY_OF_1970 + 20423) * 24 + 10;
    CSIBoxIndex entries[16];
    int count = 16;
    ASSERT_EQ(index->RequestIndexList(box, 0, entries, &count), 0);
    const CSIBoxIndex* sound = nullptr;
    // Stops at the first sound frame among the entries; the ASSERT below fails if there is none.
    for (int i = 0; i < count && !sound; ++i)
        if (entries[i].dwFlags & QINDEX_FLAG_AUDIO)
            sound = &entries[i];
    ASSERT_NE(sound, nullptr);
    // Read as plain bytes, because the position inside the record is what is being tested, not the
    // accessor.
    const BYTE* entry = reinterpret_cast<const BYTE*>(sound);
    EXPECT_EQ(entry[48], QAUDIO_FORMAT_MULAW);
    EXPECT_EQ(entry[51], 0);

    CQFrame2* frame = nullptr;
    // The frame is asked for by the position its own entry gives, which ties the list and the
    // frame together.
    ASSERT_EQ(index->RequestFrame(box, int(sound->dwBoxPos), 0, &frame), 0);
    // Takes ownership at once, so a failing ASSERT below does not leak the frame.
    const std::unique_ptr<CQFrame2> owned(frame);
    BYTE* record = nullptr;
    DWORD length = 0;
    ASSERT_TRUE(frame->GetBuffer(&record, &length));
    // The index takes the first 64 bytes of the frame's record, so bytes 48 and 51 can be read
    // after this check.
    ASSERT_GE(length, 64u);
    EXPECT_EQ(record[48], QAUDIO_FORMAT_MULAW);
    EXPECT_EQ(record[51], 0);
    EXPECT_EQ(frame->GetIndex()->GetAudioFormat(), QAUDIO_FORMAT_MULAW);
}

TEST_F(ServicesTest, ACameraSetupUploadTheSiteRefusesIsAFailure)
{
    Open({"--version", "4.120 Alpha4", "--refuse-file", "CameraSetup.ini"});
    tagCAMRECSETUP rec{};
    rec.nWidth[0] = 352;
    // The camera recording record is kept in CameraSetup.ini, so saving it means uploading that
    // file, and the site's refusal has to come back as FALSE.
    EXPECT_FALSE(m_session->SaveSetupToSite(&rec, ST_cfgCameraRecording));
    tagMOTIONCTRL mc{};
    // Motion control has a file of its own, so the refusal does not touch it. This site also still
    // gets the 16-camera form, as the file size shows.
    EXPECT_TRUE(m_session->SaveSetupToSite(&mc, ST_cfgMotionControl));
    EXPECT_EQ(fs::file_size(SiteFile("MotionControlSetup.ini")), sizeof(tagMOTIONCTRL16));
}

TEST_F(ServicesTest, NoticesOfTheSiteArePostedToTheConsole)
{
    CFakeSessionConsole console;
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "ServicesTestConsole";
    RegisterClass(&wc);
    console.m_hWnd = CreateWindowEx(0, "ServicesTestConsole", "console", 0, 0, 0, 0, 0,
                                    HWND_MESSAGE, nullptr, nullptr, nullptr);
    console.m_bConnectDone = 1;
    // The session finds the console through this global, so it is set before Open logs in.
    g_pMainDlgLink = &console;
    Open();
    // 31 February does not exist, so the site refuses the time and its notice carries 0.
    SYSTEMTIME bad{2030, 2, 0, 31, 0, 0, 0, 0};
    m_session->SetSiteTime(bad);
    m_session->ManualControl(1, 2);
    std::vector<std::pair<UINT, LPARAM>> notices;
    WaitUntil(
        [&]
        {
            MSG msg;
            // Takes every message without a filter, so an unexpected notice would show up in the
            // comparison. Whatever comes after the second is left in the queue.
            while (notices.size() < 2 && PeekMessage(&msg, console.m_hWnd, 0, 0, PM_REMOVE))
                notices.emplace_back(msg.message, msg.lParam);
            return notices.size() >= 2;
        });
    // The session ends before the console is unlinked and its window destroyed, so it cannot post
    // to either afterwards. All this comes before the ASSERT, since a failure there would
    // otherwise leave the global pointing at a local object.
    m_session.reset();
    g_pMainDlgLink = nullptr;
    DestroyWindow(console.m_hWnd);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], std::make_pair(WM_SITE_CLOCK_SET_RESULT, LPARAM(0)));
    // The relay notice carries the number of the relay that ManualControl switched.
    EXPECT_EQ(notices[1], std::make_pair(WM_SITE_RELAY_STATUS, LPARAM(2)));
}

TEST_F(ServicesTest, ACommandOnAClosedSessionFailsAtOnce)
{
    Open();
    m_session->Disconnect();
    // With the full 30 s, a request that waited for an answer on the closed session would break
    // the limit of 4 s below.
    SetProtocolTimeoutScale(1.0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_session->SendPtzCommand(30, 1, 1));
    EXPECT_FALSE(m_session->DownloadFile("qsinfo.qif", FILE_CLASS_4096));
    // A size the site never gave is the failure -1, never a size of 0.
    EXPECT_EQ(m_session->RequestBackupSize(1000, 1060), -1);
    const BACKUP_SCHEDULE3 schedule{};
    // For a backup request 0 is the failure value, unlike the size request above with its -1.
    EXPECT_EQ(m_session->RequestNetImmediateBackup(reinterpret_cast<const BYTE*>(&schedule)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(ServicesTest, OlderSitesRecordsAreConvertedToTheNewerOnes)
{
    Open({"--version", "4.025"});
    // Makes sure the version really selects the older index protocol; otherwise nothing below
    // would be converted.
    ASSERT_FALSE(m_session->IsNewIndexProtocol());
    // No session is current: the adapter converts with its requester's own site information.
    ASSERT_EQ(g_pServiceManager, nullptr);
    CRemoteIndexAdapter adapter;
    adapter.SetRequester(m_session->GetIndexRequester());
    const LONG day = CQTime::DAY_OF_1970 + 20423;

    const DWORD box = DWORD(day) * 24 + 10; // 10:00 to 11:00
    CSIhBoxFileIndex header;
    ASSERT_EQ(adapter.GetBoxHeader(tagIDENTIFY{box}, &header), 0);
    // The hour holds 300 frames for each of the simulator's 4 cameras, 1200 in all.
    EXPECT_EQ(header.dwFrameCount, 4u * 300);
    std::vector<CSIBoxIndex> entries(1024);
    int count = 1024;
    ASSERT_EQ(adapter.GetIndexList(tagIDENTIFY{box}, 0, entries.data(), &count), 0);
    // The box has more frames than the array has room for, so the list is cut at 1024 and is not
    // an error.
    ASSERT_EQ(count, 1024);
    // The frames lie camera by camera: 0 to 299 are the first camera's, and 300 is the second
    // one's first, a key frame.
    EXPECT_EQ(entries[299].GetCamera(), 0u);
    EXPECT_EQ(entries[300].GetCamera(), 1u);
    EXPECT_TRUE(entries[300].IsKeyFrame());
    CQFrame2* frame = nullptr;
    // A single frame and the list are converted on separate ways, so camera, day and time of frame
    // 301 have to agree in both.
    ASSERT_EQ(adapter.GetFrame(tagIDENTIFY{box}, 301, FALSE, &frame), 0);
    EXPECT_EQ(frame->GetIndex()->GetCamera(), 1u);
    EXPECT_EQ(frame->GetIndex()->GetFrameTime().GetTotalDay(),
              entries[301].GetFrameTime().GetTotalDay());
    EXPECT_EQ(frame->GetIndex()->GetFrameTime().GetCSecPDay(),
              entries[301].GetFrameTime().GetCSecPDay());
    delete frame;
}
