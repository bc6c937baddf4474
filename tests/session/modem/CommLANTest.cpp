#include "session/CommLAN.h"

#include "FakeConsole.h"

#include "win/Message.h"
#include "win/Path.h"

#include "../../platform/win/TempHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Start(const std::string& dir)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::execl(OLDSITE_EXE, OLDSITE_EXE, "--dir", dir.c_str(), "--password", "pw",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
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

class CommLANTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site = m_home.root + "/site";
        ::mkdir(m_site.c_str(), 0755);
        m_console.folder = m_home.root + "/work";
        g_pOlderSiteConsole = &m_console;
        m_lan.SetWaitSeconds(2, 1);
    }
    void TearDown() override
    {
        m_lan.Disconnect();
        g_pOlderSiteConsole = nullptr;
    }
    void ConnectTo(int port)
    {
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
};

// A bare TCP peer that keeps what the station sends.
class RawPeer
{
public:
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
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_client);
        ::close(m_server);
    }
    int Port() const { return m_port; }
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
    EXPECT_EQ(std::string("\x03\0\0\0\0\0\x04\0", 8), peer.Take(8)) << "a short command";
    EXPECT_TRUE(m_lan.SendPantiltControl(-1, 9, 10));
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
    EXPECT_EQ(7, m_lan.GetCommandHeader().command);
    m_lan.SetShortCommand(18, 1);
    EXPECT_EQ(7, m_lan.GetCommandHeader().command);
}

TEST_F(CommLANTest, SequenceWrapsAndClosedLinkRefuses)
{
    EXPECT_FALSE(m_lan.ManualControl(1, TRUE));
    EXPECT_FALSE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    EXPECT_TRUE(m_lan.RequestNowScreenAll(0xffff)) << "sent without the link test";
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
    EXPECT_FALSE(m_lan.Login("wrong", ""));
    int version = 0;
    EXPECT_TRUE(m_lan.GetSiteVersion(&version));
    EXPECT_EQ(4012, version);
    std::string dates;
    EXPECT_TRUE(m_lan.GetSearchDates(&dates));
    EXPECT_EQ("20261201,20261205", dates);

    // Unasked acknowledgements: control outputs and pan/tilt status.
    EXPECT_TRUE(m_lan.RequestControlStatus());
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
    EXPECT_EQ(index, ReadFile(local));
    EXPECT_FALSE(m_lan.ReceiveIndexFile("none.idx", (m_home.root + "/none.idx").c_str()));
    EXPECT_FALSE(Exists(m_home.root + "/none.idx")) << "NO_INDEX writes nothing";

    EXPECT_TRUE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    EXPECT_EQ("setup", ReadFile(win::NativePath(m_lan.GetSiteRemoteFolder() + "\\SSYSTEM.DAT")));
    EXPECT_TRUE(m_lan.ReceiveCapture("missing.jpg")) << "NO_CAP is an answer, not a failure";

    std::string upload = m_home.root + "/up.cfg";
    std::ofstream(upload, std::ios::binary) << "uploaded bytes";
    EXPECT_TRUE(m_lan.SendFile(upload.c_str(), "up.cfg"));
    for (int i = 0; i < 200 && ReadFile(m_site + "/upload/up.cfg").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ("uploaded bytes", ReadFile(m_site + "/upload/up.cfg"));
}

TEST_F(CommLANTest, CurrentScreenImages)
{
    SiteFile("now01.jpg", std::string(5000, 'a'));
    SiteFile("now02.jpg", std::string(300, 'b'));
    OldSite site;
    ASSERT_TRUE(site.Start(m_site));
    ConnectTo(site.Port());
    ASSERT_TRUE(m_lan.RequestCurrentScreen(0));
    ASSERT_TRUE(m_lan.ReceiveCommandAck(3));
    EXPECT_FALSE(m_lan.ProcessAck()) << "acknowledgement 3 answers FALSE";
    ASSERT_EQ(2u, m_console.images.size());
    std::string path = m_console.images[1].substr(m_console.images[1].find(':', 2) + 1);
    EXPECT_EQ(std::string(300, 'b'), ReadFile(win::NativePath(path)));
}

TEST(CommLANPeer, DataConnectionOnlyFromTheSite)
{
    EXPECT_TRUE(CCommLAN::IsExpectedDataPeer("127.0.0.1", "127.0.0.1"));
    EXPECT_FALSE(CCommLAN::IsExpectedDataPeer("10.0.0.9", "127.0.0.1"));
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
            std::string command = peer.Take(8 + 11);
            uint16_t sequence = 0;
            std::memcpy(&sequence, command.data() + 2, 2);
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(sequence);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
            {
                LAN_FILE_HEADER h{};
                h.size = 4;
                std::strcpy(h.name, "../../evil");
                ::send(fd, &h, sizeof(h), 0);
                ::send(fd, "evil", 4, 0);
            }
            ::close(fd);
        });
    EXPECT_FALSE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    site.join();
    EXPECT_FALSE(Exists(m_home.root + "/work/evil"));
    EXPECT_FALSE(Exists(m_home.root + "/evil"));

    // Nobody connects back: the wait ends and is counted.
    EXPECT_FALSE(m_lan.ReceiveConfigFile("SSYSTEM.DAT"));
    EXPECT_EQ(1, m_lan.GetListenTimeouts());
}
