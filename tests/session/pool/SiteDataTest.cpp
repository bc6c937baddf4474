/*
 * Checks the data a session fetches from its site: setup files, setup records and the table of
 * secure channels. A test typically fills the folder m_data first, then connects one slot to a
 * simulated site that serves it, and compares what the site context holds with what was written.
 * Downloads land in the session's remote folder, which some tests inspect or write to directly.
 * The last test needs no session and covers the channel table on its own.
 */
#include "SimConnector.h"

#include "mt/MTConfig.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/SecureChannelInfo.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "fakeconsole/FakeSessionConsole.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <type_traits>

namespace
{
// One site slot connected to a simulated site whose data folder the test fills first.
class SiteDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(win::EnterStationRoot());
        m_data = m_home.root + "/site";
        std::filesystem::create_directories(m_data);
        std::filesystem::create_directories(m_home.root + "/remote");
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        ASSERT_TRUE(m_console.OpenWindow());
        m_console.m_bConnectDone = 1;
    }
    void TearDown() override
    {
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        FreeSessionGlobals();
        SetProtocolTimeoutScale(1.0);
    }

    void WriteSiteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_data + "/" + name, std::ios::binary) << bytes;
    }
    // Starts the site and connects a new slot to it.
    bool Connect(std::vector<std::string> args = {})
    {
        args.insert(args.end(), {"--code", "100-001", "--data", m_data});
        if (!m_sim.Start(args))
            return false;
        m_connector.sites["100-001"] = &m_sim;
        tagSITEINFO site{};
        site.wPassword = 8067;
        strcpy(site.szAddress, "127.0.0.1");
        strcpy(site.szSiteCode, "100-001");
        // The slot has to be allocated first, as the connect works on the current one; if the
        // allocation fails, the connect is skipped.
        return AllocateSiteSession(&m_console) >= 0 && m_connector.Reconnect(&site) == 0;
    }
    std::string Remote(const std::string& name)
    {
        return win::NativePath(g_pServiceManager->GetRemoteFolder() + name);
    }

    // Members are destroyed from the last to the first, so the connector goes before the simulator
    // it points to, and the home folder goes last.
    TempHome m_home;
    std::string m_data;
    SiteSimProcess m_sim;
    SimConnector m_connector;
    CFakeSessionConsole m_console;
};

// Packs the values as raw 32-bit integers in host byte order: Ints({2}) is 4 bytes, Ints({1, 16})
// is 8.
std::string Ints(std::initializer_list<int32_t> values)
{
    std::string bytes;
    for (int32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}
} // namespace

TEST_F(SiteDataTest, CCSetupGivesModelAndCameraCount)
{
    // The file holds the model code and nothing after it. The camera count of 4 then follows from
    // model 2, which stands for four channels.
    WriteSiteFile("CCSetup.dat", Ints({2}));
    ASSERT_TRUE(Connect());
    CSiteContext& context = *g_pSiteContext;
    ASSERT_TRUE(context.LoadCCSetup(g_pServiceManager->GetRemoteFolder() + "CCSetup.dat"));
    EXPECT_EQ(context.m_nModelCode, 2);
    EXPECT_EQ(context.m_nCameraCount, 4);
    EXPECT_EQ(context.GetCameraCount(), 4);
    EXPECT_EQ(context.GetModelChannelCount(), 4);

    std::ofstream(Remote("other.dat"), std::ios::binary) << Ints({1, 16});
    // The download still comes first; the counts are read from the path given.
    ASSERT_TRUE(context.LoadCCSetup(g_pServiceManager->GetRemoteFolder() + "other.dat"));
    EXPECT_EQ(context.m_nModelCode, 1);
    EXPECT_EQ(context.m_nCameraCount, 16);

    // Two bytes are less than one integer: the load fails, and the model code of 1 from the load
    // before is reset to 0 rather than kept.
    std::ofstream(Remote("short.dat"), std::ios::binary) << "ab";
    EXPECT_FALSE(context.LoadCCSetup(g_pServiceManager->GetRemoteFolder() + "short.dat"));
    EXPECT_EQ(context.m_nModelCode, 0);
}

TEST_F(SiteDataTest, MTConfigFromTheSiteOrTheDefault)
{
    CMTConfig table;
    table.GetConfig(3)->nSourceSite = 2;
    table.GetConfig(3)->nSourceCamera = 9;
    ASSERT_TRUE(table.Save(m_data + "/MTcfg.dat"));
    ASSERT_TRUE(Connect());
    CSiteContext& context = *g_pSiteContext;
    ASSERT_TRUE(context.LoadMTConfig());
    ASSERT_TRUE(context.m_pMTManager);
    EXPECT_EQ(context.m_pMTManager->GetConfig()->GetConfig(3)->nSourceCamera, 9);

    // A damaged file on the site: the default table, and the same manager kept.
    CMTManager* manager = context.m_pMTManager.get();
    WriteSiteFile("MTcfg.dat", "garbage");
    ASSERT_TRUE(context.LoadMTConfig());
    EXPECT_EQ(context.m_pMTManager.get(), manager);
    EXPECT_EQ(manager->GetConfig()->GetConfig(3)->nSourceCamera, 0);
}

TEST_F(SiteDataTest, RefusedDownloadsAndRecordsFail)
{
    ASSERT_TRUE(Connect(
        {"--refuse-file", "MTcfg.dat", "--refuse-file", "CCSetup.dat", "--refuse-setup", "2"}));
    CSiteContext& context = *g_pSiteContext;
    EXPECT_FALSE(context.LoadMTConfig());
    EXPECT_FALSE(context.LoadCCSetup(g_pServiceManager->GetRemoteFolder() + "CCSetup.dat"));
    // The refused setup record is the hardware one; the control outputs still load below, so one
    // refusal does not spoil the other record.
    EXPECT_FALSE(context.LoadHardwareSetup());
    EXPECT_EQ(context.m_bHardwareSetupLoaded, 0);
    ASSERT_TRUE(context.LoadControlOutputSetup());
    EXPECT_EQ(context.m_bControlOutputLoaded, 1);
    context.m_controlOutput.byOnHour[0] = 7;
    ASSERT_TRUE(context.SaveControlOutputSetup());
    // Clearing drops the loaded state, so the 7 seen after the next load shows that the site
    // stored the saved record.
    context.ClearControlOutputSetup();
    EXPECT_EQ(context.m_bControlOutputLoaded, 0);
    ASSERT_TRUE(context.LoadControlOutputSetup());
    EXPECT_EQ(context.m_controlOutput.byOnHour[0], 7);
}

// The console copies the records out, and reads the model, while a connect's worker logs in and
// loads them again: every copy is the cleared record or the site's whole one.
TEST_F(SiteDataTest, RecordsReadWholeWhileAnotherThreadLoadsThem)
{
    ASSERT_TRUE(Connect());
    CSiteContext& context = *g_pSiteContext;
    ASSERT_TRUE(context.LoadHardwareSetup());
    ASSERT_TRUE(context.LoadControlOutputSetup());
    const tagHWSETUP hardware = context.GetHardwareSetup();
    const tagCONTROLOUTPUT outputs = context.GetControlOutput();
    const DWORD cameras = context.GetCameraMask(CSiteContext::CAMERA_SET_UP_BITS);
    // A mask of zero is what a cleared record gives, so the reference must be non-zero for the
    // loop below to tell the two apart.
    ASSERT_NE(cameras, 0u);
    std::atomic<bool> done{false};
    const int model = context.m_nSiteModel;
    std::thread loading(
        [&]
        {
            g_pServiceManager->Login("100-001", "8067");
            for (int i = 0; i < 10; ++i)
                if (!context.LoadHardwareSetup() || !context.LoadControlOutputSetup())
                    break;
            // Set even when a load has failed, or the loop below would never end.
            done = true;
        });
    // Works for both record types: reference and const are stripped from the type to build a
    // zeroed record, and a copy that equals neither that nor the whole one counts as torn.
    const auto wholeOrCleared = [](const auto& copy, const auto& whole)
    {
        std::remove_cv_t<std::remove_reference_t<decltype(copy)>> cleared{};
        return memcmp(&copy, &whole, sizeof copy) == 0 || memcmp(&copy, &cleared, sizeof copy) == 0;
    };
    int torn = 0;
    while (!done)
    {
        torn += !wholeOrCleared(context.GetHardwareSetup(), hardware);
        torn += !wholeOrCleared(context.GetControlOutput(), outputs);
        const DWORD mask = context.GetCameraMask(CSiteContext::CAMERA_SET_UP_BITS);
        torn += mask != 0 && mask != cameras;
        context.IsHardwareSetupLoaded();
        context.IsControlOutputLoaded();
        // The model is read as a plain member, so the pool lock is taken for it. The getters above
        // are called before the lock.
        CSessionPoolLock pool;
        torn += context.m_nSiteModel != model;
    }
    loading.join();
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(context.IsHardwareSetupLoaded());
    EXPECT_EQ(context.GetCameraMask(CSiteContext::CAMERA_SET_UP_BITS), cameras);
}

TEST_F(SiteDataTest, SecureChannelsAndTheSiteFlagByVersion)
{
    // The three versions take three paths: 4.130 gets the flag from the setup record saved below,
    // Alpha13 from the downloaded file, and Alpha12 from neither, which leaves it 0.
    struct Case
    {
        const char* version;
        bool flagFromSite;
        bool downloadsIni;
    } cases[] = {{"4.130 Patch3", true, false},
                 {"4.120 Patch3 Alpha13", true, true},
                 {"4.120 Patch3 Alpha12", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Written for all three versions, so when it is not downloaded the version decided that,
        // not a missing file.
        WriteSiteFile("NetworkSetup.ini", "AllChannelsOpen=1\n");
        ASSERT_TRUE(Connect({"--version", c.version}));
        tagNETWORKSETUP network{};
        network.nAllChannelsOpen = 0x101; // only the low byte counts
        if (std::string(c.version) == "4.130 Patch3")
        {
            ASSERT_TRUE(g_pServiceManager->SaveSetupToSite(&network, ST_cfgNetwork));
        }

        CSecureChannelInfo info;
        int value = 3;
        ASSERT_TRUE(info.SetValue(5, &value, "cam5", TRUE));
        // Nothing is called to load this second object, so its constructor must have fetched the
        // table saved just before.
        CSecureChannelInfo loaded;
        EXPECT_EQ(loaded.GetValue(5), 3);
        EXPECT_EQ(loaded.GetSiteFlag(), c.flagFromSite ? 1 : 0);
        // Channel 5 holds 3 and is open only through the site's flag; channel 4 was given no value
        // and is open without it.
        EXPECT_EQ(loaded.IsChannelUnrestricted(5), c.flagFromSite);
        EXPECT_TRUE(loaded.IsChannelUnrestricted(4));
        EXPECT_EQ(std::filesystem::exists(Remote("NetworkSetup.ini")), c.downloadsIni);

        ReleaseSiteSession();
        m_sim.Kill(SIGKILL);
        std::filesystem::remove_all(m_data);
        std::filesystem::create_directories(m_data);
        // The copy downloaded for Alpha13 has to go, or the check that Alpha12 downloads nothing
        // would find it.
        std::filesystem::remove_all(m_home.root + "/remote/100-001");
    }
}

TEST(SecureChannelInfoTest, WithoutASessionAndOutOfRange)
{
    TempHome home;
    ASSERT_EQ(g_pServiceManager, nullptr);
    CSecureChannelInfo info;
    EXPECT_FALSE(info.LoadFromSite());
    EXPECT_EQ(info.SaveToSite(), CSecureChannelInfo::SAVE_FAILED);
    int value = 9;
    // Valid channels run from 0 to 31, and a null value is refused; none of these calls changes
    // channel 0.
    EXPECT_FALSE(info.SetValue(32, &value, "x", FALSE));
    EXPECT_FALSE(info.SetValue(-1, &value, "x", FALSE));
    EXPECT_FALSE(info.SetValue(0, nullptr, "x", FALSE));
    EXPECT_EQ(info.GetValue(0), 0);
    EXPECT_TRUE(info.SetValue(31, &value, "x", FALSE));
    EXPECT_FALSE(info.IsChannelUnrestricted(31));
    EXPECT_FALSE(info.SetValue(31, &value, "x", TRUE)); // nothing to save it to

    // A file of 128 bytes is the table; a shorter one changes nothing.
    std::string path = home.root + "/SecureChInfo.dat";
    // 128 bytes are 32 channels of 4 bytes. Byte 4 * 7 = 28 is the low byte of entry 7 on a
    // little-endian machine, so that channel reads 2. The rest are zero, which replaces the 9 set
    // in channel 31.
    std::string bytes(128, '\0');
    bytes[4 * 7] = 2;
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_TRUE(info.LoadFromFile(path));
    EXPECT_EQ(info.GetValue(7), 2);
    EXPECT_EQ(info.GetValue(31), 0);
    // 100 bytes would fill 25 entries, channel 7 among them, with 0x01010101; the 2 still read
    // afterwards shows that this entry was not overwritten.
    std::ofstream(path, std::ios::binary) << std::string(100, '\1');
    EXPECT_FALSE(info.LoadFromFile(path));
    EXPECT_EQ(info.GetValue(7), 2);
    EXPECT_TRUE(info.Reset("SecureChInfo.dat", FALSE));
    EXPECT_EQ(info.GetValue(7), 0);
}
