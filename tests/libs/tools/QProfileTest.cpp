// The password store keeps salted hashes, never the passwords.
#include "TempFolder.h"
#include "TestFiles.h"
#include "tools/QProfile.h"
#include "win/File.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class QProfileTest : public ::testing::Test
{
protected:
    // Must stay declared before m_path, whose initializer uses the folder; members are initialized
    // in the order of their declaration.
    TempFolder m_folder{"qprofile"};
    std::string m_path = m_folder / "norvale.INI";
    CQProfile m_profile;
    void SetUp() override { m_profile.SetProfileName(m_path.c_str()); }
};

TEST_F(QProfileTest, KeepsAHashThatTheRightPasswordMatches)
{
    EXPECT_FALSE(m_profile.HasPasswd(1));
    EXPECT_TRUE(m_profile.CheckPasswd(1, "")); // no password: the empty text matches
    ASSERT_TRUE(m_profile.SavePasswd(1, "Open Sesame 8067"));
    EXPECT_TRUE(m_profile.HasPasswd(1));
    EXPECT_TRUE(m_profile.CheckPasswd(1, "Open Sesame 8067"));
    // Only the case of the letters differs, so matching is case-sensitive.
    EXPECT_FALSE(m_profile.CheckPasswd(1, "open sesame 8067"));
    EXPECT_FALSE(m_profile.CheckPasswd(1, ""));
    EXPECT_FALSE(m_profile.HasPasswd(2));
    const std::string file = ReadAll(m_path);
    EXPECT_EQ(file.find("Sesame"), std::string::npos);
    EXPECT_NE(file.find("pbkdf2-sha256$"), std::string::npos);
}

TEST_F(QProfileTest, EachSaveTakesANewSalt)
{
    ASSERT_TRUE(m_profile.SavePasswd(1, "same"));
    const std::string first = ReadAll(m_path);
    ASSERT_TRUE(m_profile.SavePasswd(1, "same"));
    // The password is the same both times, so the files can differ only through the salt and the
    // hash made from it.
    EXPECT_NE(ReadAll(m_path), first);
    EXPECT_TRUE(m_profile.CheckPasswd(1, "same"));
}

TEST_F(QProfileTest, AnEmptyPasswordRemovesIt)
{
    ASSERT_TRUE(m_profile.SavePasswd(1, "secret"));
    ASSERT_TRUE(m_profile.SavePasswd(1, ""));
    EXPECT_FALSE(m_profile.HasPasswd(1));
    EXPECT_TRUE(m_profile.CheckPasswd(1, ""));
}

TEST_F(QProfileTest, ADamagedEntryLetsNobodyIn)
{
    // The entries fail in different ways: no scheme prefix, zero iterations, a count too large for
    // 32 bits, a salt that is not hexadecimal, and a salt and hash of only two bytes each.
    for (const char* entry :
         {"plain-text-password", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$99999999999$00$00",
          "pbkdf2-sha256$10$zz$00", "pbkdf2-sha256$10$0011$0011"})
    {
        WritePrivateProfileString("Password", "Level1", entry, m_path.c_str());
        // A damaged entry still counts as a password. If it counted as none, the empty text would
        // match, as it does for a level without an entry.
        EXPECT_TRUE(m_profile.HasPasswd(1)) << entry;
        EXPECT_FALSE(m_profile.CheckPasswd(1, "plain-text-password")) << entry;
        EXPECT_FALSE(m_profile.CheckPasswd(1, "")) << entry;
    }
}

// A site's file may hold hashes of less work than the station's, never of more: a check costs
// no more than one of the station's own.
TEST_F(QProfileTest, HashesOfMoreWorkThanTheStationsAreRefused)
{
    // The limit itself is accepted and one iteration more is refused, which pins the comparison to
    // "not above HASH_ITERATIONS".
    const struct
    {
        int nIterations;
        bool bAccepted;
    } cases[] = {
        {1000, true},
        {CQProfile::HASH_ITERATIONS, true},
        {CQProfile::HASH_ITERATIONS + 1, false},
        {2 * CQProfile::HASH_ITERATIONS, false},
    };
    CQProfile site(CQProfile::SITE_PASSWORD_FILE);
    site.SetProfileName(m_path.c_str());
    for (const auto& c : cases)
    {
        const std::string line = CQProfile::HashLine("4711", c.nIterations);
        ASSERT_FALSE(line.empty());
        // The line is written straight under the key of level 2, because SavePasswd offers no way
        // to choose the iteration count.
        ASSERT_TRUE(site.WriteProfileStringA("init", "data2", line.c_str()));
        // The password is right in every case, so a refusal can come only from the iteration
        // count.
        EXPECT_EQ(site.CheckPasswd(2, "4711"), c.bAccepted) << c.nIterations;
        EXPECT_FALSE(site.CheckPasswd(2, "4712")) << c.nIterations;
    }
}

// A site's password file: "[init]" "User" and "data1".."data3", where "mulberry" means none.
TEST_F(QProfileTest, ASitesPasswordFileKeepsLevelsAsDataKeys)
{
    CQProfile site(CQProfile::SITE_PASSWORD_FILE);
    site.SetProfileName(m_path.c_str());
    EXPECT_EQ(std::string(site.GetProfileStringA("init", "User", "User3")), "User3");
    EXPECT_EQ(std::string(site.GetProfileStringA("init", "data1", "mulberry")), "mulberry");
    ASSERT_TRUE(site.WriteProfileStringA("init", "User", "User2"));
    EXPECT_EQ(std::string(site.GetProfileStringA("init", "User", "User3")), "User2");

    // Written past the object with the Win32 call, so the next check also shows that HasPasswd
    // sees what the file holds now.
    WritePrivateProfileString("init", "data2", "mulberry", m_path.c_str());
    EXPECT_FALSE(site.HasPasswd(2));
    ASSERT_TRUE(site.SavePasswd(3, "4711"));
    EXPECT_TRUE(site.HasPasswd(3));
    EXPECT_TRUE(site.CheckPasswd(3, "4711"));
    EXPECT_FALSE(site.CheckPasswd(1, "4711"));
    EXPECT_FALSE(m_profile.HasPasswd(3)); // the station's keys are others
    const std::string line = std::string(site.GetProfileStringA("init", "data3", ""));
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    EXPECT_EQ(line.rfind("pbkdf2-sha256$", 0), 0U) << line;
    EXPECT_EQ(ReadAll(m_path).find("4711"), std::string::npos);
}

TEST_F(QProfileTest, LevelsOutsideTheStoreAreRefused)
{
    // Levels run from 1 to 3; 0 and 4 are the nearest values outside.
    for (int level : {0, 4, -1})
    {
        EXPECT_FALSE(m_profile.SavePasswd(level, "x")) << level;
        EXPECT_FALSE(m_profile.HasPasswd(level)) << level;
        // Differs from a valid level without a password, where the empty text matches: a level
        // that does not exist admits nobody.
        EXPECT_FALSE(m_profile.CheckPasswd(level, "")) << level;
    }
}

} // namespace
