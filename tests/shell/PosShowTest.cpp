// Point-of-sale terminals and second starts call up a camera's recording: the console enters
// search mode at the time asked for and plays that camera. The simulated site records days 1 to
// 7 of every month; camera c records minutes 10:00+10(c-1) to 10:04+10(c-1) once a second.
#include "SearchConsoleTest.h"
#include "PosTerminal.h"
#include "PumpUntil.h"
#include "SearchFace.h"

#include "afx/AfxWin.h"
#include "afx/Time.h"
#include "lang/LangManager.h"
#include "live/PosServerThread.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "shell/MainApp.h"
#include "win/Path.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class PosShowTest : public SearchConsoleTest
{
protected:
    void TearDown() override
    {
        CPosServerThread::DestroyInstance();
        SearchConsoleTest::TearDown();
    }
    int PlaySecondOfDay()
    {
        TIME_ZONE_INFORMATION zone{};
        m_console.GetPlaySiteTimeZone(&zone);
        SYSTEMTIME st{};
        m_console.GetPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
        return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond;
    }
    // Search entered at the day asked for, then a terminal connected whose show requests the
    // site takes and leaves unanswered until it goes on.
    void ConnectTerminalToAFrozenSite(PosTerminal& terminal)
    {
        ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
        ASSERT_TRUE(PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); }));
        CPosServerThread* server = CPosServerThread::GetInstance();
        ASSERT_TRUE(server->Start(m_console.m_hWnd, 0, &CMainDlg::GetPosSiteLink()));
        ASSERT_TRUE(PumpUntil([&] { return server->IsRunning(); }));
        ASSERT_TRUE(terminal.Connect(server->GetPort()));
        ASSERT_TRUE(m_sim.Freeze(true));
        ASSERT_TRUE(terminal.Send(PosTerminal::Message("posshow", "2,2025,12,2,10,11,30")));
        ASSERT_TRUE(PumpUntil([&] { return m_console.IsCameraCheckWaiting(); }));
    }
    // The terminal's reply of `bytes` bytes, the console's messages flowing meanwhile.
    std::string Reply(PosTerminal& terminal, size_t bytes)
    {
        terminal.Received().clear();
        EXPECT_TRUE(
            PumpUntil([&] { return !terminal.Poll() || terminal.Received().size() >= bytes; }));
        return terminal.Received();
    }
};

TEST_F(PosShowTest, ATerminalCallsUpARecordedCameraAndRelaysItsText)
{
    CPosServerThread* server = CPosServerThread::GetInstance();
    ASSERT_TRUE(server->Start(m_console.m_hWnd, 0, &CMainDlg::GetPosSiteLink()));
    ASSERT_TRUE(PumpUntil([&] { return server->IsRunning(); }));
    PosTerminal terminal;
    ASSERT_TRUE(terminal.Connect(server->GetPort()));

    ASSERT_TRUE(terminal.Send(PosTerminal::Message("posshow", "2,2025,12,2,10,11,30")));
    EXPECT_EQ(Reply(terminal, 8), "POSShow1");
    EXPECT_TRUE(m_console.m_bSearchMode);
    EXPECT_EQ(m_console.GetPlayCameras(), 0x2u);
    EXPECT_EQ(PlaySecondOfDay() / 60, 10 * 60 + 11);

    // A day without recordings, a camera the site lacks the time for: no playback there.
    ASSERT_TRUE(terminal.Send(PosTerminal::Message("posshow", "3,2025,12,9,10,21,0")));
    EXPECT_EQ(Reply(terminal, 8), "POSShow0");

    const std::string info = std::string("OK TOTAL 12.50") + '\0';
    ASSERT_TRUE(terminal.Send(PosTerminal::Message("POSGetInfo", "1,TOTAL 12.50")));
    EXPECT_EQ(Reply(terminal, info.size()), info);
    EXPECT_NE(Log().find("838 text=TOTAL 12.50"), std::string::npos) << Log();
    EXPECT_TRUE(m_boxes.empty());
}

// A terminal's request while the console asks whether to end the program is refused: the
// console does not switch to search under the question. Once it is answered No, requests are
// served again.
TEST_F(PosShowTest, AShowRequestUnderTheEndQuestionIsRefused)
{
    CPosServerThread* server = CPosServerThread::GetInstance();
    ASSERT_TRUE(server->Start(m_console.m_hWnd, 0, &CMainDlg::GetPosSiteLink()));
    ASSERT_TRUE(PumpUntil([&] { return server->IsRunning(); }));
    PosTerminal terminal;
    ASSERT_TRUE(terminal.Connect(server->GetPort()));
    const std::string question = CLangManager::LoadString("_IDS_MSG_PRGEXIT").GetString();
    const std::string show = PosTerminal::Message("posshow", "2,2025,12,2,10,11,30");
    bool asked = false;
    bool searchUnderTheQuestion = true;
    std::string reply;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            if (box.text != question)
                return IDOK;
            asked = true;
            EXPECT_TRUE(terminal.Send(show));
            reply = Reply(terminal, 8);
            searchUnderTheQuestion = m_console.m_bSearchMode;
            return IDNO;
        });
    m_console.OnCloseButton();
    AfxSetMessageBoxHook(nullptr);
    ASSERT_TRUE(asked);
    EXPECT_EQ(reply, "POSShow0");
    EXPECT_FALSE(searchUnderTheQuestion);
    EXPECT_FALSE(m_console.m_bSearchMode);

    ASSERT_TRUE(terminal.Send(show));
    EXPECT_EQ(Reply(terminal, 8), "POSShow1");
    EXPECT_TRUE(m_console.m_bSearchMode);
}

TEST_F(PosShowTest, ASecondStartsPlaybackRequestPlaysTheLowestCameraFromItsTime)
{
    tagSITEINFO request{};
    std::strcpy(request.szSiteCode, "100-001");
    std::strcpy(request.szAddress, "127.0.0.1");
    std::strcpy(request.szName, "127.0.0.1");
    request.wPassword = 8067;
    const auto writeRequest = [&](const std::vector<int32_t>& camera)
    {
        std::ofstream(win::NativePath("ZidiruDConnect.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&request), sizeof request);
        std::ofstream(win::NativePath(".\\rcam.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(camera.data()),
                   std::streamsize(camera.size() * sizeof camera[0]));
    };
    // The 16-byte form; cameras 3 and 4 asked for, camera 3 played from 10:21:05.
    const int32_t start = int32_t(CTime(2025, 12, 2, 10, 21, 5).GetTime());
    writeRequest({start, 0, 0xC, 0});
    m_console.SendMessage(WM_CONNECT_REQUEST, 4, 0);
    ASSERT_TRUE(m_console.m_bSearchMode);
    EXPECT_EQ(m_console.GetPlayCameras(), 0x4u);
    ASSERT_NE(m_console.GetPlayThread(), nullptr);
    // The Play command ran: the camera plays on from the time asked for.
    // The play is unpaced, so how far it has gone when looked at depends on the machine's load:
    // what shows where it began is the earliest position seen on its way.
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPlaying(); }));
    const int askedSecond = (10 * 60 + 21) * 60 + 5;
    int earliest = PlaySecondOfDay();
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            earliest = std::min(earliest, PlaySecondOfDay());
            return PlaySecondOfDay() > askedSecond + 1;
        }));
    // It starts at the camera's key frame at or before the time asked for, within its minute.
    EXPECT_GE(earliest, askedSecond - askedSecond % 60);
    EXPECT_FALSE(std::filesystem::exists(win::NativePath(".\\rcam.dat")));
    EXPECT_TRUE(m_boxes.empty());

    // A terminal's request while the camera plays moves the play to its camera and time.
    CPosServerThread* server = CPosServerThread::GetInstance();
    ASSERT_TRUE(server->Start(m_console.m_hWnd, 0, &CMainDlg::GetPosSiteLink()));
    ASSERT_TRUE(PumpUntil([&] { return server->IsRunning(); }));
    PosTerminal terminal;
    ASSERT_TRUE(terminal.Connect(server->GetPort()));
    ASSERT_TRUE(terminal.Send(PosTerminal::Message("posshow", "1,2025,12,2,10,1,30")));
    EXPECT_EQ(Reply(terminal, 8), "POSShow1");
    EXPECT_EQ(m_console.GetPlayCameras(), 0x1u);
    // The step shows camera 1's picture of that minute.
    EXPECT_TRUE(PumpUntil([&] { return PlaySecondOfDay() / 60 == 10 * 60 + 1; }));

    // A file of another length is reported and stays.
    writeRequest({start, 0x1, 0});
    m_console.SendMessage(WM_CONNECT_REQUEST, 4, 0);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Error reading file"});
    EXPECT_TRUE(std::filesystem::exists(win::NativePath(".\\rcam.dat")));
    EXPECT_EQ(theApp.m_bStartSearch + theApp.m_bStartRemote, 0);
}

// While the site is slow to say whether it has the picture asked for, the console goes on
// painting (and takes Close: below); the terminal has its answer once the site has answered.
TEST_F(PosShowTest, ASiteSlowToAnswerLeavesTheConsoleAliveUntilTheShowIsAnswered)
{
    PosTerminal terminal;
    ConnectTerminalToAFrozenSite(terminal);
    EXPECT_EQ(m_console.GetPlayCameras(), 0x2u);
    const QImage clock = ClockPicture(m_console);
    EXPECT_TRUE(PumpUntil([&] { return ClockPicture(m_console) != clock; }))
        << "the clock goes on while the site says nothing";
    // The camera buttons are held while the play thread's jump to the time runs, as for every
    // jump, and come back with its end; the window itself keeps answering meanwhile.
    CSkinButton* camera = m_console.GetButton(IDC_SEARCH_CAMERA_FIRST + 2);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(m_console.IsCameraCheckWaiting());
    EXPECT_TRUE(terminal.Poll());
    EXPECT_TRUE(terminal.Received().empty()) << "no answer before the site's";

    ASSERT_TRUE(m_sim.Freeze(false));
    EXPECT_EQ(Reply(terminal, 8), "POSShow1");
    EXPECT_FALSE(m_console.IsCameraCheckWaiting());
    EXPECT_TRUE(PumpUntil([&] { return camera->IsWindowEnabled(); }));
    // The step shows the picture of that minute.
    EXPECT_TRUE(PumpUntil([&] { return PlaySecondOfDay() / 60 == 10 * 60 + 11; }));
    EXPECT_TRUE(m_boxes.empty());
}

// Leaving search while the site is asked answers the terminal at once: nothing is shown.
TEST_F(PosShowTest, LeavingSearchWhileTheSiteIsAskedAnswersTheTerminal)
{
    PosTerminal terminal;
    ConnectTerminalToAFrozenSite(terminal);
    m_console.OnCloseButton();
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    EXPECT_FALSE(m_console.IsCameraCheckWaiting());
    EXPECT_EQ(Reply(terminal, 8), "POSShow0");
    ASSERT_TRUE(m_sim.Freeze(false));
}
} // namespace
