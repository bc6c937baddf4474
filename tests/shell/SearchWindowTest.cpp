// The search window over the console's search layout, against a simulated site of four
// cameras: opening it, its controls, the day's minute marks and the month's recorded days
// loaded without the window waiting, the time line and the play controls. The simulator
// records days 1 to 7 of every month; camera c records minutes 10:00+10c to 10:04+10c once a
// second and minute 12:00+c on motion.
#include "SearchConsoleTest.h"
#include "PumpUntil.h"

#include "afx/AfxQt.h"
#include "afx/Time.h"
#include "playback/PlayThreadZidiruRemote.h"
#include "playback/SearchDlg.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
class SearchWindowTest : public SearchConsoleTest
{
protected:
    CSearchDlg* Enter(int hour, int minute)
    {
        EXPECT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, hour, minute, 0)));
        return m_console.GetSearchDlg();
    }
    QImage Shot(const std::string& name)
    {
        m_console.UpdateWindow();
        const QImage image = AfxGrabWindow(m_console.m_hWnd).convertToFormat(QImage::Format_RGB32);
        std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
        image.save(QString::fromStdString(std::string(NORVALE_SCREENSHOT_DIR) + "/" + name));
        return image;
    }
};
} // namespace

TEST_F(SearchWindowTest, OpensOverTheSearchLayoutAndLoadsTheDayWithoutWaiting)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetDayLoadCount() >= 1; }));
    EXPECT_EQ(dlg->GetLastDayResult(), 0);
    const CActiveMinutes* minutes = dlg->GetSearchPanel().GetActiveMinutes();
    EXPECT_EQ(minutes->GetActive(600) & 0xF, 0x1u);
    EXPECT_EQ(minutes->GetActive(610) & 0xF, 0x2u);
    EXPECT_EQ(minutes->GetActive(599) & 0xF, 0x0u);
    Shot("search-window.png");
}
