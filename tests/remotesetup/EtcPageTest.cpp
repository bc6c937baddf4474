// The miscellaneous page's work at the site: the divisions each model offers with their audit
// texts, the level that may restart the site, and what reaches the simulator.
#include "SetupSiteFixture.h"
#include "WaitUntil.h"

#include "devicesetup/SetupBlockFile.h"
#include "remotesetup/EtcSetupModel.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
TEST(EtcSetupModelTest, EachModelOffersItsDivisionsWithTheirAuditTexts)
{
    const struct
    {
        int model;
        BOOL overlay, unknown;
        size_t count;
        int position; // chosen, from 0
        int data;
        const char* audit;
    } cases[] = {
        {1016, TRUE, FALSE, 8, 0, 14, "Change Screen Divide : 01-04"},
        {1016, TRUE, FALSE, 8, 3, 1316, "Change Screen Divide : 13-16"},
        {1016, FALSE, FALSE, 8, 5, 16, "Change Screen Divide : 16"},
        {1008, TRUE, FALSE, 5, 0, 14, "Change Screen Divide : 01-04"},
        {1008, FALSE, FALSE, 5, 0, 4, "Change Screen Divide : 4"},
        {1032, FALSE, FALSE, 10, 7, 36, "Change Screen Divide : 36"},
        {1004, FALSE, FALSE, 1, 0, 1, "Change Screen Divide : 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        const auto divisions = CEtcSetupModel::GetDivisions(c.model, c.overlay, c.unknown);
        ASSERT_EQ(divisions.size(), c.count);
        EXPECT_EQ(divisions[size_t(c.position)].nData, c.data);
        EXPECT_STREQ(CEtcSetupModel::GetDivisionAuditText(c.data), c.audit);
    }
    EXPECT_TRUE(CEtcSetupModel::GetDivisions(1016, TRUE, TRUE).empty()); // overlay unknown
    EXPECT_TRUE(CEtcSetupModel::GetDivisions(2000, FALSE, FALSE).empty());
}

class EtcSetupSiteTest : public SetupSiteFixture
{
protected:
    std::string CommandLog() const
    {
        std::ifstream in(m_dir / "cmd.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(EtcSetupSiteTest, OnlyTheFullRightsLevelMayRestartTheSite)
{
    const std::string folder = (m_dir / "levels").string() + "/";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(CEtcSetupModel::IsFullRightsLevel(folder)); // no file: full rights
    const struct
    {
        const char* text;
        bool full;
    } cases[] = {{"[init]\nUser=User3\n", true},
                 {"[init]\nUser=User1\n", false},
                 {"[init]\nUser=User2\n", false},
                 {"[other]\nUser=User1\n", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::ofstream(folder + SITE_PASSWORD_FILE) << c.text;
        EXPECT_EQ(bool(CEtcSetupModel::IsFullRightsLevel(folder)), c.full);
    }
}

TEST_F(EtcSetupSiteTest, TheDivisionAndTheRestartReachTheSite)
{
    Open({"--command-log", (m_dir / "cmd.log").string()});
    ASSERT_TRUE(CEtcSetupModel::ChangeDivision(Site(), 0, 14));
    ASSERT_TRUE(CEtcSetupModel::RestartSite(Site()));
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::string log = CommandLog();
            return log.find("650 division= 1") != std::string::npos &&
                   log.find("500 restart") != std::string::npos;
        }))
        << CommandLog();
}
} // namespace
