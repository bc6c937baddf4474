// Sessions against the site simulator on 127.0.0.1: login, refusals, bad input from the site,
// lost links and disconnects.
#include "SessionFixture.h"
#include "WaitUntil.h"

#include "protocol/SiteCommands.h"
#include "qdb/QIFManager.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace
{
const char* const kGuid = "00112233445566778899aabbccddeeff";
const char* const kZone = "0f0e0d0c0b0a09080706050403020100";

std::string Hex(const BYTE* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The console, noting each thread that asks it whether its connect procedure is done.
class ConnectDoneAskers : public CFakeSessionConsole
{
public:
    BOOL IsConnectDone() const override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_threads.insert(GetCurrentThreadId());
        return CFakeSessionConsole::IsConnectDone();
    }
    std::set<DWORD> Threads() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_threads;
    }

private:
    mutable std::mutex m_lock;
    mutable std::set<DWORD> m_threads;
};

int LoginConnecting(CServiceManager& session, const char* password)
{
    session.SetConnecting();
    int result = session.Login("100-000", password);
    session.ClearConnecting();
    return result;
}
} // namespace

TEST_F(SessionTest, LoginKeepsIdVersionTimeZoneAndModel)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--version", "4.120 Alpha4", "--model", "7", "--overlay", "1", "--guid",
                           kGuid, "--timezone", kZone}));
    auto session = Connect(sim);
    ASSERT_TRUE(session);
    // The model goes to the session's own slot: the fixture's context is slot 0's meanwhile.
    struct SlotZero
    {
        SlotZero(CServiceManager* pSession, CSiteContext* pContext)
        {
            g_apServiceManager[0] = pSession;
            g_apSiteContext[0] = pContext;
        }
        ~SlotZero()
        {
            g_apServiceManager[0] = nullptr;
            g_apSiteContext[0] = nullptr;
        }
        SlotZero(const SlotZero&) = delete;
        SlotZero& operator=(const SlotZero&) = delete;
    } slot(session.get(), &m_context);
    EXPECT_EQ(session->IsConnected(), 1);
    ASSERT_EQ(LoginConnecting(*session, "8067"), 1);
    EXPECT_EQ(session->GetLoginResult(), 1);
    EXPECT_EQ(session->GetLastLoginReply(), SITE_CMD_LOGIN_OK);
    EXPECT_EQ(session->GetSiteVersion(), "4.120 Alpha4");
    const GUID siteId = session->GetSiteSUID();
    EXPECT_EQ(Hex(reinterpret_cast<const BYTE*>(&siteId), 16), kGuid);
    BYTE zone[16];
    ASSERT_TRUE(session->GetSiteTimeZone(zone));
    EXPECT_EQ(Hex(zone, 16), kZone);
    EXPECT_EQ(m_context.m_nSiteModel, 7);
    EXPECT_EQ(m_context.m_bOverlaySite, 1);
    EXPECT_EQ(m_context.m_bOverlayUnknown, 0);
    EXPECT_EQ(session->IsNewIndexProtocol(), 1);
    EXPECT_TRUE(session->IsSiteVersionAtLeast("4.120 Alpha4"));
    EXPECT_FALSE(session->SupportsSetupInMemory());

    EXPECT_TRUE(session->Disconnect());
    EXPECT_EQ(session->IsConnected(), 0);
    EXPECT_EQ(session->GetLoginResult(), 0);
    EXPECT_TRUE(session->Disconnect()); // a second disconnect only ends the thread
    Pump(200);
    EXPECT_TRUE(s_closed.empty()); // a disconnect is not a lost site
}

TEST_F(SessionTest, LoginResultsAndRefusals)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* password;
        int result;
        int lastReply;
        BOOL overUsers, inSetup, noModem;
        int newIndex;
    } cases[] = {
        {{}, "8067", 1, 201, 0, 0, 0, 1},
        {{}, "wrong", 0, 206, 0, 0, 0, 0},
        {{"--code", "555-555"}, "8067", 0, 207, 0, 0, 0, 0},
        {{"--busy"}, "8067", 0, 208, 0, 0, 0, 0},
        {{"--max-users", "0"}, "8067", 0, 201, 1, 0, 0, 0},
        {{"--in-setup"}, "8067", 0, 201, 0, 1, 0, 0},
        {{"--no-modem"}, "8067", 0, 201, 0, 0, 1, 0},
        {{"--version", "4.030"}, "8067", 1, 201, 0, 0, 0, 1},
        {{"--version", "4.029 Patch9"}, "8067", 1, 201, 0, 0, 0, 0},
        {{"--version", "10.0"}, "8067", 1, 201, 0, 0, 0, 0}, // compared as text
    };
    for (const auto& c : cases)
    {
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start(c.args));
        auto session = Connect(sim);
        ASSERT_TRUE(session);
        EXPECT_EQ(LoginConnecting(*session, c.password), c.result) << c.lastReply;
        EXPECT_EQ(session->GetLoginResult(), c.result);
        EXPECT_EQ(session->GetLastLoginReply(), c.lastReply);
        EXPECT_EQ(session->IsOverUserLimit(), c.overUsers);
        EXPECT_EQ(session->IsSiteInSetup(), c.inSetup);
        EXPECT_EQ(session->IsModemNotUsed(), c.noModem);
        EXPECT_EQ(session->IsNewIndexProtocol(), c.newIndex);
        BYTE zone[16];
        EXPECT_FALSE(session->GetSiteTimeZone(zone));
        session->Disconnect();
    }
}

TEST_F(SessionTest, ARefusalFlagDoesNotOutliveItsLogin)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--max-users", "1"}));
    auto first = Connect(sim);
    auto second = Connect(sim);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(LoginConnecting(*first, "8067"), 1);
    EXPECT_EQ(LoginConnecting(*second, "8067"), 0);
    EXPECT_TRUE(second->IsOverUserLimit());
    first->Disconnect();
    // Refused again until the site has noticed the first station is gone.
    EXPECT_TRUE(WaitUntil([&] { return LoginConnecting(*second, "8067") == 1; }));
    EXPECT_FALSE(second->IsOverUserLimit());
    second->Disconnect();
}

TEST_F(SessionTest, SeveralSessionsToOneSite)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start());
    std::vector<std::unique_ptr<CServiceManager>> sessions;
    for (int i = 0; i < 4; ++i)
    {
        sessions.push_back(Connect(sim));
        ASSERT_TRUE(sessions.back());
    }
    // The station logs in one site at a time; all four stay connected side by side.
    for (auto& s : sessions)
        EXPECT_EQ(s->Login("100-000", "8067"), 1);
    for (auto& s : sessions)
        EXPECT_EQ(s->IsConnected(), 1);
    for (auto& s : sessions)
        s->Disconnect();
    Pump(100);
    EXPECT_TRUE(s_closed.empty());
}

TEST_F(SessionTest, RepliesAfterTheirTimeOutNeverAnswerALaterLogin)
{
    // The first login waits 1 s; the site answers it within the next 1 s, in which a late answer
    // is taken for the timed-out login: either held by the site until the next login has come
    // (it arrives while that login waits, just before that login's own answer), or 1.5 s after
    // the first login, while no login waits (the next comes 1 s after the time-out). Half a
    // second apart at least on every side, whatever the machine's load.
    for (bool waitForStale : {false, true})
    {
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start({"--fault", waitForStale ? "late:1500@200" : "held:10000@200"}));
        auto session = Connect(sim);
        ASSERT_TRUE(session);
        // The late answer is a refusal (wrong password); the next login is right.
        SetProtocolTimeoutScale(1000.0 / 30000);
        EXPECT_EQ(LoginConnecting(*session, "wrong"), 0);
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        if (waitForStale)
            Sleep(1000); // the stale refusal arrives while no login waits
        // Otherwise it arrives while this login waits, just before this login's own answer.
        EXPECT_EQ(LoginConnecting(*session, "8067"), 1) << waitForStale;
        EXPECT_EQ(session->GetLastLoginReply(), SITE_CMD_LOGIN_OK);
        session->Disconnect();
    }
}

TEST_F(SessionTest, BadRepliesAreRefusedWithoutHarm)
{
    struct Case
    {
        const char* fault;
        bool linkCloses;
        int firstLogin;
    } cases[] = {
        {"oversized@200", true, 0},      // a length beyond the bound: nothing allocated
        {"negative@200", true, 0},       // a negative length
        {"no-nul@200", false, 0},        // part 1 text without its NUL
        {"short-reply@200", false, 0},   // site id of 8 bytes
        {"empty-text@200", false, 1},    // an empty part 1: a text without keys
        {"unknown-first@200", false, 1}, // an unknown command is taken and ignored
    };
    for (const auto& c : cases)
    {
        s_closed.clear();
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start({"--fault", c.fault}));
        auto session = Connect(sim);
        ASSERT_TRUE(session);
        {
            // A refused reply leaves the login to its time-out.
            std::optional<ExpiringWaits> expiring;
            if (c.firstLogin == 0)
                expiring.emplace();
            EXPECT_EQ(session->Login("100-000", "8067"), c.firstLogin) << c.fault;
        }
        if (c.linkCloses)
        {
            Pump(3000, 1);
            EXPECT_EQ(s_closed.size(), 1u) << c.fault;
            EXPECT_EQ(session->IsConnected(), 0) << c.fault;
        }
        else
        {
            EXPECT_EQ(session->IsConnected(), 1) << c.fault;
            EXPECT_EQ(session->Login("100-000", "8067"), 1) << c.fault;
            Pump(50);
            EXPECT_TRUE(s_closed.empty()) << c.fault;
        }
        session->Disconnect();
    }
}

TEST_F(SessionTest, ALostSiteGivesExactlyOneClosedMessage)
{
    enum How
    {
        Killed,
        CutMidBody,
        BothLinksDropped
    };
    for (How how : {Killed, CutMidBody, BothLinksDropped})
    {
        s_closed.clear();
        SiteSimProcess sim;
        std::vector<std::string> args;
        if (how == CutMidBody)
            args = {"--fault", "close-mid-body@200"};
        if (how == BothLinksDropped)
            args = {"--fault", "drop@200"};
        ASSERT_TRUE(sim.Start(args));
        auto session = Connect(sim);
        ASSERT_TRUE(session);
        int id = session->GetConnectionId();
        if (how == Killed)
        {
            ASSERT_EQ(session->Login("100-000", "8067"), 1);
            sim.Kill(SIGKILL);
        }
        else
        {
            ExpiringWaits expiring;
            EXPECT_EQ(session->Login("100-000", "8067"), 0);
        }
        Pump(3000, 1);
        Pump(300); // and no second one
        ASSERT_EQ(s_closed.size(), 1u) << how;
        EXPECT_EQ(s_closed[0], WPARAM(id));
        EXPECT_EQ(session->IsConnected(), 0);
        EXPECT_EQ(session->GetLoginResult(), 0);
        EXPECT_TRUE(session->Disconnect()); // after the close: only ends the thread
        Pump(100);
        EXPECT_EQ(s_closed.size(), 1u);
    }
}

TEST_F(SessionTest, ALinkLostWhileConnectingIsLeftToTheConnector)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--fault", "drop@200"}));
    auto session = Connect(sim);
    ASSERT_TRUE(session);
    session->SetConnecting();
    {
        ExpiringWaits expiring;
        EXPECT_EQ(session->Login("100-000", "8067"), 0);
    }
    Pump(300);
    EXPECT_TRUE(s_closed.empty());
    EXPECT_EQ(session->IsConnected(), 1); // the caller closes it
    EXPECT_TRUE(session->Disconnect());
    session->ClearConnecting();
    Pump(100);
    EXPECT_TRUE(s_closed.empty());
}

// The end of a connect replaces the site information while the console, the live decode thread
// and the stream worker read it: each reader has a whole record, and keeps the one it was handed
// when the next connect replaces it.
TEST_F(SessionTest, TheSiteInformationIsReplacedWholeWhileOthersReadIt)
{
    CServiceManager session;
    const auto record = [](DWORD n)
    {
        tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
        snprintf(info.szSiteCode, sizeof info.szSiteCode, "site-%u", n);
        info.dwCameraCount = n;
        CQIFManager manager;
        manager.SetSiteInformation(info);
        return manager;
    };
    const std::shared_ptr<const CQIFManager> before = session.GetIFManager();
    constexpr DWORD kConnects = 200;
    std::atomic<bool> done{false};
    std::thread connecting(
        [&]
        {
            for (DWORD n = 1; n <= kConnects; ++n)
                session.SetIFManager(record(n));
            done = true;
        });
    int torn = 0;
    while (!done)
    {
        const std::shared_ptr<const CQIFManager> info = session.GetIFManager();
        const tagQDBSITEINFORMATION_3& site = *info->GetSiteInformation();
        if (site.dwCameraCount != 0 &&
            std::string(site.szSiteCode) != "site-" + std::to_string(site.dwCameraCount))
            ++torn;
    }
    connecting.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(before->GetSiteInformation()->dwCameraCount, 0u);
    EXPECT_STREQ(session.GetIFManager()->GetSiteInformation()->szSiteCode, "site-200");
}

// The console reads a session's code and folders on its own thread while the connecting thread
// writes them: every read gives the folder of before the connect or the connected site's, whole.
TEST_F(SessionTest, TheSiteCodeAndFoldersReadWholeWhileAConnectWritesThem)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({}));
    CServiceManager session;
    session.SetSiteIndex(0);
    const std::string before = session.GetRemoteFolder();
    std::atomic<bool> done{false};
    int connected = -1;
    // As the connect dialog's worker runs it: the links, the login, then the code and address.
    std::thread connecting(
        [&]
        {
            session.SetConnecting();
            connected = session.Connect("127.0.0.1", sim.VideoPort(), sim.ControlPort(), "100-000",
                                        nullptr);
            if (connected == 0)
            {
                session.Login("100-000", "8067");
                session.SetSiteCode("100-000");
                session.SetSiteAddress("127.0.0.1");
            }
            session.ClearConnecting();
            done = true;
        });
    std::set<std::string> folders;
    std::set<std::string> codes;
    std::set<std::string> addresses;
    // Each read is whole; two reads are two moments (the code may come between them).
    while (!done)
    {
        folders.insert(session.GetRemoteFolder());
        codes.insert(session.GetSiteCode());
        addresses.insert(session.GetSiteAddress());
        session.GetTempFolder();
        std::this_thread::yield();
    }
    connecting.join();
    ASSERT_EQ(connected, 0);
    const std::string after = session.GetRemoteFolder();
    EXPECT_NE(after.find("\\remote\\100-000\\"), std::string::npos) << after;
    EXPECT_NE(after, before);
    folders.erase(before);
    folders.erase(after);
    EXPECT_TRUE(folders.empty()) << "a folder between the two: " << *folders.begin();
    codes.erase("");
    codes.erase("100-000");
    EXPECT_TRUE(codes.empty()) << "a code between the two: " << *codes.begin();
    addresses.erase("");
    addresses.erase("127.0.0.1");
    EXPECT_TRUE(addresses.empty()) << "an address between the two: " << *addresses.begin();
    session.Disconnect();
}

TEST_F(SessionTest, ConnectFailsWhenALinkIsRefusedAndStoresDefaultPorts)
{
    // A port nobody listens on: bound, then released.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    int deadPort = ntohs(addr.sin_port);
    close(sock);

    HKEY key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\PORT\\", 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS)
    {
        RegDeleteValue(key, "Main_Control_Port");
        RegDeleteValue(key, "Main_Video_Port");
        RegCloseKey(key);
    }

    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start());
    CServiceManager session;
    EXPECT_EQ(session.Connect("127.0.0.1", deadPort, sim.ControlPort(), "100-000", nullptr), -1);
    EXPECT_EQ(session.IsConnected(), 0);
    session.Disconnect();

    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\PORT\\", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    for (auto [name, value] :
         {std::pair{"Main_Control_Port", "8080"}, std::pair{"Main_Video_Port", "8081"}})
    {
        char text[16] = {};
        DWORD size = sizeof text;
        EXPECT_EQ(
            RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
        EXPECT_STREQ(text, value);
    }
    RegCloseKey(key);
}

TEST_F(SessionTest, VideoPacketsWaitUntilTheConsoleHasCompletedTheConnect)
{
    // A site of our own on 127.0.0.1 that answers the login on the video link.
    int ports[2] = {};
    int listeners[2];
    for (int i = 0; i < 2; ++i)
    {
        listeners[i] = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listeners[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listeners[i], 1);
        socklen_t len = sizeof a;
        getsockname(listeners[i], reinterpret_cast<sockaddr*>(&a), &len);
        ports[i] = ntohs(a.sin_port);
    }
    int peers[2] = {-1, -1};
    std::thread acceptor(
        [&]
        {
            for (int i = 0; i < 2; ++i)
                peers[i] = accept(listeners[i], nullptr, nullptr);
        });
    // The session waits on the console's gate itself: it never asks the console.
    ConnectDoneAskers console;
    console.m_bConnectDone = 0;
    g_pMainDlgLink = &console;
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", ports[1], ports[0], "100-000", nullptr), 0);
    acceptor.join();

    std::atomic<int> result{-1};
    std::thread login([&] { result = session.Login("100-000", "8067"); });
    std::string text = "SiteVersion \"4.130\"";
    std::string packet(12, '\0');
    tagPACKET_HEADER h{SITE_CMD_LOGIN_OK, int(text.size()) + 1, 16};
    std::memcpy(packet.data(), &h, 12);
    packet += text + '\0' + std::string(16, '\x01');
    ASSERT_EQ(send(peers[1], packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size()));
    Sleep(300);
    EXPECT_EQ(result, -1); // held in the video link
    console.m_bConnectDone = 1;
    login.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(session.GetSiteVersion(), "4.130");
    session.Disconnect();
    g_pMainDlgLink = &m_console;
    for (DWORD thread : console.Threads())
        EXPECT_EQ(thread, GetCurrentThreadId()) << "the session thread asked the console";
    for (int fd : {peers[0], peers[1], listeners[0], listeners[1]})
        close(fd);
}

// What a login leaves behind belongs to its connection: the reply owed by a login that timed
// out, and the time zone of the site, are gone when the session connects again.
TEST_F(SessionTest, ANewConnectionStartsWithNothingOfTheLastOne)
{
    SiteSimProcess silent, zoned, plain;
    ASSERT_TRUE(silent.Start({"--fault", "silence@200"}));
    ASSERT_TRUE(zoned.Start({"--timezone", "00112233445566778899aabbccddeeff"}));
    ASSERT_TRUE(plain.Start({}));
    CServiceManager session;
    session.SetSiteIndex(0);
    auto connect = [&](SiteSimProcess& sim) {
        return session.Connect("127.0.0.1", sim.VideoPort(), sim.ControlPort(), "100-000", nullptr);
    };
    BYTE zone[16];

    ASSERT_EQ(connect(silent), 0);
    {
        ExpiringWaits expiring;
        EXPECT_EQ(LoginConnecting(session, "8067"), 0);
    }
    session.Disconnect();
    ASSERT_EQ(connect(zoned), 0);
    EXPECT_EQ(LoginConnecting(session, "8067"), 1) << "the first answer of a new connection";
    EXPECT_TRUE(session.GetSiteTimeZone(zone));
    session.Disconnect();
    ASSERT_EQ(connect(plain), 0);
    EXPECT_EQ(LoginConnecting(session, "8067"), 1);
    EXPECT_FALSE(session.GetSiteTimeZone(zone)) << "the last site's time zone";
    session.Disconnect();
}

TEST_F(SessionTest, ASilentSiteCostsAtMostOneMoreTimeOut)
{
    // The site never answers the first login. The next answer that comes within one more
    // time-out is taken for the owed one and dropped; after that, answers count again.
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--fault", "silence@200"}));
    auto session = Connect(sim);
    ASSERT_TRUE(session);
    // Logins of 2 s: the answer to the second comes well inside the first one's extra 2 s.
    SetProtocolTimeoutScale(2000.0 / 30000);
    EXPECT_EQ(session->Login("100-000", "8067"), 0);
    EXPECT_EQ(session->Login("100-000", "8067"), 0);
    SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
    EXPECT_EQ(session->Login("100-000", "8067"), 1);
    EXPECT_EQ(session->IsConnected(), 1);
    session->Disconnect();
}
