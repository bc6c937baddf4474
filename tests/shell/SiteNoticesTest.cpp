// What a site tells the operator unasked, against a simulated site: a flood of notices gets one
// box at a time, never one inside another, and the console's own messages keep flowing; a clock
// answer is told only while a clock setting of the station waits for it; the older links' texts
// are kept by the console even when its queue is full.
#include "afx/AfxWin.h"
#include "lang/LangManager.h"
#include "session/OlderSiteConsole.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "shell/MainSkinDlg.h"
#include "win/Message.h"

#include "ConnectedConsole.h"
#include "PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The console, counting the sensor alarms that reach it: an alarm the site sends after other
// packets tells that the console has had those too.
class AlarmCountingConsole : public CMainSkinDlg
{
public:
    int alarms = 0;
    void OnSiteSensorAlarm(int nSensor, const CString& strSiteCode) override
    {
        ++alarms;
        CMainSkinDlg::OnSiteSensorAlarm(nSensor, strSiteCode);
    }
};

class SiteNoticesTest : public ConnectedConsoleOf<AlarmCountingConsole>
{
protected:
    // Boxes inside boxes beyond this are not run: a console that opens one per notice fails
    // the test instead of running out of stack.
    static constexpr int kDepthLimit = 8;

    void SetUp() override
    {
        m_pipe = m_home.root + "/sim-events";
        m_extraSimArgs = {"--command-pipe", m_pipe};
        ConnectedConsoleOf::SetUp();
        AfxSetMessageBoxHook([this](const AfxMessageBoxInfo& box) { return Box(box); });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(nullptr);
        ConnectedConsoleOf::TearDown();
    }

    // A box is modal: while the operator reads it the console's messages keep flowing. This one
    // stays open until the site's last alarm has come, or what the test waits for has happened.
    int Box(const AfxMessageBoxInfo& box)
    {
        texts.push_back(box.text);
        ++depth;
        deepest = std::max(deepest, depth.load());
        if (depth <= kDepthLimit)
            PumpUntil([this]
                      { return openUntil ? openUntil() : m_console.alarms >= alarmsAwaited; });
        --depth;
        return IDOK;
    }
    // The site sends the lines' events, then an alarm; returns once the console has the alarm
    // and no box is open.
    void RaiseAndSettle(const std::string& lines)
    {
        alarmsAwaited = m_console.alarms + 1;
        std::ofstream(m_pipe) << lines << "sensor 0\n";
        ASSERT_TRUE(PumpUntil([this] { return m_console.alarms >= alarmsAwaited && depth == 0; }));
    }
    static std::string Text(const char* key) { return std::string(CLangManager::LoadString(key)); }

    std::string m_pipe;
    std::vector<std::string> texts;
    std::atomic<int> depth{0};
    int deepest = 0;
    std::function<bool()> openUntil;
    int alarmsAwaited = 0;
};

TEST_F(SiteNoticesTest, AFloodOfPortChangesIsToldOnceInOneBox)
{
    // 20,000 notices, as many as would have nested thousands of boxes and filled the console's
    // queue.
    RaiseAndSettle("notice 810 20000\n");
    EXPECT_EQ(texts, std::vector<std::string>{Text("_IDS_MSG_ZIDIRU_PORT_CHANGE")});
    EXPECT_EQ(deepest, 1);
    // The console's queue still takes messages: the alarm after the flood came, and so does a
    // request of the system's.
    EXPECT_TRUE(::PostMessage(m_console.m_hWnd, WM_NULL, 0, 0));
    EXPECT_TRUE(g_pServiceManager->IsConnected());
}

TEST_F(SiteNoticesTest, AClockAnswerIsToldOnlyForAClockTheStationSet)
{
    RaiseAndSettle("notice 794 3\nnotice 795 2\n");
    EXPECT_TRUE(texts.empty());

    SYSTEMTIME time{2026, 12, 2, 15, 10, 30, 0, 0};
    ASSERT_TRUE(g_pServiceManager->SetSiteTime(time));
    ASSERT_TRUE(PumpUntil([this] { return !texts.empty(); }));
    RaiseAndSettle("notice 794\nnotice 795\n");
    EXPECT_EQ(texts, std::vector<std::string>{Text("_IDS_SITE_TIME_UPDATE_SUCCESS")});
    EXPECT_EQ(deepest, 1);
}

TEST_F(SiteNoticesTest, TheOlderLinksTextsWaitForTheOpenBoxAndSurviveAFullQueue)
{
    // Texts from another thread while a box is open: each different text once, after it.
    std::atomic<bool> sent{false};
    openUntil = [&] { return sent.load(); };
    std::thread link(
        [&]
        {
            if (WaitUntil([&] { return depth == 1; }))
                for (int i = 0; i < 1000; ++i)
                    g_pOlderSiteConsole->ShowMessage(i % 2 ? "odd" : "even");
            sent = true;
        });
    g_pOlderSiteConsole->ShowMessage("first");
    EXPECT_TRUE(PumpUntil([&] { return sent && depth == 0 && texts.size() >= 3; }));
    link.join();
    openUntil = nullptr;
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "even", "odd"}));
    EXPECT_EQ(deepest, 1);

    // The console's queue is full: the text is kept and told once the queue runs again.
    texts.clear();
    int posted = 0;
    while (posted <= MAX_POSTED_MESSAGES && ::PostMessage(m_console.m_hWnd, WM_NULL, 0, 0))
        ++posted;
    ASSERT_FALSE(::PostMessage(m_console.m_hWnd, WM_NULL, 0, 0));
    std::thread([] { g_pOlderSiteConsole->ShowMessage("queue full"); }).join();
    EXPECT_TRUE(PumpUntil([this] { return texts == std::vector<std::string>{"queue full"}; }));
}
} // namespace
