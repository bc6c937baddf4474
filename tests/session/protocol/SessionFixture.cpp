/*
 * Runs each session test against a console of its own: a message-only window whose queue is
 * drained on the test thread. SetUp points the global console and site context at the fixture's
 * members, and TearDown clears them again. Closed-session messages reach s_closed only while a
 * test calls Pump.
 */
#include "SessionFixture.h"
#include "TempHome.h"
#include "TestTimeouts.h"

#include <cstdlib>
#include <optional>
#include <string>

std::vector<WPARAM> SessionTest::s_closed;

namespace
{
// The station root of the running suite.
std::optional<TempHome> g_home;

LRESULT CALLBACK ConsoleProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, msg, wParam, lParam);
}
} // namespace

void SessionTest::SetUpTestSuite()
{
    // The registry lives in the station root: give the tests their own.
    g_home.emplace();
    WNDCLASS wc{};
    wc.lpfnWndProc = ConsoleProc;
    wc.lpszClassName = "SessionTestConsole";
    RegisterClass(&wc);
}

void SessionTest::TearDownTestSuite()
{
    g_home.reset();
}

void SessionTest::SetUp()
{
    s_closed.clear();
    m_console.m_hWnd = CreateWindowEx(0, "SessionTestConsole", "console", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_console.m_hWnd, nullptr);
    m_console.m_bConnectDone = 1;
    g_pMainDlgLink = &m_console;
    g_pSiteContext = &m_context;
    g_nLastSite = 0;
    SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
}

void SessionTest::TearDown()
{
    // One last pass takes messages still queued while the window and the globals exist.
    Pump(0);
    g_pMainDlgLink = nullptr;
    g_pSiteContext = nullptr;
    g_nLastSite = -1;
    DestroyWindow(m_console.m_hWnd);
    SetProtocolTimeoutScale(1.0);
}

// Counts what s_closed already holds, so Pump(3000, 1) with one entry stored returns after a
// single pass. The queue is emptied before the check, so more than `count` may be recorded.
void SessionTest::Pump(DWORD ms, size_t count)
{
    DWORD start = GetTickCount();
    do
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_SITE_SESSION_CLOSED && msg.hwnd == m_console.m_hWnd)
            {
                s_closed.push_back(msg.wParam);
                m_console.TakeClosedSessions();
            }
            DispatchMessage(&msg);
        }
        if (count > 0 && s_closed.size() >= count)
            return;
        // Unsigned subtraction survives tick wraparound: from 0xFFFFFFF0 to 0x10 gives 32.
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

std::unique_ptr<CServiceManager> SessionTest::Connect(SiteSimProcess& sim)
{
    auto session = std::make_unique<CServiceManager>();
    session->SetSiteIndex(0);
    // Any non-zero result destroys the session and yields null, so callers assert the pointer
    // first.
    if (session->Connect("127.0.0.1", sim.VideoPort(), sim.ControlPort(), "100-000", nullptr) != 0)
        return nullptr;
    return session;
}
