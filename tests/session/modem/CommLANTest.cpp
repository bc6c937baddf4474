/*
 * Checks the older LAN link from its bytes on the wire up to what the console sees of it. The far
 * side is either a fake older site in a child process, which answers requests and serves files
 * from a folder, or a bare TCP peer that records commands and sends hand-made replies. Links
 * connect in the background and tell the console through window messages, so tests pump the
 * message queue until the expected state appears. Some links belong to slots of the session pool
 * and one stands outside it; both share the global current site and console pointers, which
 * TearDown releases after disconnecting.
 */
#include "session/CommLAN.h"

#include "FakeConsole.h"

#include "fakeconsole/FakeSessionConsole.h"
#include "session/CommandLink.h"
#include "session/OlderSiteMessages.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/LiveDisplay.h"

#include "win/Message.h"
#include "win/Path.h"

#include "DieWithParent.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// True for folders as well as files, since stat succeeds on both.
bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// The fake older site as a child process on 127.0.0.1.
class OldSite
{
public:
    ~OldSite()
    {
        // The test on m_pid matters: kill with -1 would signal every process the user may signal.
        // waitpid then reaps the child so that no zombie is left.
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Starts the program with its standard output on a pipe and learns the port from the first
    // line it prints. FALSE also covers a failed fork or exec: no writer is left on the pipe, and
    // the read ends with nothing.
    bool Start(const std::string& dir)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        // Taken before the fork, because in the child getpid would give the child's own number.
        const pid_t test = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0)
        {
            DieWithParent(test);
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::execl(OLDSITE_EXE, OLDSITE_EXE, "--dir", dir.c_str(), "--password", "pw",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Zeroed and read one byte short, so sscanf finds a terminated string.
        char buf[64] = {};
        ssize_t n = ::read(fds[0], buf, sizeof(buf) - 1);
        ::close(fds[0]);
        return n > 0 && std::sscanf(buf, "control_port: %d", &m_port) == 1;
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// Dispatches this thread's window messages until the condition holds or about timeoutMs
// one-millisecond rounds have passed. It does not report which of the two happened, so callers
// test the condition again afterwards. A condition that stays false turns it into a plain wait
// that keeps messages moving.
void Pump(const std::function<bool()>& until, int timeoutMs = 3000)
{
    for (int waited = 0; waited < timeoutMs && !until(); ++waited)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The console as the older LAN links ask it, on the console stand-in: what they report, the
// pictures they hand over and what they send or post to its window, in order.
class LanConsole : public CFakeSessionConsole
{
public:
    // The window procedure is static and finds its console through this pointer, so one console
    // can exist at a time.
    LanConsole() { s_pConsole = this; }
    ~LanConsole() override
    {
        // The window goes first, while the pointer its procedure uses is still set.
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
        s_pConsole = nullptr;
    }
    // User-interface thread: the window the links send and post to.
    BOOL CreateConsoleWindow()
    {
        if (m_hWnd)
            return TRUE;
        WNDCLASS wc{};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kWindowClass;
        ::RegisterClass(&wc); // a second registration fails harmlessly
        // A message-only window: it is never shown but takes both sent and posted messages.
        m_hWnd = ::CreateWindowEx(0, kWindowClass, "console", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
        return m_hWnd != nullptr;
    }

    void RefreshSiteControls() override { events.push_back("refresh " + Slot()); }
    void SetEmergencyTimer(BOOL bOn) override { m_bEmergencyTimer = bOn; }
    // The links ask whether the view is paused, so the flag is turned round.
    BOOL IsLiveViewPaused() const override { return !streaming; }
    BOOL StoreNowScreenPicture(int nSlot, int nIndex, const std::string& strPath) override
    {
        // A later picture for the same slot and index replaces the path, so the map holds the
        // newest one.
        stored[{nSlot, nIndex}] = strPath;
        return TRUE;
    }
    // The last picture handed over for the slot at the index; empty when none was.
    std::string StoredPath(int nSlot, int nIndex) const
    {
        const auto it = stored.find({nSlot, nIndex});
        return it == stored.end() ? std::string() : it->second;
    }
    // The site selected at the moment of the call, so a recorded event also shows which slot the
    // link had switched to.
    static std::string Slot() { return std::to_string(g_nCurrentSite); }

    std::vector<std::string> events;
    // Each entry is "slot:index" in order of arrival.
    std::vector<std::string> tiles;
    std::map<std::pair<int, int>, std::string> stored;
    // Atomic, so a link may read it from another thread while the test changes it.
    std::atomic<bool> streaming{false};
    BOOL m_bEmergencyTimer = FALSE;

private:
    static constexpr const char* kWindowClass = "NorvaleLanConsole";
    static inline LanConsole* s_pConsole = nullptr;

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Null once the console is gone; such messages get the default handling.
        LanConsole* console = s_pConsole;
        if (!console)
            return ::DefWindowProc(hWnd, message, wParam, lParam);
        // Marks events that arrive while the emergency timer is on, which makes the order of
        // switching it on and off visible in the event list.
        const std::string flagged = console->m_bEmergencyTimer ? " flagged" : "";
        if (message == WM_COMMAND && LOWORD(wParam) == IDC_DISCONNECT)
        {
            console->events.push_back("disconnect " + Slot() + flagged);
            return 0;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDC_CURRENT_SCREEN)
        {
            console->events.push_back("current screen" + flagged);
            return 0;
        }
        // wParam: picture index * 100 + slot.
        if (message == WM_SELECT_CAMERA_TILE && lParam == CAMERA_TILE_PICTURE)
        {
            // A wParam of 101 is picture 1 of slot 1 and is kept as "1:1": 101 % 100 gives the
            // slot and 101 / 100 the index.
            console->tiles.push_back(std::to_string(wParam % 100) + ":" +
                                     std::to_string(wParam / 100));
            return 0;
        }
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    }
};

// Frames are ignored; only the requests to redraw the live view are counted.
class CountingDisplay : public CLiveDisplay
{
public:
    void OnFrameReceived(CSessionConsole*, const BYTE*, CQFrame2*, const std::string&, const WORD*,
                         const CTime&, int, int) override
    {
    }
    void RedrawView() override { ++redraws; }
    int redraws = 0;
};

class CommLANTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site = m_home.root + "/site";
        ::mkdir(m_site.c_str(), 0755);
        m_console.folder = m_home.root + "/work";
        g_pOlderSiteConsole = &m_console;
        // Short waits, so that a peer that never answers holds up a test for seconds at most.
        m_lan.SetWaitSeconds(2, 1);
    }
    void TearDown() override
    {
        m_lan.Disconnect();
        // Releases slot after slot; -1 means no site is selected any more. The console pointer is
        // cleared only afterwards, because links going down may still use it.
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        FreeSessionGlobals();
        g_pOlderSiteConsole = nullptr;
    }
    // A session slot for a site at this address with its own older LAN link, connected to the
    // port; the pool owns the link.
    CCommLAN* AddSite(int port, DWORD shownCameras = 0)
    {
        // One window serves all slots, so only the first call creates it.
        if (!m_mainDlg.GetSafeHwnd())
        {
            EXPECT_TRUE(m_mainDlg.CreateConsoleWindow());
        }
        int slot = AllocateSiteSession(&m_mainDlg);
        // The address goes into the slot just allocated, which is the current one. A link without
        // a slot of its own is matched to its site by this address.
        std::strcpy(g_pSiteContext->m_pSiteInfo->szAddress, "127.0.0.1");
        g_pSiteContext->m_dwShownCameras = shownCameras;
        // Not deleted by the tests: once attached, the link lives until the pool releases its
        // slot.
        auto* link = new CCommLAN;
        link->SetWaitSeconds(2, 1);
        EXPECT_TRUE(AttachCommandLink(slot, link));
        link->Connect(port, "127.0.0.1");
        // Connect returns before the link is up, and the result arrives while messages are being
        // pumped.
        Pump([&] { return link->IsLinkUp() == TRUE; });
        EXPECT_TRUE(link->IsLinkUp());
        return link;
    }
    void ConnectTo(int port)
    {
        // Connects the fixture's own link, which belongs to no slot of the pool.
        m_lan.Connect(port, "127.0.0.1");
        Pump([&] { return m_lan.IsLinkUp() == TRUE; });
        ASSERT_TRUE(m_lan.IsLinkUp());
    }
    void SiteFile(const std::string& name, const std::string& data)
    {
        std::ofstream(m_site + "/" + name, std::ios::binary) << data;
    }

    TempHome m_home;
    std::string m_site;
    FakeConsole m_console;
    CCommLAN m_lan;
    LanConsole m_mainDlg;
};

// A bare TCP peer that keeps what the station sends.
class RawPeer
{
public:
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. A
    // thread accepts the one connection, so that the test can go on to connect from its own
    // thread.
    RawPeer()
    {
        m_server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_server, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(m_server, 1);
        socklen_t len = sizeof(a);
        ::getsockname(m_server, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Bounded waits: a station that never connects or never sends fails the test, not
        // the whole run.
        m_thread = std::thread(
            [this]
            {
                pollfd p{m_server, POLLIN, 0};
                if (::poll(&p, 1, 10000) != 1)
                    return;
                m_client = ::accept(m_server, nullptr, nullptr);
                timeval tv{10, 0};
                ::setsockopt(m_client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
            });
    }
    ~RawPeer()
    {
        // The thread uses both sockets, so it has to end before they are closed.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_client);
        ::close(m_server);
    }
    int Port() const { return m_port; }
    void Send(const void* data, size_t n)
    {
        // Joining the accepting thread makes sure that m_client is set; the same holds in Take.
        if (m_thread.joinable())
            m_thread.join();
        ::send(m_client, data, n, MSG_NOSIGNAL);
    }
    // Reads n bytes across as many segments as they come in. It returns fewer when the link closes
    // or ten seconds pass without data, so a missing command shows as a short string. Take(0)
    // returns at once.
    std::string Take(size_t n)
    {
        if (m_thread.joinable())
            m_thread.join();
        std::string s(n, '\0');
        size_t got = 0;
        while (got < n)
        {
            ssize_t r = ::recv(m_client, s.data() + got, n - got, 0);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        s.resize(got);
        return s;
    }

private:
    int m_server = -1;
    int m_client = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

TEST_F(CommLANTest, CommandsOnTheWire)
{
    RawPeer peer;
    ConnectTo(peer.Port());
    EXPECT_TRUE(m_lan.ManualControl(3, TRUE));
    // Eight header bytes come before the text: a 16-bit command number, a 16-bit sequence and a
    // 32-bit length, low byte first. Here they are command 9, sequence 0 and length 4 for "03ON".
    // The explicit size of 12 is needed because the bytes contain zeros.
    EXPECT_EQ(std::string("\x09\0\0\0\x04\0\0\0"
                          "03ON",
                          12),
              peer.Take(12));
    EXPECT_TRUE(m_lan.SendCommand15("HELLO"));
    EXPECT_EQ(std::string("\x0f\0\0\0\x05\0\0\0"
                          "HELLO",
                          13),
              peer.Take(13));
    EXPECT_TRUE(m_lan.RequestCurrentScreen(2));
    // A short command is the header alone, with a camera mask in its last two bytes: camera 2
    // gives 1 << 2 = 4.
    EXPECT_EQ(std::string("\x03\0\0\0\0\0\x04\0", 8), peer.Take(8)) << "a short command";
    EXPECT_TRUE(m_lan.SendPantiltControl(-1, 9, 10));
    // The text is -1 as "-0001", then "9" and "10". The sequence bytes 23 4e read low byte first
    // as 0x4e23, which is 20003.
    EXPECT_EQ(std::string("\x0e\0\x23\x4e\x08\0\0\0"
                          "-0001910",
                          16),
              peer.Take(16))
        << "sequence 20003";
    EXPECT_TRUE(m_lan.RequestPantiltContolStatus(7));
    EXPECT_EQ(std::string("\x07\0\0\0\x02\0\0\0"
                          "07",
                          10),
              peer.Take(10));

    // Command numbers outside the list leave the header as it was.
    m_lan.SetCommand(17, 1, "x");
    // Still the 7 of the pan/tilt status request just sent.
    EXPECT_EQ(7, m_lan.GetCommandHeader().command);
    m_lan.SetShortCommand(18, 1);
    EXPECT_EQ(7, m_lan.GetCommandHeader().command);
}

TEST_F(CommLANTest, SequenceWrapsAndClosedLinkRefuses)
{
    EXPECT_FALSE(m_lan.ManualControl(1, TRUE));
    EXPECT_FALSE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    EXPECT_TRUE(m_lan.RequestNowScreenAll()) << "sent without the link test";
    // A new link starts at 20002, whereas the wrap after 20100 below goes to 20001.
    EXPECT_EQ(20002u, m_lan.GetSequence());
    EXPECT_EQ(20003u, m_lan.NextSequence());
    while (m_lan.GetSequence() < 20100)
        m_lan.NextSequence();
    EXPECT_EQ(20001u, m_lan.NextSequence());
}

TEST_F(CommLANTest, RequestsAgainstTheOlderSite)
{
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    ConnectTo(site.Port());
    EXPECT_TRUE(m_lan.Login("pw", ""));
    // A refused login leaves the link usable, as the requests that follow on it show.
    EXPECT_FALSE(m_lan.Login("wrong", ""));
    int version = 0;
    EXPECT_TRUE(m_lan.GetSiteVersion(&version));
    EXPECT_EQ(4012, version);
    std::string dates;
    EXPECT_TRUE(m_lan.GetSearchDates(&dates));
    EXPECT_EQ("20261201,20261205", dates);

    // Unasked acknowledgements: control outputs and pan/tilt status.
    EXPECT_TRUE(m_lan.RequestControlStatus());
    // This request does not wait for its answer. The acknowledgement is read here, by its command
    // number, and ProcessAck then passes it on to the console.
    ASSERT_TRUE(m_lan.ReceiveCommandAck(8));
    EXPECT_TRUE(m_lan.ProcessAck());
    EXPECT_EQ(5u, m_console.outputs.back());
    EXPECT_TRUE(m_lan.RequestPantiltContolStatus(3));
    ASSERT_TRUE(m_lan.ReceiveCommandAck(7));
    EXPECT_TRUE(m_lan.ProcessAck());
    EXPECT_EQ("03:9", m_console.ptz.back());
}

TEST_F(CommLANTest, FilesOnDataConnections)
{
    std::string index(100000, '\0');
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = static_cast<char>(i * 7);
    SiteFile("day.idx", index);
    SiteFile("SSYSTEM.DAT", "setup");
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    ConnectTo(site.Port());

    std::string local = m_home.root + "/day.idx";
    EXPECT_TRUE(m_lan.ReceiveIndexFile("day.idx", local.c_str()));
    EXPECT_EQ(index, ReadAll(local));
    EXPECT_FALSE(m_lan.ReceiveIndexFile("none.idx", (m_home.root + "/none.idx").c_str()));
    EXPECT_FALSE(Exists(m_home.root + "/none.idx")) << "NO_INDEX writes nothing";

    EXPECT_TRUE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    // The link keeps its folder in Windows form, so the path is translated before the file is
    // read.
    EXPECT_EQ("setup", ReadAll(win::NativePath(m_lan.GetSiteRemoteFolder() + "\\SSYSTEM.DAT")));
    EXPECT_TRUE(m_lan.ReceiveCapture("missing.jpg")) << "NO_CAP is an answer, not a failure";

    std::string upload = m_home.root + "/up.cfg";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // SendFile opens the file.
    std::ofstream(upload, std::ios::binary) << "uploaded bytes";
    EXPECT_TRUE(m_lan.SendFile(upload.c_str(), "up.cfg"));
    // SendFile can return before the site has written its copy, so the test waits for the content
    // to appear.
    WaitUntil([&] { return !ReadAll(m_site + "/upload/up.cfg").empty(); });
    EXPECT_EQ("uploaded bytes", ReadAll(m_site + "/upload/up.cfg"));
}

TEST_F(CommLANTest, CurrentScreenSetsGoToTheConsoleWhileTheLiveViewStreams)
{
    SiteFile("now01.jpg", std::string(5000, 'a'));
    SiteFile("now02.jpg", std::string(300, 'b'));
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    // Mask 0x3 has bits 0 and 1 set, one for each of the two pictures.
    CCommLAN* link = AddSite(site.Port(), 0x3);
    m_mainDlg.streaming = true;

    // While the live view streams, every set is filed, shown and followed by the next request.
    ASSERT_TRUE(link->RequestNowScreenAll());
    // Four tiles make two complete sets, and the second set shows that the link asked again by
    // itself.
    Pump([&] { return m_mainDlg.tiles.size() >= 4; });
    ASSERT_GE(m_mainDlg.tiles.size(), 4u);
    // Further sets may have arrived by now, so only the first four tiles are compared.
    EXPECT_EQ((std::vector<std::string>{"0:0", "0:1", "0:0", "0:1"}),
              std::vector<std::string>(m_mainDlg.tiles.begin(), m_mainDlg.tiles.begin() + 4));
    const std::string second = m_mainDlg.StoredPath(0, 1);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::string(300, 'b'), ReadAll(win::NativePath(second)));

    // Once the live view stops, the set in flight is not kept and no further one is asked for.
    m_mainDlg.streaming = false;
    size_t shown = m_mainDlg.tiles.size();
    Pump([&] { return !Exists(win::NativePath(second)); });
    EXPECT_FALSE(Exists(win::NativePath(second)));
    // Keeps messages moving for a while, so a set that was wrongly asked for would have time to
    // show up.
    Pump([] { return false; }, 200);
    EXPECT_EQ(shown, m_mainDlg.tiles.size());
}

TEST_F(CommLANTest, WithSeveralSitesTheConsoleTakesEachPictureAtOnce)
{
    SiteFile("now01.jpg", "first");
    SiteFile("now02.jpg", "second");
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    ASSERT_TRUE(m_mainDlg.CreateConsoleWindow());
    // Takes slot 0 without a link, so the connected site becomes slot 1 and the pool holds several
    // sites.
    AllocateSiteSession(&m_mainDlg);
    CCommLAN* link = AddSite(site.Port(), 0x3);
    m_mainDlg.streaming = true;

    ASSERT_TRUE(link->RequestNowScreenAll());
    ASSERT_TRUE(link->ReceiveCommandAck(3));
    // FALSE is the answer for this acknowledgement even though both pictures reach the console.
    EXPECT_FALSE(link->ProcessAck());
    // Sent, not posted: both pictures are with the console when the set is done.
    EXPECT_EQ((std::vector<std::string>{"1:0", "1:1"}), m_mainDlg.tiles);
    EXPECT_EQ("first", ReadAll(win::NativePath(m_mainDlg.StoredPath(1, 0))));
    EXPECT_EQ("second", ReadAll(win::NativePath(m_mainDlg.StoredPath(1, 1))));
    EXPECT_EQ("", m_mainDlg.StoredPath(0, 0)) << "slot 0 has no pictures";
    m_mainDlg.streaming = false;
}

TEST_F(CommLANTest, BrokenCurrentScreenSetsAreRefused)
{
    struct Case
    {
        const char* what;
        int32_t count;
        int32_t size;
        const char* name;
        // Whether the link is expected to answer the broken set with a fresh request.
        bool requestedAgain;
    };
    const Case cases[] = {
        {"too many images", 17, 4, "a.jpg", false},
        {"a negative size", 1, -1, "a.jpg", true},
        {"a name leaving its folder", 1, 4, "../evil.jpg", true},
    };
    for (const Case& c : cases)
    {
        // A new peer and link for each case, so bytes left unread after a refusal cannot reach the
        // next one.
        RawPeer peer;
        CCommLAN link;
        link.SetWaitSeconds(1, 1);
        link.Connect(peer.Port(), "127.0.0.1");
        Pump([&] { return link.IsLinkUp() == TRUE; });
        ASSERT_TRUE(link.IsLinkUp()) << c.what;

        // The set is built by hand: an acknowledgement for command 3, a header describing the
        // pictures, then four bytes of picture data. Only the first size and name are filled in,
        // even for a count of 17.
        LAN_ACK_HEADER ack{3, 0};
        LAN_NOWSCREEN_HEADER header{};
        header.count = c.count;
        header.sizes[0] = c.size;
        std::strcpy(header.names[0], c.name);
        peer.Send(&ack, sizeof(ack));
        peer.Send(&header, sizeof(header));
        peer.Send("evil", 4);
        ASSERT_TRUE(link.ReceiveCommandAck(3)) << c.what;
        EXPECT_FALSE(link.NowScreenProcess()) << c.what;
        EXPECT_FALSE(Exists(m_home.root + "/evil.jpg")) << c.what;
        EXPECT_FALSE(Exists(m_home.root + "/drives")) << c.what;
        // A picture that cannot be filed asks for the set again; a header that cannot be
        // followed does not.
        std::string again = peer.Take(c.requestedAgain ? 8 : 0);
        EXPECT_EQ(c.requestedAgain ? 8u : 0u, again.size()) << c.what;
        link.Disconnect();
    }
}

TEST_F(CommLANTest, CommandTenToEverySiteShowingCamerasAndTheSlotsCameraMask)
{
    RawPeer first, second, fourth;
    // The mask 0x5, cameras 0 and 2, comes back in the last request of this test.
    CCommLAN* link0 = AddSite(first.Port(), 0x5);
    AddSite(second.Port());
    // Slot 1 shows nothing but lies below slot 2, the last one showing cameras; slot 2 has no
    // link; slot 3 lies above it.
    AllocateSiteSession(&m_mainDlg);
    CCommLAN* link3 = AddSite(fourth.Port());
    // These bits mark slots 0 and 2 as showing cameras, which makes slot 2 the last slot command
    // 10 has to reach.
    g_apSiteContext[0]->m_tileSet.SetBit(0, TRUE);
    g_apSiteContext[2]->m_tileSet.SetBit(5, TRUE);
    ASSERT_EQ(nullptr, g_apCommandLink[2]);

    EXPECT_TRUE(CCommLAN::SendCommand10ToAll());
    // Command 10 with sequence 0x4e22, which is 20002, and a text of one space.
    const std::string ten("\x0a\0\x22\x4e\x01\0\0\0 ", 9);
    EXPECT_EQ(ten, first.Take(9));
    EXPECT_EQ(ten, second.Take(9));
    // Bytes arrive in the order sent, so if command 10 had gone to this site it would be read here
    // ahead of command 15.
    EXPECT_TRUE(link3->SendCommand15("X"));
    EXPECT_EQ(std::string("\x0f\0\0\0\x01\0\0\0X", 9), fourth.Take(9)) << "no command 10";

    EXPECT_TRUE(link0->RequestNowScreenAll());
    EXPECT_EQ(std::string("\x03\0\0\0\0\0\x05\0", 8), first.Take(8));
}

TEST_F(CommLANTest, ADroppedSiteAmongSeveralIsDisconnectedAndTheLiveViewRestarted)
{
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    CountingDisplay display;
    m_mainDlg.m_pDisplayManager = &display;
    // Both sites answer at the same address: the slot is the one holding the dropped link.
    CCommLAN* first = AddSite(site.Port());
    CCommLAN* second = AddSite(site.Port());
    // The other site is made current, so the drop has to find and select the right slot by itself.
    SelectSiteSession(0);
    ASSERT_EQ(first, g_pCommandLink);

    // The fake site closes the link on this text.
    EXPECT_TRUE(second->SendCommand15("BYE"));
    Pump([&] { return m_mainDlg.events.size() >= 3; });
    // The link selects slot 1 before it refreshes. The emergency timer is on while the disconnect
    // command arrives and off again before the current screen is asked for.
    EXPECT_EQ((std::vector<std::string>{"refresh 1", "disconnect 1 flagged", "current screen"}),
              m_mainDlg.events);
    EXPECT_EQ(1, g_nCurrentSite);
    EXPECT_EQ(second, g_pCommandLink);
    EXPECT_EQ(1, display.redraws);
    EXPECT_FALSE(second->IsLinkUp());
    EXPECT_TRUE(first->IsLinkUp());
    // With another site still connected the user gets no message box text.
    EXPECT_TRUE(m_console.messages.empty());
    // The display is local and ends before the fixture's TearDown, which still uses the console.
    m_mainDlg.m_pDisplayManager = nullptr;
}

TEST_F(CommLANTest, ALinkOutsideThePoolFindsItsSiteByAddress)
{
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    ASSERT_TRUE(m_mainDlg.CreateConsoleWindow());
    // Slot 0 has another address while slots 1 and 2 share the peer's, so the search has to pass
    // over the first and stop at the second.
    for (const char* address : {"192.0.2.7", "127.0.0.1", "127.0.0.1"})
    {
        AllocateSiteSession(&m_mainDlg);
        std::strcpy(g_pSiteContext->m_pSiteInfo->szAddress, address);
    }
    SelectSiteSession(0);
    ConnectTo(site.Port());
    EXPECT_TRUE(m_lan.SendCommand15("BYE"));
    Pump([&] { return m_mainDlg.events.size() >= 3; });
    EXPECT_EQ((std::vector<std::string>{"refresh 1", "disconnect 1 flagged", "current screen"}),
              m_mainDlg.events)
        << "the first slot at the peer's address";
}

TEST_F(CommLANTest, TheOnlySiteDroppingIsToldToTheUser)
{
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    CCommLAN* link = AddSite(site.Port());
    EXPECT_TRUE(link->SendCommand15("BYE"));
    Pump([&] { return !m_console.messages.empty(); });
    ASSERT_EQ(1u, m_console.messages.size());
    EXPECT_EQ("_IDS_MSG_C_CODE_SITE_DISCONNECT", m_console.messages[0]);
    EXPECT_FALSE(link->IsLinkUp());
    // No window commands are sent when no other site is left to switch to.
    EXPECT_TRUE(m_mainDlg.events.empty());
}

TEST_F(CommLANTest, SiteMessagesOverTheLan)
{
    ::mkdir((m_console.folder).c_str(), 0755);
    ::mkdir((m_console.folder + "/data").c_str(), 0755);
    // The sound file has to exist for the sensor message: SITE_SEN03 plays msg3.wav.
    std::ofstream(m_console.folder + "/data/msg3.wav") << "RIFF";
    ASSERT_TRUE(m_mainDlg.CreateConsoleWindow());
    g_pMainDlgLink = &m_mainDlg;

    // Neither "CONTI" nor "VERSION" does anything over the LAN, even after other keywords.
    for (const char* text : {"SITE_CONTI", "SITE_VERSION4012", "SITE_CONTI BSANGAB12345"})
    {
        m_lan.SetMessageText(text);
        m_lan.ProcessSiteMessage();
        EXPECT_FALSE(m_lan.IsEmergency()) << text;
    }
    // The leftmost digit is bit 0, so 10100000 gives 1 + 4 = 5. The VERSION after it is not taken,
    // and the console's version stays at -1.
    m_lan.SetMessageText("SITE_ADATA10100000VERSION4012");
    m_lan.ProcessSiteMessage();
    // The first two digits are the number 03, and 1001 read as bits is 8 + 1 = 9, reported as
    // "03:9".
    m_lan.SetMessageText("SITE_PTCON031001");
    m_lan.ProcessSiteMessage();
    m_lan.SetMessageText("SITE_SEN03");
    m_lan.ProcessSiteMessage();
    EXPECT_EQ(std::vector<DWORD>{5}, m_console.outputs);
    EXPECT_EQ(std::vector<std::string>{"03:9"}, m_console.ptz);
    EXPECT_EQ(-1, m_console.version.load());
    ASSERT_EQ(1u, m_console.sounds.size());
    EXPECT_NE(std::string::npos, m_console.sounds[0].find("msg3.wav"));

    // An emergency names the site, makes its day folder and tells the console.
    m_lan.SetMessageText("SITE_DOORSAB12345");
    m_lan.ProcessSiteMessage();
    EXPECT_TRUE(m_lan.IsEmergency());
    EXPECT_TRUE(m_lan.IsSiteCall());
    EXPECT_EQ("AB12345", m_lan.GetSiteCode());
    EXPECT_EQ("\\Data\\AB12345", m_lan.GetSiteDataFolder()) << "the LAN link's own site";
    char day[16];
    std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof(day), "%Y%m%d", std::localtime(&now));
    EXPECT_TRUE(Exists(win::NativePath(m_lan.GetSiteRemoteFolder() + "\\" + day)));
    MSG msg;
    // The filter takes only this one message, so others waiting for the window do not matter.
    ASSERT_TRUE(PeekMessage(&msg, m_mainDlg.GetSafeHwnd(), WM_SITE_CONNECTING, WM_SITE_CONNECTING,
                            PM_REMOVE));
    EXPECT_EQ(SITE_CONNECTING_EMERGENCY, msg.lParam);
    EXPECT_NE(std::string::npos, m_console.sounds.back().find("emergency.wav"));

    // A code that is not a plain name makes no folder.
    m_lan.SetMessageText("SITE_POWER../../x");
    m_lan.ProcessSiteMessage();
    // The refused code also clears the AB12345 set by the message before.
    EXPECT_EQ("", m_lan.GetSiteCode());
    EXPECT_FALSE(Exists(m_console.folder + "/x"));
    // The console is a member of the fixture, so the global must not outlive this test.
    g_pMainDlgLink = nullptr;
}

TEST(OlderSiteMessagesTest, TextsDuringATransfer)
{
    FakeConsole console;
    g_pOlderSiteConsole = &console;
    struct Case
    {
        const char* text;
        int result;
    };
    // Keywords are found in the middle of a text too. The result is what the driver's message hook
    // returns, where 0 stops the transfer: only SNDKIL does that, while unknown, empty and null
    // texts let it go on.
    const Case cases[] = {
        {"SITE_ADATA10100000", 1},
        {"SITE_ADATA101", 1},
        {"xxSITE_PTCON031001zz", 1},
        {"NO_CAP", 1},
        {"..SNDKIL", 0},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, COlderSiteMessages::cbRecvMsg(c.text)) << c.text;
    EXPECT_EQ(std::vector<DWORD>{5}, console.outputs) << "a short ADATA is not taken";
    EXPECT_EQ(std::vector<std::string>{"03:9"}, console.ptz);
    EXPECT_EQ(1, COlderSiteMessages::cbRecvMsg(nullptr));
    g_pOlderSiteConsole = nullptr;
}

TEST(CommLANPeer, DataConnectionOnlyFromTheSite)
{
    EXPECT_TRUE(CCommLAN::IsExpectedDataPeer("127.0.0.1", "127.0.0.1"));
    EXPECT_FALSE(CCommLAN::IsExpectedDataPeer("10.0.0.9", "127.0.0.1"));
    // An unknown site address matches no peer, so the connection is refused rather than accepted
    // by default.
    EXPECT_FALSE(CCommLAN::IsExpectedDataPeer("127.0.0.1", ""));
    EXPECT_FALSE(CCommLAN::IsExpectedDataPeer(nullptr, "127.0.0.1"));
}

TEST_F(CommLANTest, NamesFromTheSiteStayInTheirFolderAndSilenceTimesOut)
{
    RawPeer peer;
    ConnectTo(peer.Port());
    m_lan.SetWaitSeconds(1, 1);
    std::thread site(
        [&]
        {
            // The header's 8 bytes and the 11 characters of SSYSTEM.DAT. The request has to be
            // read first because it tells where to connect.
            std::string command = peer.Take(8 + 11);
            uint16_t sequence = 0;
            std::memcpy(&sequence, command.data() + 2, 2);
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // The sequence number doubles as the port the station listens on for the data
            // connection, which is why it stays within the range 20001 to 20100.
            to.sin_port = htons(sequence);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
            {
                LAN_FILE_HEADER h{};
                h.size = 4;
                // Two levels up from the folder the file belongs in; the request has to fail
                // although the size and the data are in order.
                std::strcpy(h.name, "../../evil");
                ::send(fd, &h, sizeof(h), 0);
                ::send(fd, "evil", 4, 0);
            }
            ::close(fd);
        });
    EXPECT_FALSE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    // Joined before the folders are checked, so the site has finished sending.
    site.join();
    EXPECT_FALSE(Exists(m_home.root + "/work/evil"));
    EXPECT_FALSE(Exists(m_home.root + "/evil"));

    // Nobody connects back: the wait ends and is counted.
    EXPECT_FALSE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    // Only the second request is counted, because in the first one the site did connect.
    EXPECT_EQ(1, m_lan.GetListenTimeouts());
}
