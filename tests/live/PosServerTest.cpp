// The point-of-sale text protocol and server: messages parsed per connection, "posshow" handed
// to the console's window and answered, info requests relayed, and the limits on what a
// terminal may send.
#include "live/PosDvrProtocolParser.h"
#include "live/PosServerThread.h"
#include "live/PosShowNotifier.h"

#include "PosTerminal.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/Time.h"
#include "lang/LangManager.h"
#include "session/WaitWithMessagePump.h"
#include "win/Message.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using Parser = PosDvrProtocolParser;

std::string Msg(const std::string& name, const std::string& arguments)
{
    return PosTerminal::Message(name, arguments);
}

int ParseOne(const std::string& bytes, PosDvrPacket& packet)
{
    Parser parser;
    EXPECT_TRUE(parser.Append(bytes.data(), bytes.size()));
    return parser.Parse(packet);
}

TEST(PosProtocol, MessagesParseToTheirResultsAndFields)
{
    struct Case
    {
        std::string bytes;
        int result;
        int camera;
    };
    const std::vector<Case> cases = {
        {Msg("POSSHOW", "1,2010,1,2,3,4,5"), Parser::RESULT_SHOW, 1},
        {std::string("posshow 1,2010,1,2,3,4,5") + '\0', Parser::RESULT_NONE, 0},
        {Msg("posclear", "7"), Parser::RESULT_CLEAR, 7},
        {Msg("posclear", ""), Parser::RESULT_NONE, 0},
        {Msg("posset", "1,10,20,30,40,50,AND|Smart,60"), Parser::RESULT_SET, 1},
        {Msg("posset", "1,10,20,30,40,50,AND|blue,60"), Parser::RESULT_NONE, 1},
        {Msg("posset", "1,10,20,30,40,50,AND,60"), Parser::RESULT_NONE, 1},
        {Msg("posdisplay", "2,TOTAL 12.50,CASH"), Parser::RESULT_DISPLAY, 2},
        {Msg("posshow", "1,-5,1,2,3,4,5"), Parser::RESULT_SHOW_REFUSED, 1},
        {Msg("posshow", "1,2010,1,2,3,4"), Parser::RESULT_SHOW_REFUSED, 1},
        {Msg("posshow", "1,9999999999,1,2,3,4,5"), Parser::RESULT_SHOW_REFUSED, 1},
        {Msg("POSGetInfo", "4,SALES"), Parser::RESULT_INFO, 4},
        {Msg("posopen", "1"), Parser::RESULT_NONE, 0},
        {Msg("posshow", "x,2010,1,2,3,4,5"), Parser::RESULT_SHOW_REFUSED, 0},
        {Msg("posshow", "1,2010," + std::string(200, '1')), Parser::RESULT_SHOW_REFUSED, 1},
        {Msg("posshow", "1," + std::string(300, '1')), Parser::RESULT_SHOW_REFUSED, 0},
        {Msg("posdisplay", "3," + std::string(200, 'x')), Parser::RESULT_NONE, 3},
        {Msg("posdisplay", "3," + std::string(300, 'x')), Parser::RESULT_NONE, 0},
    };
    for (const Case& c : cases)
    {
        PosDvrPacket packet;
        EXPECT_EQ(ParseOne(c.bytes, packet), c.result) << c.bytes;
        EXPECT_EQ(packet.nCamera, c.camera) << c.bytes;
    }
    PosDvrPacket packet;
    ASSERT_EQ(ParseOne(Msg("posset", "1,10,20,30,40,50,AND|Smart,60"), packet), Parser::RESULT_SET);
    EXPECT_EQ(packet.nOperation, 2);
    EXPECT_EQ(packet.nColour, 2);
    EXPECT_EQ(packet.nSetValue6, 60);
    EXPECT_EQ(packet.anSetValues[4], 50);
    ASSERT_EQ(ParseOne(Msg("posdisplay", "2,TOTAL 12.50,CASH"), packet), Parser::RESULT_DISPLAY);
    EXPECT_STREQ(packet.szDisplay, "TOTAL 12.50");
    ASSERT_EQ(ParseOne(Msg("posdisplay", "2," + std::string(100, 'y')), packet),
              Parser::RESULT_DISPLAY);
    EXPECT_EQ(std::string(packet.szDisplay), std::string(63, 'y')) << "cut to its field";
    ASSERT_EQ(ParseOne(Msg("posshow", "3,2010,10,21,9,30,0"), packet), Parser::RESULT_SHOW);
    EXPECT_EQ(packet.nYear * 10000 + packet.nMonth * 100 + packet.nDay, 20101021);
    EXPECT_EQ(packet.nHour * 10000 + packet.nMinute * 100 + packet.nSecond, 93000);
    ASSERT_EQ(ParseOne(Msg("POSGetInfo", "4,SALES,more"), packet), Parser::RESULT_INFO);
    EXPECT_EQ(packet.strInfo, "SALES");
}

TEST(PosProtocol, StreamsKeepEveryMessageWhereverTheyAreSplit)
{
    // Two messages in one block, a short one between them, a message split in three.
    const std::string stream = Msg("posclear", "1") + std::string("pos") + '\0' +
                               Msg("posclear", "2") + Msg("posshow", "5,2025,12,2,10,20,0");
    for (size_t split = 0; split <= stream.size(); ++split)
    {
        Parser parser;
        ASSERT_TRUE(parser.Append(stream.data(), split));
        ASSERT_TRUE(parser.Append(stream.data() + split, stream.size() - split));
        std::vector<int> cameras;
        PosDvrPacket packet;
        while (parser.HasMessage())
            if (parser.Parse(packet) != Parser::RESULT_NONE)
                cameras.push_back(packet.nCamera);
        EXPECT_EQ(cameras, (std::vector<int>{1, 2, 5})) << "split at " << split;
        EXPECT_TRUE(parser.IsEmpty());
    }
    // A peer that never ends its message is refused past the limit, and nothing is kept.
    Parser parser;
    const std::string endless(Parser::MAX_PENDING, 'a');
    EXPECT_TRUE(parser.Append(endless.data(), endless.size()));
    EXPECT_FALSE(parser.Append("b", 1));
    EXPECT_TRUE(parser.IsEmpty());
}

TEST(PosProtocol, ShowTimesAreCheckedBeforeTheyAreUsed)
{
    const auto valid = [](int y, int mo, int d, int h, int mi, int s)
    {
        PosDvrPacket p;
        p.nYear = y, p.nMonth = mo, p.nDay = d, p.nHour = h, p.nMinute = mi, p.nSecond = s;
        return CPosServerThread::IsValidShowTime(p) != FALSE;
    };
    EXPECT_TRUE(valid(2010, 10, 21, 9, 30, 0));
    EXPECT_TRUE(valid(2024, 2, 29, 23, 59, 59));
    EXPECT_FALSE(valid(2023, 2, 29, 0, 0, 0));
    EXPECT_FALSE(valid(2010, 13, 1, 0, 0, 0));
    EXPECT_FALSE(valid(2010, 0, 1, 0, 0, 0));
    EXPECT_FALSE(valid(2010, 4, 31, 0, 0, 0));
    EXPECT_FALSE(valid(2010, 1, 1, 24, 0, 0));
    EXPECT_FALSE(valid(2010, 1, 1, 0, 60, 0));
    EXPECT_FALSE(valid(1969, 1, 1, 0, 0, 0));
    EXPECT_FALSE(valid(99999, 1, 1, 0, 0, 0));
    EXPECT_TRUE(CPosServerThread::IsAllowedSender("", "10.0.0.9"));
    EXPECT_TRUE(CPosServerThread::IsAllowedSender("10.0.0.1, 127.0.0.1", "127.0.0.1"));
    EXPECT_FALSE(CPosServerThread::IsAllowedSender("10.0.0.1;10.0.0.2", "127.0.0.1"));
}

// The console's side: a message window that answers the show requests by a rule of the test.
class PosServerTest : public ::testing::Test
{
protected:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == CPosShowNotifier::WM_POS_SHOW_REQUEST && s_pTest)
        {
            int camera = 0;
            CTime time;
            if (CPosShowNotifier::GetRequest(lParam, &camera, &time))
            {
                s_pTest->m_requests.push_back(camera);
                if (s_pTest->m_bAnswer)
                    CPosShowNotifier::Complete(lParam, camera % 2);
            }
            return 0;
        }
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
    // Echoes each text; a text beginning with HOLD is answered only once the test lets go.
    class FakeSite : public CPosSiteLink
    {
    public:
        BOOL SendTextRequest(const std::string& text, std::string& reply) override
        {
            if (text.empty())
                return FALSE;
            if (text.rfind("HOLD", 0) == 0)
            {
                std::unique_lock<std::mutex> lock(m_lock);
                ++m_nHeld;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_bRelease; });
            }
            reply = "ECHO " + text;
            return TRUE;
        }
        bool AwaitHeld(int nHeld)
        {
            std::unique_lock<std::mutex> lock(m_lock);
            return m_changed.wait_for(lock, std::chrono::seconds(30),
                                      [&] { return m_nHeld >= nHeld; });
        }
        void Release()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bRelease = true;
            m_changed.notify_all();
        }

    private:
        std::mutex m_lock;
        std::condition_variable m_changed;
        int m_nHeld = 0;
        bool m_bRelease = false;
    };

    void SetUp() override
    {
        s_pTest = this;
        WNDCLASS wc{};
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = "PosServerTestOwner";
        RegisterClass(&wc);
        m_hOwner = CreateWindowEx(0, "PosServerTestOwner", "owner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(m_hOwner, nullptr);
    }
    void TearDown() override
    {
        m_site.Release();
        CPosServerThread::DestroyInstance();
        DestroyWindow(m_hOwner);
        s_pTest = nullptr;
    }
    CPosServerThread* StartServer()
    {
        CPosServerThread* server = CPosServerThread::GetInstance();
        EXPECT_TRUE(server->Start(m_hOwner, 0, &m_site));
        EXPECT_TRUE(WaitUntil([&] { return server->IsRunning(); }));
        return server;
    }
    // Pumps the owner's messages until the terminal holds `bytes` bytes (or is closed).
    static bool Await(PosTerminal& terminal, size_t bytes)
    {
        return WaitUntil(
            [&]
            {
                WaitWithMessagePump(5);
                return !terminal.Poll() || terminal.Received().size() >= bytes;
            });
    }

    static inline PosServerTest* s_pTest = nullptr;
    TempHome m_home;
    HWND m_hOwner = nullptr;
    FakeSite m_site;
    bool m_bAnswer = true;
    std::vector<int> m_requests;
};

TEST_F(PosServerTest, EachTerminalIsParsedAndAnsweredOnItsOwn)
{
    CPosServerThread* server = StartServer();
    PosTerminal a, b;
    ASSERT_TRUE(a.Connect(server->GetPort()));
    ASSERT_TRUE(b.Connect(server->GetPort()));
    ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == 2; }));
    // A's half message does not join B's: each gets its own answer.
    const std::string show3 = Msg("posshow", "3,2025,12,2,10,20,0");
    ASSERT_TRUE(a.Send(show3.substr(0, 20)));
    ASSERT_TRUE(b.Send(Msg("posshow", "2,2025,12,2,10,20,0")));
    ASSERT_TRUE(Await(b, 8));
    EXPECT_EQ(b.Received(), "POSShow0");
    ASSERT_TRUE(a.Send(show3.substr(20)));
    ASSERT_TRUE(Await(a, 8));
    EXPECT_EQ(a.Received(), "POSShow1");
    EXPECT_EQ(m_requests, (std::vector<int>{2, 3}));

    // No request reaches the console for cameras 0, 33 or 999999999, an impossible date,
    // fields that are no numbers or too long: each show is answered as refused all the same,
    // as its terminal waits. Drawing commands get no reply; the info request is relayed and
    // answered with its NUL; messages behind a bad one are served.
    a.Received().clear();
    const std::vector<std::string> refusedShows = {
        "33,2025,12,2,10,20,0",        "0,2025,12,2,10,20,0",
        "999999999,2025,12,2,10,20,0", "1,2025,2,30,10,20,0",
        "1,2025,x2,2,10,20,0",         "1,2025,12,2,10,20," + std::string(200, '0'),
        "1," + std::string(300, '1')};
    std::string burst = Msg("posclear", "1") + Msg("bogus", "1");
    std::string expected;
    for (const std::string& fields : refusedShows)
    {
        burst += Msg("posshow", fields);
        expected += "POSShow0";
    }
    ASSERT_TRUE(a.Send(burst + Msg("POSGetInfo", "5,TOTAL") + Msg("POSGetInfo", "5,")));
    expected += std::string("ECHO TOTAL") + '\0' + '\0';
    ASSERT_TRUE(Await(a, expected.size()));
    EXPECT_EQ(a.Received(), expected);
    EXPECT_EQ(m_requests.size(), 2u) << "nothing more reached the console";

    // A terminal that sends no end is dropped past the limit; the other stays.
    ASSERT_TRUE(b.Send(std::string(Parser::MAX_PENDING + 10, 'z')));
    ASSERT_TRUE(WaitUntil([&] { return !b.Poll(); }));
    ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == 1; }));
    EXPECT_TRUE(a.Poll());
}

TEST_F(PosServerTest, AnInfoRequestTheSiteHoldsKeepsNoOtherTerminalWaiting)
{
    CPosServerThread* server = StartServer();
    PosTerminal a, b;
    auto leaver = std::make_unique<PosTerminal>();
    ASSERT_TRUE(a.Connect(server->GetPort()));
    ASSERT_TRUE(b.Connect(server->GetPort()));
    ASSERT_TRUE(leaver->Connect(server->GetPort()));
    ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == 3; }));
    const std::string show3 = Msg("posshow", "3,2025,12,2,10,20,0");
    ASSERT_TRUE(a.Send(Msg("POSGetInfo", "1,HOLD A") + show3));
    ASSERT_TRUE(m_site.AwaitHeld(1));
    // A terminal whose request is held leaves: its late answer goes nowhere.
    ASSERT_TRUE(leaver->Send(Msg("POSGetInfo", "1,HOLD LEAVER")));
    ASSERT_TRUE(m_site.AwaitHeld(2));
    leaver.reset();
    ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == 2; }));

    // The site has not answered A: B's text and show requests are answered all the same.
    ASSERT_TRUE(b.Send(Msg("POSGetInfo", "2,PRICE") + show3));
    const std::string bExpected = std::string("ECHO PRICE") + '\0' + "POSShow1";
    ASSERT_TRUE(Await(b, bExpected.size()));
    EXPECT_EQ(b.Received(), bExpected);
    ASSERT_TRUE(a.Poll());
    EXPECT_EQ(a.Received(), "") << "A's show waits behind its text request";
    EXPECT_EQ(m_requests, (std::vector<int>{3}));

    // Once the site answers, A gets both answers in the order it asked.
    m_site.Release();
    const std::string aExpected = std::string("ECHO HOLD A") + '\0' + "POSShow1";
    ASSERT_TRUE(Await(a, aExpected.size()));
    EXPECT_EQ(a.Received(), aExpected);
    EXPECT_EQ(m_requests, (std::vector<int>{3, 3}));
    EXPECT_EQ(server->GetClientCount(), 2);
}

// Terminals that leave with their requests held by the site leave threads waiting: past the
// bound a new request is answered at once without a reply instead of taking one more.
TEST_F(PosServerTest, TextRequestsHeldByTheSiteAreBounded)
{
    CPosServerThread* server = StartServer();
    const int bound = int(CPosServerThread::MAX_INFO_REQUESTS);
    for (int held = 1; held <= bound; ++held)
    {
        PosTerminal leaver;
        ASSERT_TRUE(leaver.Connect(server->GetPort()));
        ASSERT_TRUE(leaver.Send(Msg("POSGetInfo", "1,HOLD")));
        ASSERT_TRUE(m_site.AwaitHeld(held)) << held;
    }
    ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == 0; }));
    PosTerminal terminal;
    ASSERT_TRUE(terminal.Connect(server->GetPort()));
    ASSERT_TRUE(terminal.Send(Msg("POSGetInfo", "1,HOLD") + Msg("posshow", "3,2025,12,2,10,20,0")));
    const std::string expected = std::string(1, '\0') + "POSShow1";
    ASSERT_TRUE(Await(terminal, expected.size()));
    EXPECT_EQ(terminal.Received(), expected);
    // Once the site answers, the held requests end and new ones are relayed again.
    m_site.Release();
    terminal.Received().clear();
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            terminal.Received().clear();
            if (!terminal.Send(Msg("POSGetInfo", "1,NEXT")))
                return false;
            return Await(terminal, 1) && terminal.Received() != std::string(1, '\0');
        }));
    EXPECT_EQ(terminal.Received(), std::string("ECHO NEXT") + '\0');
}

TEST_F(PosServerTest, OneTerminalTooManyIsClosedAndTheServerServesOnAfterThemAll)
{
    CPosServerThread* server = StartServer();
    std::vector<std::unique_ptr<PosTerminal>> terminals;
    // One at a time: the listen queue is short.
    for (int i = 0; i < CPosServerThread::MAX_CLIENTS; ++i)
    {
        terminals.push_back(std::make_unique<PosTerminal>());
        ASSERT_TRUE(terminals.back()->Connect(server->GetPort())) << i;
        ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == i + 1; })) << i;
    }
    ASSERT_TRUE(
        WaitUntil([&] { return server->GetClientCount() == CPosServerThread::MAX_CLIENTS; }));
    // The one too many is taken and closed, not left in the queue.
    PosTerminal extra;
    ASSERT_TRUE(extra.Connect(server->GetPort()));
    ASSERT_TRUE(WaitUntil([&] { return !extra.Poll(); }));
    EXPECT_EQ(server->GetClientCount(), CPosServerThread::MAX_CLIENTS);
    // The terminals still connected are served.
    ASSERT_TRUE(terminals.back()->Send(Msg("posshow", "3,2025,12,2,10,20,0")));
    ASSERT_TRUE(Await(*terminals.back(), 8));
    EXPECT_EQ(terminals.back()->Received(), "POSShow1");

    terminals.clear();
    ASSERT_TRUE(WaitUntil([&] { return server->GetClientCount() == 0; }));
    // Once they are all gone, a new terminal is taken and answered.
    PosTerminal next;
    ASSERT_TRUE(next.Connect(server->GetPort()));
    ASSERT_TRUE(next.Send(Msg("posshow", "5,2025,12,2,10,20,0")));
    ASSERT_TRUE(Await(next, 8));
    EXPECT_EQ(next.Received(), "POSShow1");
    EXPECT_EQ(server->GetClientCount(), 1);
}

// A taken port: the log names the system's reason, the box goes to the console's window on the
// user-interface thread, and the station goes on without the server.
TEST_F(PosServerTest, ATakenPortIsLoggedWithItsReasonAndToldOverTheConsole)
{
    std::filesystem::create_directories(
        std::filesystem::path(win::NativePath("C:\\PosDvrC.log")).parent_path());
    PosTerminal holder;
    const UINT port = holder.Listen();
    ASSERT_NE(port, 0u);
    std::vector<AfxMessageBoxInfo> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& info)
        {
            boxes.push_back(info);
            return IDOK;
        });
    CPosServerThread* server = CPosServerThread::GetInstance();
    ASSERT_TRUE(server->Start(m_hOwner, port, &m_site));
    EXPECT_EQ(WaitForSingleObject(server->GetStartedEvent(), 30000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(server->GetEndEvent(), 30000), WAIT_OBJECT_0);
    AfxSetMessageBoxHook(nullptr);
    EXPECT_FALSE(server->IsRunning());
    EXPECT_EQ(ReadStationFile("C:\\PosDvrC.log"),
              std::string("POS server socket creation failed: ") + std::strerror(EADDRINUSE) +
                  "\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, m_hOwner);
    EXPECT_EQ(boxes[0].text, std::string(CLangManager::LoadString("_IDS_MSG_POS_START_ERROR1")));
    EXPECT_FALSE(server->Start(m_hOwner, 0, &m_site)) << "not started again";
}

// The same start again and again with the box really shown: it opens on the user-interface
// thread while the server's thread waits, and that thread ends once the operator closes it.
TEST_F(PosServerTest, ATakenPortShowsItsBoxOnTheUserInterfaceThreadAtEveryStart)
{
    PosTerminal holder;
    const UINT port = holder.Listen();
    ASSERT_NE(port, 0u);
    AfxEnsureApplication();
    std::vector<std::string> shown;
    // The box runs its own loop: it is answered from a timer of that loop.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout,
                     [&]
                     {
                         if (auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                         {
                             shown.push_back(box->text().toStdString());
                             box->done(QMessageBox::Ok);
                         }
                     });
    answer.start();
    constexpr int kStarts = 20;
    for (int start = 0; start < kStarts; ++start)
    {
        CPosServerThread* server = CPosServerThread::GetInstance();
        ASSERT_TRUE(server->Start(m_hOwner, port, &m_site));
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return WaitForSingleObject(server->GetEndEvent(), 0) == WAIT_OBJECT_0;
            }))
            << start;
        EXPECT_FALSE(server->IsRunning());
        CPosServerThread::DestroyInstance();
    }
    EXPECT_EQ(shown, std::vector<std::string>(kStarts, std::string(CLangManager::LoadString(
                                                           "_IDS_MSG_POS_START_ERROR1"))));
}

TEST_F(PosServerTest, StopAnswersAnOutstandingShowRequest)
{
    m_bAnswer = false;
    CPosServerThread* server = StartServer();
    PosTerminal terminal;
    ASSERT_TRUE(terminal.Connect(server->GetPort()));
    ASSERT_TRUE(terminal.Send(Msg("posshow", "1,2025,12,2,10,20,0")));
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            WaitWithMessagePump(5);
            return !m_requests.empty();
        }));
    // The console never answers: the stop ends the wait with 0 and closes the terminal.
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    ASSERT_TRUE(Await(terminal, 9));
    EXPECT_EQ(terminal.Received(), "POSShow0");
    ASSERT_TRUE(WaitUntil([&] { return !terminal.Poll(); }));
    // A late answer for the ended request changes nothing.
    CPosShowNotifier::Complete(1, TRUE);
}

TEST_F(PosServerTest, TheSettingsChooseThePortAndKeepOtherSendersOut)
{
    const std::vector<std::pair<std::string, UINT>> ports = {{"", CPosServerThread::PORT},
                                                             {"0", 0},
                                                             {"20001", 20001},
                                                             {"70000", CPosServerThread::PORT},
                                                             {"-1", CPosServerThread::PORT}};
    for (const auto& [text, port] : ports)
        EXPECT_EQ(CPosServerThread::ParsePortSetting(text), port) << text;
    CPosServerThread* server = CPosServerThread::GetInstance();
    ASSERT_TRUE(server->Start(m_hOwner, 0, &m_site, "10.1.2.3"));
    ASSERT_TRUE(WaitUntil([&] { return server->IsRunning(); }));
    PosTerminal terminal;
    ASSERT_TRUE(terminal.Connect(server->GetPort()));
    ASSERT_TRUE(WaitUntil([&] { return !terminal.Poll(); })) << "closed at once";
    EXPECT_EQ(server->GetClientCount(), 0);
}
} // namespace
