// The telephone connecting dialog driven headless against the scripted dial-up backend: three
// attempts with the meter, a dial that connects, one that fails and one that never answers,
// Cancel during a dial, and one dial at a time.
#include "OneDialogTest.h"
#include "RunEventsUntil.h"
#include "ScriptedRasBackend.h"
#include "TempHome.h"

#include "session/RasConnection.h"
#include "session/RasDialer.h"
#include "sites/ConnectingPhoneDlg.h"
#include "win/TextField.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Short ticks keep the test fast; short attempts only where an attempt is to run out.
constexpr UINT kTickMs = 20;
constexpr int kAttemptTicks = 5;
// Attempts a dial that ends by itself never runs out of: the scripted dial runs on its own
// thread, and on a loaded machine it can take longer than a few short ticks.
constexpr int kLongAttemptTicks = 3000;
constexpr int kLongDialMs = 60000;

// Whether a meter text is the count "<seconds>/<limit>" of an attempt.
bool IsMeterCount(const CString& text, int limit)
{
    const std::string t = LPCSTR(text);
    const size_t slash = t.find('/');
    return slash > 0 && slash != std::string::npos && t.find_first_not_of("0123456789") == slash &&
           std::stoi(t.substr(0, slash)) <= limit && t.substr(slash + 1) == std::to_string(limit);
}

std::vector<std::string> g_dialBoxes;
int RecordDialBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    g_dialBoxes.push_back(text);
    return IDOK;
}

class ConnectingPhoneDlgTest : public OneDialogTest<CConnectingPhoneDlg>
{
protected:
    void SetUp() override
    {
        OneDialogTest::SetUp();
        ASSERT_TRUE(win::EnterStationRoot());
        g_dialBoxes.clear();
        g_pfnRasMessageBox = RecordDialBox;
        RasSetBackend(&m_backend);
        m_backend.devices = {{"modem", "Modem A"}};
        m_dialer.SetPollInterval(2);
        win::SetTextField(m_site.szSiteCode, sizeof m_site.szSiteCode, "100-000");
        win::SetTextField(m_site.szAddress, sizeof m_site.szAddress, "0312345678");
        win::SetTextField(m_site.szName, sizeof m_site.szName, "North gate");
        m_site.wPassword = 8067;
    }
    void TearDown() override
    {
        m_dialer.HangUp();
        RasSetBackend(nullptr);
        g_pfnRasMessageBox = nullptr;
        OneDialogTest::TearDown();
    }

    // Runs the dialog until it ends; `during` runs once it shows, before any tick.
    INT_PTR Run(int nAttemptTicks = kLongAttemptTicks,
                std::function<void(CConnectingPhoneDlg&)> during = {})
    {
        m_operator = [&](CConnectingPhoneDlg& dlg)
        {
            if (during)
                during(dlg);
            EXPECT_TRUE(RunEventsUntil([&] { return !dlg.IsWindowVisible(); }));
            return IDCANCEL;
        };
        CConnectingPhoneDlg dlg(nullptr, &m_site, &m_dialer);
        dlg.SetTiming(kTickMs, nAttemptTicks);
        // The pauses are the dialog's own time, not the test's.
        dlg.SetPause([](DWORD) {});
        const INT_PTR result = dlg.DoModal();
        m_failed = dlg.GetFailedAttempts();
        m_dials = dlg.GetDialCount();
        m_meterText = std::string(LPCSTR(dlg.GetMeter().GetText()));
        return result;
    }
    static std::string FailureText(int n)
    {
        std::string text(LPCSTR(CLangManager::LoadString("_IDS_MSG_C_FAIL_TRY_N")));
        return text.replace(text.find("%d"), 2, std::to_string(n));
    }

    TempHome m_home;
    ScriptedRasBackend m_backend;
    CRasDialer m_dialer;
    tagSITEINFO m_site{};
    int m_failed = -1;
    int m_dials = -1;
    std::string m_meterText;
};

} // namespace

TEST_F(ConnectingPhoneDlgTest, ADialThatConnectsEndsTheDialogWithOk)
{
    m_backend.script = {
        {RASCS_OpenPort}, {RASCS_ConnectDevice}, {RASCS_Authenticate}, {RASCS_Connected}};
    bool cancelAtFirst = true;
    EXPECT_EQ(IDOK, Run(kLongAttemptTicks,
                        [&](CConnectingPhoneDlg& dlg)
                        {
                            cancelAtFirst = dlg.GetDlgItem(IDCANCEL)->IsWindowEnabled();
                            CString text;
                            dlg.GetWindowText(text);
                            EXPECT_EQ("Connecting SITE", std::string(text));
                            dlg.GetDlgItemText(CConnectingPhoneDlg::IDC_SITE_TEXT, text);
                            EXPECT_EQ("\nSite Code : 100-000\n\nPhone Number : 0312345678\n\n"
                                      "Site Name : North gate",
                                      std::string(text));
                        }));
    EXPECT_FALSE(cancelAtFirst) << "Cancel waits for the first tick";
    EXPECT_EQ(0, m_failed);
    ASSERT_EQ(1u, m_backend.Calls().size());
    EXPECT_EQ("0312345678", m_backend.Calls()[0].number);
    EXPECT_EQ("Guest", m_backend.Calls()[0].user);
    EXPECT_EQ("8067", m_backend.Calls()[0].password);
    EXPECT_TRUE(g_dialBoxes.empty());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ConnectingPhoneDlgTest, ThreeFailedAttemptsCancel)
{
    const struct
    {
        const char* name;
        std::vector<ScriptedRasBackend::Step> script;
        size_t dialBoxes;
        // Only the site that never answers lets its attempts run out: a busy line is failed by
        // the line itself, before the attempt's time however slowly its dial runs.
        int attemptTicks;
    } cases[] = {
        {"a busy line",
         {{RASCS_OpenPort}, {RASCS_ConnectDevice, ERROR_LINE_BUSY}},
         3,
         kLongAttemptTicks},
        {"a site that never answers",
         {{RASCS_OpenPort}, {RASCS_ConnectDevice, 0, 0, kLongDialMs}},
         0,
         kAttemptTicks},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedRasBackend backend;
        backend.devices = m_backend.devices;
        RasSetBackend(&backend);
        backend.script = c.script;
        g_dialBoxes.clear();
        // What the meter says as each dial starts: nothing yet, then the count of failures.
        std::vector<std::string> meterAtDial;
        CConnectingPhoneDlg* pDlg = nullptr;
        // The pauses and the dials as they come: a pause before each dial, a longer one after
        // the last failure.
        std::vector<std::string> steps;
        backend.onDial = [&]
        {
            meterAtDial.push_back(LPCSTR(pDlg->GetMeter().GetText()));
            steps.push_back("dial");
        };
        m_operator = [&](CConnectingPhoneDlg& dlg)
        {
            pDlg = &dlg;
            EXPECT_TRUE(RunEventsUntil([&] { return !dlg.IsWindowVisible(); }));
            return IDOK;
        };
        CConnectingPhoneDlg dlg(nullptr, &m_site, &m_dialer);
        dlg.SetTiming(kTickMs, c.attemptTicks);
        dlg.SetPause([&](DWORD ms) { steps.push_back("pause " + std::to_string(ms)); });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ((std::vector<std::string>{"pause 100", "dial", "pause 100", "dial", "pause 100",
                                            "dial", "pause 300"}),
                  steps);
        EXPECT_EQ(3, dlg.GetFailedAttempts());
        EXPECT_EQ(3u, backend.Calls().size());
        EXPECT_EQ(3, dlg.GetDialCount());
        EXPECT_EQ(1, backend.MaxRunning()) << "one dial at a time";
        EXPECT_EQ((std::vector<std::string>{"", FailureText(1), FailureText(2)}), meterAtDial);
        EXPECT_EQ(c.dialBoxes, g_dialBoxes.size());
        EXPECT_GE(backend.HangUps(), 3);
        HRASCONN h = nullptr;
        EXPECT_FALSE(CRasConnection().FindConnection(CRasDialer::ENTRY_NAME, h))
            << "no line is left up";
        RasSetBackend(&m_backend);
    }
}

TEST_F(ConnectingPhoneDlgTest, ASecondAttemptThatConnectsEndsWithOk)
{
    m_backend.scripts = {{{RASCS_OpenPort}, {RASCS_ConnectDevice, ERROR_NO_ANSWER}},
                         {{RASCS_OpenPort}, {RASCS_Connected}}};
    EXPECT_EQ(IDOK, Run());
    EXPECT_EQ(1, m_failed);
    EXPECT_EQ(2u, m_backend.Calls().size());
    EXPECT_EQ((std::vector<std::string>{"Error: There was no answer."}), g_dialBoxes);
}

TEST_F(ConnectingPhoneDlgTest, CancelDuringADialHangsUp)
{
    m_backend.script = {{RASCS_OpenPort}, {RASCS_ConnectDevice, 0, 0, kLongDialMs}};
    // Long attempts: only Cancel ends this dialog. Once the dial runs, a timer of the event loop
    // looks at the dialog mid-dial and presses Cancel: the dial keeps the loop running.
    const int kTicks = 3000;
    CConnectingPhoneDlg* pDlg = nullptr;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(
        &timer, &QTimer::timeout,
        [&]
        {
            // Once a few seconds have been counted and the meter shows its count.
            if (!pDlg || pDlg->GetElapsed() < 4 ||
                !IsMeterCount(pDlg->GetMeter().GetText(), kTicks))
                return;
            timer.stop();
            EXPECT_TRUE(pDlg->IsDialing());
            EXPECT_TRUE(AfxSaveWindowPng(pDlg->m_hWnd, (m_shots / "connecting-phone.png").c_str()));
            pDlg->SendMessage(WM_COMMAND, WPARAM(IDCANCEL));
        });
    m_backend.onDial = [&] { timer.start(); };
    EXPECT_EQ(IDCANCEL, Run(kTicks, [&](CConnectingPhoneDlg& dlg) { pDlg = &dlg; }));
    EXPECT_EQ(0, m_failed);
    EXPECT_EQ(1, m_dials);
    EXPECT_EQ(1u, m_backend.Calls().size());
    EXPECT_GE(m_backend.HangUps(), 1);
    HRASCONN h = nullptr;
    EXPECT_FALSE(CRasConnection().FindConnection(CRasDialer::ENTRY_NAME, h));
}
