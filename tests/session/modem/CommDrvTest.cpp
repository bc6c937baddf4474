/*
 * Runs the modem driver against real peers on a pseudo-terminal pair: the driver opens the near
 * end as its port, while a scripted modem, sz or rz works at the far end. A transfer test opens a
 * port, puts the line on-line, starts the site program and then calls the driver, which blocks
 * until the transfer ends. The driver reports through plain function hooks, so what they see and
 * how they react lives in one global log that is reset before each test. The hooks reach the
 * driver through g_pCommDrv, which the fixture sets for the length of the test.
 */
#include "session/CommDrv.h"

#include "cdrv/Cdrv.h"

#include "SerialLine.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace cdrv;

namespace
{

// What the transfer hooks saw.
struct HookLog
{
    // Pairs of total and done in the order reported; a transfer closes with (0, 0).
    std::vector<std::pair<long, long>> progress;
    int aborts = 0;
    int cancels = 0;
    // Returned to the driver for every text; 0 stops a running receive.
    int messageResult = 1;
    std::vector<std::string> queued; // texts to queue at the first progress report
    bool cancelOnProgress = false;
    // sz drops what is waiting on its line when it exits: the end of the transfer waits for
    // this site program to be gone before the queued texts go out.
    DeviceChild* site = nullptr;
    // Tells the closing (0, 0) report from one that might come before any data.
    bool textsQueued = false;
    // Stays -1 unless the closing report really waited for the site program.
    int siteExit = -1;
};
HookLog g_log;

int OnMessage(const char*)
{
    // The text itself is ignored; only the answer steers the driver.
    return g_log.messageResult;
}
void OnProgress(long total, long done)
{
    g_log.progress.emplace_back(total, done);
    // A count above zero means data is flowing, so the texts are queued in mid-transfer. Clearing
    // the list keeps later reports from queueing them again.
    if (done > 0 && !g_log.queued.empty())
    {
        for (const auto& t : g_log.queued)
            g_pCommDrv->QueueText(t.c_str());
        g_log.queued.clear();
        g_log.textsQueued = true;
    }
    // Blocking here holds the driver inside its closing report until sz has exited. The pointer is
    // dropped afterwards so that the wait happens once.
    if (total == 0 && done == 0 && g_log.textsQueued && g_log.site)
    {
        g_log.siteExit = g_log.site->Wait(10000);
        g_log.site = nullptr;
    }
    // Joining the thread makes sure the cancel is in place before the driver gets control back.
    if (done > 0 && g_log.cancelOnProgress)
    {
        // A cancel from another thread is a plain write the loop notices.
        std::thread([] { g_pCommDrv->CancelReceive(); }).join();
    }
}
void OnAbort()
{
    ++g_log.aborts;
}
void OnCancelled()
{
    ++g_log.cancels;
}

class CommDrvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pair.Start());
        // Ports 1 to 5 become device indexes 0 to 4, and all of them lead to the same terminal, so
        // a test may open any of them.
        for (int i = 0; i < 5; ++i)
            CdrvSetPortDevice(i, m_pair.Near().c_str());
        CdrvSetTickMicroseconds(2000);
        ::mkdir((m_dir + "/site").c_str(), 0755);
        ::mkdir((m_dir + "/station").c_str(), 0755);
        // Drops hook settings and the site pointer of the previous test, whose process object is
        // gone by now.
        g_log = HookLog();
        g_pCommDrv = &m_drv;
        m_drv.SetCallbacks(OnMessage, OnProgress, OnAbort, OnCancelled);
    }
    void TearDown() override
    {
        m_drv.ClosePort();
        g_pCommDrv = nullptr;
        for (int i = 0; i < 5; ++i)
            CdrvSetPortDevice(i, nullptr);
        CdrvSetTickMicroseconds(0);
    }
    void WriteSiteFile(const std::string& name, size_t size)
    {
        // The i / 256 term shifts the pattern by one per 256 bytes: offset 0 holds 0 and offset
        // 256 holds 1. Neighbouring blocks therefore differ, and a lost or swapped one shows in
        // the comparison.
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
        std::ofstream(m_dir + "/site/" + name, std::ios::binary) << data;
    }

    PtyPair m_pair;
    CCommDrv m_drv;
    // Must stay above m_dir, which is initialised from it in declaration order.
    TempFolder m_tmp{"norvale-drv"};
    const std::string m_dir = m_tmp.String();
};

} // namespace

TEST_F(CommDrvTest, OpenPortMapsPortsAndSpeeds)
{
    // Ports 1 to 5 give index port - 1 and their own base; ports 0 and 6 fall back to index 0 and
    // base 0. Speeds with a code are translated, such as 9600 to 7, while 2400 and 56000 pass
    // through unchanged.
    const struct
    {
        int port;
        int speed;
        int index;
        WORD base;
        int code;
    } cases[] = {{1, 2400, 0, 0x3F8, 2400}, {2, 9600, 1, 0x2F8, 7},    {3, 14400, 2, 0x3E8, 12},
                 {4, 19200, 3, 0x2E8, 8},   {5, 28800, 4, 0x110, 13},  {1, 38400, 0, 0x3F8, 9},
                 {1, 57600, 0, 0x3F8, 10},  {1, 115200, 0, 0x3F8, 11}, {0, 56000, 0, 0, 56000},
                 {6, 9600, 0, 0, 7}};
    for (const auto& c : cases)
    {
        // Names the case in one number: port 3 at 14400 shows as 3014400.
        SCOPED_TRACE(c.port * 1000000 + c.speed);
        ASSERT_TRUE(m_drv.OpenPort(0, c.port, 4, c.speed));
        EXPECT_TRUE(m_drv.IsPortOpen());
        EXPECT_FALSE(m_drv.IsConnected());
        // Starting values that no case expects, so an output left unfilled fails the comparison.
        int index = -1, code = -1;
        WORD base = 0xffff, irq = 0;
        ASSERT_TRUE(CdrvGetPortConfig(0, &index, &base, &irq, &code));
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.base, base);
        EXPECT_EQ(4, irq);
        EXPECT_EQ(c.code, code);
        ASSERT_TRUE(m_drv.ClosePort());
        EXPECT_FALSE(m_drv.IsPortOpen());
        EXPECT_EQ(-1, m_drv.GetDialMode());
    }
}

TEST_F(CommDrvTest, ClosedPortSendsNothingAndTransfersFail)
{
    EXPECT_FALSE(m_drv.IsPortOpen());
    EXPECT_FALSE(m_drv.SendText("PMS_VERSION\r"));
    EXPECT_EQ(-1, m_drv.ReadByte());
    EXPECT_FALSE(m_drv.ReceiveFile((m_dir + "/station/*.*").c_str(), TRUE));
    EXPECT_FALSE(m_drv.IsReceivingFile());
    EXPECT_FALSE(m_drv.SendFile((m_dir + "/site/x").c_str()));
    EXPECT_EQ(-1, m_drv.OnlineCall20(1, 1));
}

// A dial the scripted modem answers returns with the answer; the wait only bounds a loaded machine.
constexpr int kAnswerTicks = 18 * 30;

TEST_F(CommDrvTest, DialResults)
{
    ScriptedModem modem;
    // The reply is chosen by the number dialled: an empty one keeps the modem silent, and a number
    // without an entry, such as 444, is connected.
    modem.SetDialReply("111", "BUSY");
    modem.SetDialReply("222", "NO DIALTONE");
    modem.SetDialReply("333", "");
    ASSERT_TRUE(modem.Start(m_pair.Far()));
    ASSERT_TRUE(m_drv.OpenPort(0, 1, 4, 9600));

    // Dial answers 2 for busy, 1 for no dial tone, 0 for a connection and -1 when nothing came in
    // time.
    EXPECT_EQ(2, m_drv.Dial("111", kAnswerTicks));
    EXPECT_FALSE(m_drv.IsConnected());
    EXPECT_EQ(1, m_drv.Dial("222", kAnswerTicks));
    EXPECT_FALSE(m_drv.IsDialling());

    // No answer in time: the modem is hung up.
    EXPECT_EQ(-1, m_drv.Dial("333", 18));
    EXPECT_FALSE(m_drv.IsConnected());
    EXPECT_EQ("ATH0", modem.Commands().back());

    EXPECT_EQ(0, m_drv.Dial("444", kAnswerTicks));
    EXPECT_TRUE(m_drv.IsConnected());
    EXPECT_TRUE(modem.Connected());
    EXPECT_TRUE(m_drv.HangUp());
    EXPECT_FALSE(m_drv.IsConnected());
    EXPECT_FALSE(modem.Connected());
    // The full history shows that only the unanswered dial and the explicit HangUp send ATH0; busy
    // and no dial tone do not.
    EXPECT_EQ(
        (std::vector<std::string>{"ATDT111", "ATDT222", "ATDT333", "ATH0", "ATDT444", "ATH0"}),
        modem.Commands());

    ASSERT_TRUE(m_drv.ClosePort());
    // Mode 1 dials with ATD where mode 0 uses ATDT.
    ASSERT_TRUE(m_drv.OpenPort(1, 1, 4, 9600));
    EXPECT_EQ(0, m_drv.Dial("555", kAnswerTicks));
    EXPECT_EQ("ATD555", modem.Commands().back());
}

TEST_F(CommDrvTest, DirectLineDialsNothing)
{
    // In mode 2 Dial returns -1 as well, yet leaves the line connected. Mode 7 below returns the
    // same value without a connection, so callers must ask IsConnected.
    ASSERT_TRUE(m_drv.OpenPort(2, 1, 4, 9600));
    EXPECT_EQ(-1, m_drv.Dial("123", 18));
    EXPECT_TRUE(m_drv.IsConnected());
    EXPECT_FALSE(m_drv.IsDialling());
    ASSERT_TRUE(m_drv.ClosePort());
    ASSERT_TRUE(m_drv.OpenPort(7, 1, 4, 9600));
    EXPECT_EQ(-1, m_drv.Dial("123", 18));
    EXPECT_FALSE(m_drv.IsConnected());
}

TEST_F(CommDrvTest, AnsweredCallEndsAWaitingDial)
{
    ScriptedModem modem;
    modem.SetDialReply("999", "");
    ASSERT_TRUE(modem.Start(m_pair.Far()));
    ASSERT_TRUE(m_drv.OpenPort(0, 1, 4, 9600));
    std::thread t(
        [&]
        {
            // SetOnline has to come after Dial has raised its flag, or there would be no waiting
            // dial to end.
            while (!m_drv.IsDialling())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The dialling flag is cleared: the wait hook ends the dial.
            m_drv.SetOnline();
        });
    // At 2000 microseconds a tick the full wait would be 200 seconds, so returning promptly shows
    // that the cleared flag ended it.
    EXPECT_NE(0, m_drv.Dial("999", 100000));
    t.join();
}

TEST_F(CommDrvTest, ReceiveFromTheSiteKeepsNameAndSendsQueuedTexts)
{
    WriteSiteFile("day.idx", 70000);
    // Ticks long enough that a busy machine still gets sz's closing "OO" in the wait for it:
    // texts sent before that could be read and dropped by sz. Costs nothing when sz is quick.
    CdrvSetTickMicroseconds(20000);
    ASSERT_TRUE(m_drv.OpenPort(2, 1, 4, 115200));
    m_drv.Dial("", 18);
    // Held open (unread until the transfer is over) so the line stays up when sz closes it.
    int fd = ::open(m_pair.Far().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/site", {"sz", "-q", "day.idx"}));
    g_log.queued = {"PMS_ADATA\r", "PMS_PTCON01\r"};
    g_log.site = &sz;
    EXPECT_TRUE(m_drv.ReceiveFile((m_dir + "/station/*.*").c_str(), TRUE));
    EXPECT_EQ(0, g_log.siteExit);
    EXPECT_EQ(ReadAll(m_dir + "/site/day.idx"), ReadAll(m_dir + "/station/day.idx"));
    char name[256];
    m_drv.GetReceiveFileName(name);
    EXPECT_STREQ("day.idx", name);
    EXPECT_EQ(70000, m_drv.GetReceiveFileSize());
    EXPECT_FALSE(m_drv.IsReceivingFile());
    ASSERT_FALSE(g_log.progress.empty());
    EXPECT_EQ((std::pair<long, long>(0, 0)), g_log.progress.back());
    // The opening report: the size is known and nothing has been received yet.
    EXPECT_NE(g_log.progress.end(), std::find(g_log.progress.begin(), g_log.progress.end(),
                                              std::pair<long, long>(70000, 0)));
    EXPECT_EQ("", m_drv.GetPendingText());
    // The two queued texts went out together after the transfer.
    std::string tail;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The line may still hold protocol bytes, so the texts are searched for rather than compared
    // from the start.
    while (tail.find("PTCON01\r") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        BYTE buf[256];
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n > 0)
            tail.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    }
    ::close(fd);
    EXPECT_NE(std::string::npos, tail.find("PMS_ADATA\rPMS_PTCON01\r"));
}

TEST_F(CommDrvTest, CancelledReceiveIsNotSuccessAndKeepsNoFile)
{
    // 3 MiB, so that the transfer is still running when the cancel arrives.
    WriteSiteFile("big.avi", 3 << 20);
    ASSERT_TRUE(m_drv.OpenPort(2, 1, 4, 115200));
    m_drv.Dial("", 18);
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/site", {"sz", "-q", "big.avi"}));
    g_log.cancelOnProgress = true;
    EXPECT_FALSE(m_drv.ReceiveFile((m_dir + "/station/*.*").c_str(), TRUE));
    sz.Wait(0);
    EXPECT_EQ(1, g_log.cancels);
    EXPECT_EQ(0, g_log.aborts);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
}

TEST_F(CommDrvTest, MessageHookStopsTheReceive)
{
    WriteSiteFile("big.avi", 3 << 20);
    ASSERT_TRUE(m_drv.OpenPort(2, 1, 4, 115200));
    m_drv.Dial("", 18);
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/site", {"sz", "-q", "big.avi"}));
    g_log.messageResult = 0;
    EXPECT_FALSE(m_drv.ReceiveFile((m_dir + "/station/*.*").c_str(), TRUE));
    sz.Wait(0);
    ASSERT_FALSE(g_log.progress.empty());
    // A stopped receive still sends the closing report, but does not count as a cancel.
    EXPECT_EQ((std::pair<long, long>(0, 0)), g_log.progress.back());
    EXPECT_EQ(0, g_log.cancels);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
}

TEST_F(CommDrvTest, LineDropAbortsTheReceive)
{
    WriteSiteFile("big.avi", 3 << 20);
    ASSERT_TRUE(m_drv.OpenPort(0, 1, 4, 115200));
    // Puts the line on-line without dialling, since sz and not a modem sits at the far end.
    m_drv.SetOnline();
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/site", {"sz", "-q", "big.avi"}));
    std::thread t(
        [&]
        {
            // A size other than zero means the driver has learnt of the file, so the drop falls
            // inside the receive.
            while (m_drv.GetReceiveFileSize() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_drv.ResetState(); // the line is off-line
        });
    EXPECT_FALSE(m_drv.ReceiveFile((m_dir + "/station/*.*").c_str(), TRUE));
    t.join();
    sz.Wait(0);
    EXPECT_EQ(1, g_log.aborts);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
}

TEST_F(CommDrvTest, SendToTheSite)
{
    std::string data(100000, 'x');
    // 13 is odd, so every run of 256 bytes holds each byte value once, including the control
    // characters ZMODEM must escape.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13);
    std::ofstream(m_dir + "/station/setup.dat", std::ios::binary) << data;
    ASSERT_TRUE(m_drv.OpenPort(2, 1, 4, 115200));
    m_drv.Dial("", 18);
    DeviceChild rz;
    ASSERT_TRUE(rz.Start(m_pair.Far(), m_dir + "/site", {"rz", "-q", "-y"}));
    EXPECT_TRUE(m_drv.SendFile((m_dir + "/station/setup.dat").c_str()));
    EXPECT_EQ(0, rz.Wait(10000));
    EXPECT_EQ(100000, m_drv.GetSendFileSize());
    EXPECT_EQ(data, ReadAll(m_dir + "/site/setup.dat"));
    EXPECT_FALSE(m_drv.IsSendingFile());
}

TEST_F(CommDrvTest, PendingTextHoldsAtMost1023Characters)
{
    std::string a(1000, 'a');
    EXPECT_TRUE(m_drv.QueueText(a.c_str()));
    // 1000 + 23 fills the queue to exactly 1023; the next character is refused and the queued text
    // stays as it was.
    EXPECT_TRUE(m_drv.QueueText(std::string(23, 'b').c_str()));
    EXPECT_FALSE(m_drv.QueueText("c"));
    EXPECT_EQ(1023u, m_drv.GetPendingText().size());
    m_drv.ResetState();
    EXPECT_EQ("", m_drv.GetPendingText());
}
