// The console takes in the file a calling site starts sending over the modem line: into the site's
// data folder under today's "Image", a picture kept by the station, any other file left to the
// driver; nothing over LAN.
#include "live/VideoViewDlg.h"
#include "session/CommDrv.h"
#include "session/CommM.h"
#include "session/OlderSiteConsole.h"
#include "session/SessionPool.h"
#include "shell/MainSkinDlg.h"

#include "cdrv/Cdrv.h"

#include "SerialLine.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr char kSiteCode[] = "100-001";
// The line's waits, shortened: the site program answers at once.
constexpr int kTickMicroseconds = 2000;

// The modem link of a call from site kSiteCode.
class CallerLink : public CCommM
{
public:
    CallerLink() { SetSiteCode(kSiteCode); }
};

std::string Today()
{
    char day[16] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return day;
}

class CallerImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pair.Start());
        cdrv::CdrvSetPortDevice(0, m_pair.Near().c_str());
        cdrv::CdrvSetTickMicroseconds(kTickMicroseconds);
        std::filesystem::create_directories(m_site);
        m_drv.SetCallbacks(nullptr, nullptr, nullptr, nullptr);
        g_pCommDrv = &m_drv;
        g_pCommM = &m_link;
        g_bLanMode = FALSE;
    }
    void TearDown() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_drv.ClosePort();
        g_pCommDrv = nullptr;
        g_pCommM = nullptr;
        g_bLanMode = FALSE;
        cdrv::CdrvSetPortDevice(0, nullptr);
        cdrv::CdrvSetTickMicroseconds(0);
    }
    // The site sends the file (of `size` bytes) as the console hears of it; what the file holds.
    std::string SendFromSite(const std::string& name, size_t size)
    {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i)
            data[i] = char(i * 7 + i / 256);
        std::ofstream(m_site + "/" + name, std::ios::binary) << data;
        EXPECT_TRUE(m_drv.OpenPort(2, 1, 4, 115200));
        m_drv.Dial("", 18);
        // Held open so the line stays up when sz closes its end.
        m_fd = ::open(m_pair.Far().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(m_fd, 0);
        DeviceChild sz;
        EXPECT_TRUE(sz.Start(m_pair.Far(), m_site, {"sz", "-q", name}));
        m_console.OnModemLinkEvent(0, SITE_CONNECTING_FILE);
        EXPECT_EQ(sz.Wait(10000), 0);
        return data;
    }
    std::string ImageFolder(const std::string& day) const
    {
        return m_home.root + "/Data/" + kSiteCode + "/" + day + "/Image";
    }
    std::string ReceiveName() const
    {
        char name[CCommDrv::NAME_SIZE] = {};
        m_drv.GetReceiveFileName(name);
        return name;
    }

    TempHome m_home;
    const std::string m_site = m_home.root + "/site";
    PtyPair m_pair;
    CCommDrv m_drv;
    CallerLink m_link;
    CMainSkinDlg m_console;
    int m_fd = -1;
};

TEST_F(CallerImageTest, TheCallersPictureLandsInTodaysImageFolderAndIsKept)
{
    struct Case
    {
        const char* name;
        const char* receiveName; // what the driver then names as its received file
    };
    const Case cases[] = {{"CAM01.JPG", ""}, {"day.idx", "day.idx"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int viewMode = g_nVideoViewMode;
        const std::string before = Today();
        const std::string data = SendFromSite(c.name, 5000);
        const std::string after = Today();
        std::string file = ImageFolder(before) + "/" + c.name;
        if (!std::filesystem::exists(file))
            file = ImageFolder(after) + "/" + c.name; // midnight passed meanwhile
        EXPECT_EQ(ReadAll(file), data);
        EXPECT_EQ(ReceiveName(), c.receiveName);
        EXPECT_EQ(g_nVideoViewMode.load(), viewMode);
        ::close(m_fd);
        m_fd = -1;
        m_drv.ClosePort();
    }
}

TEST_F(CallerImageTest, NothingIsReceivedOverLan)
{
    g_bLanMode = TRUE;
    m_console.OnModemLinkEvent(0, SITE_CONNECTING_FILE);
    EXPECT_FALSE(std::filesystem::exists(m_home.root + "/Data/" + kSiteCode + "/" + Today()));
}
} // namespace
