/*
 * Checks the pool of site sessions through its globals: slots are allocated and released against a
 * fake console, while simulated sites answer the connects. Allocation makes the new slot current,
 * a connect then fills that slot, and a release acts on whichever slot is current, so the order of
 * these calls matters throughout. The fixture empties the pool after a test because the globals
 * outlive it. The last two tests need no session and check conversions from model, camera and
 * picture-size codes.
 */
#include "SimConnector.h"

#include "session/CommDrv.h"
#include "session/CommLAN.h"
#include "session/CommM.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "fakeconsole/FakeSessionConsole.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// The record is zeroed and the copies stop one byte short of their arrays, so both strings stay
// terminated however long the arguments are.
tagSITEINFO SiteRecord(const char* code, const char* address = "127.0.0.1")
{
    tagSITEINFO site{};
    site.wPassword = 8067;
    strncpy(site.szAddress, address, sizeof site.szAddress - 1);
    strncpy(site.szSiteCode, code, sizeof site.szSiteCode - 1);
    return site;
}

class SessionPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        ASSERT_TRUE(m_console.OpenWindow());
        m_console.m_pSiteConnector = &m_connector;
        m_console.m_bConnectDone = 1;
    }
    void TearDown() override
    {
        // A release makes a remaining slot current, or sets -1 when none is left, so repeating it
        // empties the pool however many slots a test left behind.
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        FreeSessionGlobals();
        SetProtocolTimeoutScale(1.0);
    }

    TempHome m_home;
    CFakeSessionConsole m_console;
    SimConnector m_connector;
};
} // namespace

TEST_F(SessionPoolTest, FirstAllocationAndReleaseOfTheOnlySlot)
{
    EXPECT_EQ(AllocateSiteSession(&m_console), 0);
    EXPECT_EQ(g_pMainDlgLink, &m_console);
    EXPECT_EQ(g_nCurrentSite, 0);
    EXPECT_EQ(g_nLastSite, 0);
    ASSERT_NE(g_pServiceManager, nullptr);
    // A first allocation starts with model 1032; one made while another slot is in use starts with
    // 2000, as the end of the test shows.
    EXPECT_EQ(g_pSiteContext->m_nSiteModel, 1032);
    EXPECT_EQ(g_pSiteContext->m_tileSet.GetSize(), 36);
    // No modem settings file: the station is on the LAN.
    EXPECT_TRUE(g_bLanMode);
    ASSERT_NE(g_pCommDrv, nullptr);
    ASSERT_NE(g_pCommM, nullptr);
    CCommM* modem = g_pCommM;

    m_console.m_adwStreamMask[0] = 5;
    ReleaseSiteSession();
    EXPECT_EQ(g_nCurrentSite, -1);
    EXPECT_EQ(g_nLastSite, -1);
    EXPECT_EQ(g_pServiceManager, nullptr);
    EXPECT_EQ(g_pSiteContext, nullptr);
    EXPECT_EQ(m_console.m_adwStreamMask[0], 0u);

    // The next allocation is a first one again, but the modem objects stay as they were.
    EXPECT_EQ(AllocateSiteSession(&m_console), 0);
    EXPECT_EQ(g_pSiteContext->m_nSiteModel, 1032);
    EXPECT_EQ(g_pCommM, modem);
    EXPECT_EQ(AllocateSiteSession(&m_console), 1);
    EXPECT_EQ(g_pSiteContext->m_nSiteModel, 2000);
}

TEST_F(SessionPoolTest, ReleaseMovesLaterSlotsDownAndRenumbersThem)
{
    CServiceManager* sessions[3];
    CUserManagementClient* clients[3];
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(AllocateSiteSession(&m_console), i);
        sessions[i] = g_pServiceManager;
        // A client that never connected: enough to see it moved or deleted.
        clients[i] = new CUserManagementClient("127.0.0.1", 1);
        g_apUserMgmtClient[i] = clients[i];
        // The values tell where they came from: the flag is true for slot 2 alone, and the masks
        // are 0x10, 0x20 and 0x40. Finding 0x40 and 1002 in slot 1 later means that the entries of
        // slot 2 moved there.
        g_abUserMgmtSite[i] = i == 2;
        m_console.m_adwStreamMask[i] = 0x10u << i;
        m_console.m_aLastAlive[i] = 1000 + i;
    }
    // Older LAN links on the first and the last slot; a slot holds one.
    CCommLAN* links[3] = {new CCommLAN, nullptr, new CCommLAN};
    EXPECT_TRUE(AttachCommandLink(0, links[0]));
    EXPECT_TRUE(AttachCommandLink(2, links[2]));
    // This link lives on the stack, so the pool must not keep it: slot 2 already has a link and
    // slot 3 was not allocated, and both attempts are refused.
    CCommLAN refused;
    EXPECT_FALSE(AttachCommandLink(2, &refused));
    EXPECT_FALSE(AttachCommandLink(3, &refused));
    EXPECT_EQ(g_pCommandLink, links[2]);

    // The middle slot goes: the last one moves into it and becomes current.
    SelectSiteSession(1);
    ReleaseSiteSession();
    EXPECT_EQ(g_nLastSite, 1);
    EXPECT_EQ(g_nCurrentSite, 1);
    EXPECT_EQ(g_pServiceManager, sessions[2]);
    // The session object itself moved, so its stored index must follow from 2 to 1.
    EXPECT_EQ(sessions[2]->GetSiteIndex(), 1);
    EXPECT_EQ(g_apServiceManager[0], sessions[0]);
    EXPECT_EQ(g_apServiceManager[2], nullptr);
    EXPECT_EQ(g_apUserMgmtClient[1], clients[2]);
    EXPECT_TRUE(g_abUserMgmtSite[1]);
    EXPECT_FALSE(g_abUserMgmtSite[2]);
    EXPECT_EQ(m_console.m_adwStreamMask[1], 0x40u);
    EXPECT_EQ(m_console.m_aLastAlive[1], 1002);
    EXPECT_EQ(m_console.m_adwStreamMask[2], 0u);
    EXPECT_EQ(g_apCommandLink[1], links[2]);
    EXPECT_EQ(g_pCommandLink, links[2]);
    EXPECT_EQ(links[2]->GetSessionSlot(), 1);
    EXPECT_EQ(g_apCommandLink[2], nullptr);

    // The last slot goes: the one before becomes current, nothing moves.
    ReleaseSiteSession();
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_EQ(g_nCurrentSite, 0);
    EXPECT_EQ(g_pServiceManager, sessions[0]);
    EXPECT_EQ(g_apUserMgmtClient[0], clients[0]);
    EXPECT_EQ(g_pCommandLink, links[0]);
}

// A connect's worker logs its site in while the console switches the current slot (as it does
// to release another site that closed): the model of the reply goes to the session's own slot.
TEST_F(SessionPoolTest, ALoginStoresTheModelInItsOwnSlotWhicheverIsCurrent)
{
    SiteSimProcess sims[2];
    const char* codes[2] = {"100-001", "100-002"};
    const char* models[2] = {"1004", "1016"};
    for (int s = 0; s < 2; ++s)
    {
        ASSERT_TRUE(sims[s].Start({"--code", codes[s], "--model", models[s]}));
        m_connector.sites[codes[s]] = &sims[s];
        ASSERT_EQ(AllocateSiteSession(&m_console), s);
        tagSITEINFO site = SiteRecord(codes[s]);
        ASSERT_EQ(m_console.GetSiteConnector()->Reconnect(&site), 0) << s;
    }
    ASSERT_EQ(g_apSiteContext[0]->m_nSiteModel, 1004);
    ASSERT_EQ(g_apSiteContext[1]->m_nSiteModel, 1016);
    CServiceManager* second = g_apServiceManager[1];
    // The first slot stays current all through the login, then is made current on and off.
    for (bool flip : {false, true})
    {
        // The model is wiped so that 1016 can come from this login alone. Had the reply gone to
        // slot 0 because it was current, slot 1 would still hold 0.
        g_apSiteContext[1]->m_nSiteModel = 0;
        SelectSiteSession(0);
        std::atomic<bool> done{false};
        std::thread login(
            [&]
            {
                second->Login(codes[1], "8067");
                done = true;
            });
        // With flip false the loop ends at once and slot 0 stays current; with flip true it
        // selects 0, 1, 0, 1 and so on until the login has returned.
        for (int flips = 0; flip && !done; ++flips)
            SelectSiteSession(flips % 2);
        login.join();
        SelectSiteSession(0);
        CSessionPoolLock pool;
        EXPECT_EQ(g_apSiteContext[0]->m_nSiteModel, 1004) << flip;
        EXPECT_EQ(g_apSiteContext[1]->m_nSiteModel, 1016) << flip;
    }
}

TEST_F(SessionPoolTest, ThirtySixSessionsOnThreeSitesAndTheThirtySeventhRefused)
{
    SiteSimProcess sims[3];
    const char* codes[3] = {"100-001", "100-002", "100-003"};
    for (int s = 0; s < 3; ++s)
    {
        // Thirty-six slots dealt out over three sites make twelve sessions on each, so a simulator
        // has to admit twelve users.
        ASSERT_TRUE(sims[s].Start({"--code", codes[s], "--max-users", "12"}));
        m_connector.sites[codes[s]] = &sims[s];
    }
    for (int i = 0; i < MAX_SITE_SLOTS; ++i)
    {
        ASSERT_EQ(AllocateSiteSession(&m_console), i);
        tagSITEINFO site = SiteRecord(codes[i % 3]);
        ASSERT_EQ(m_console.GetSiteConnector()->Reconnect(&site), 0) << i;
        EXPECT_STREQ(g_pSiteContext->m_pSiteInfo->szSiteCode, codes[i % 3]);
    }
    // Kept to show that a refused allocation leaves the last session current.
    CServiceManager* last = g_pServiceManager;
    EXPECT_EQ(AllocateSiteSession(&m_console), -1);
    EXPECT_EQ(g_nLastSite, MAX_SITE_SLOTS - 1);
    EXPECT_EQ(g_nCurrentSite, MAX_SITE_SLOTS - 1);
    EXPECT_EQ(g_pServiceManager, last);
    for (CServiceManager* session : g_apServiceManager)
        EXPECT_TRUE(session->IsConnected());

    // Other threads read the pool while the user-interface thread releases slots.
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&]
            {
                while (!stop)
                {
                    // One lock covers a whole pass, so g_nLastSite and the pointers it bounds are
                    // read together. It is dropped between passes, which lets another thread that
                    // wants it get in.
                    CSessionPoolLock lock;
                    for (int i = 0; i <= g_nLastSite; ++i)
                        if (g_apServiceManager[i] && g_apSiteContext[i])
                            reads += g_apServiceManager[i]->IsConnected() +
                                     (g_apSiteContext[i]->m_pSiteInfo->szSiteCode[0] != 0);
                }
            });
    for (int i = 0; i < 30; ++i)
    {
        // The modulus is the number of slots still in use, so the index stays valid as the pool
        // shrinks: i = 1 gives 7 % 35 = 7, i = 5 gives 35 % 31 = 4, and i = 29 gives 203 % 7 = 0.
        SelectSiteSession((i * 7) % (g_nLastSite + 1));
        ReleaseSiteSession();
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    // Fails if the readers never got to look at a slot. The last index expected next follows from
    // 36 - 30 = 6 slots left.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(g_nLastSite, 5);
    for (int i = 0; i <= g_nLastSite; ++i)
    {
        EXPECT_EQ(g_apServiceManager[i]->GetSiteIndex(), i);
        EXPECT_TRUE(g_apServiceManager[i]->IsConnected());
    }
}

TEST(SiteContextTest, CountsFromModelAndCameraCodes)
{
    CSiteContext context;
    struct Case
    {
        int code, channels;
    } models[] = {{1, 16}, {2, 4}, {0, 8}, {3, 8}};
    for (const Case& c : models)
    {
        context.m_nModelCode = c.code;
        EXPECT_EQ(context.GetModelChannelCount(), c.channels) << c.code;
    }
    // Counts of 4, 8 and 16 are returned as stored; the other values tried, 0 and 32, fall back to
    // 8.
    Case cameras[] = {{4, 4}, {16, 16}, {8, 8}, {0, 8}, {32, 8}};
    for (const Case& c : cameras)
    {
        context.m_nCameraCount = c.code;
        EXPECT_EQ(context.GetCameraCount(), c.channels) << c.code;
    }
    // The models from 1004 to 1032 carry their count in the last two digits, but 4000 and 2000 do
    // not, so the count cannot be computed from the number.
    Case siteModels[] = {{1004, 4}, {4000, 4}, {1008, 8}, {1016, 16}, {1032, 32}, {2000, 8}};
    for (const Case& c : siteModels)
    {
        context.m_nSiteModel = c.code;
        EXPECT_EQ(context.GetChannelCountByModel(), c.channels) << c.code;
    }
}

TEST(SiteContextTest, PictureSizeConversions)
{
    struct Height
    {
        // The pairs sit on the edges of the ranges: 1 to 288 gives code 1, 577 to 1152 gives code
        // 2. The values outside them give 0, including the gap from 289 to 576 and the negative
        // one.
        int height, code;
    } heights[] = {{0, 0},   {-5, 0},  {1, 1},    {288, 1}, {289, 0},
                   {576, 0}, {577, 2}, {1152, 2}, {1153, 0}};
    for (const Height& h : heights)
        EXPECT_EQ(HeightToResolutionCode(h.height), h.code) << h.height;
    // A stored width falls in the same ranges; the second value is not read.
    for (const Height& w : heights)
        EXPECT_EQ(WidthToResolutionCode(w.height, 999), w.code) << w.height;

    struct Size
    {
        // Clearing frame halves the height for code 2, from 480 to 240, but not for 0 or 1. Code 7
        // gives the same size as 0, and 0x102 the same as 2, so its higher bit has no effect.
        int code;
        BOOL frame;
        LONG cx, cy;
    } sizes[] = {{0, TRUE, 320, 240},  {1, TRUE, 160, 120},     {2, TRUE, 640, 480},
                 {7, TRUE, 320, 240},  {0, FALSE, 320, 240},    {1, FALSE, 160, 120},
                 {2, FALSE, 640, 240}, {0x102, FALSE, 640, 240}};
    for (const Size& s : sizes)
    {
        SIZE size = ResolutionCodeToSize(s.code, s.frame);
        EXPECT_EQ(size.cx, s.cx) << s.code << " " << s.frame;
        EXPECT_EQ(size.cy, s.cy) << s.code << " " << s.frame;
    }
}
