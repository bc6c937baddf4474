// The password setup of a simulated site: the rights records of the two restricted levels and the
// three setup passwords, as the site stores them; what each setup user level may change, on the
// page too.
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "remotesetup/PasswordSetupModel.h"
#include "remotesetup/RemotePasswordSetup.h"
#include "remotesetup/SetupPasswordFiles.h"
#include "tools/QProfile.h"
#include "win/Path.h"

#include <fstream>

#include <cstring>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Entries = CPasswordSetupModel::Entries;

std::string Rights(std::initializer_list<int> bytes)
{
    std::string record(RIGHTS_SIZE, '\0');
    size_t i = 0;
    for (int b : bytes)
        record[i++] = char(b);
    return record;
}

class PasswordSetupTest : public SetupSiteFixture
{
protected:
    // The site's rights files before the simulator starts.
    void SeedRights(const std::string& level2, const std::string& level3)
    {
        fs::create_directories(m_dir / "data");
        WriteAll(SiteFile("PSUser1.Dat"), level2);
        WriteAll(SiteFile("PSUser2.Dat"), level3);
    }
    std::string LocalPasswordFile() { return Site().GetRemoteFolder() + "DPassword.ini"; }
    // A file of the site's remote folder on this disk.
    fs::path Local(const char* name) { return win::NativePath(Site().GetRemoteFolder() + name); }
    CQProfile LocalProfile()
    {
        CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
        profile.SetProfileName(LocalPasswordFile().c_str());
        return profile;
    }
};

TEST_F(PasswordSetupTest, ChangedRightsAreStoredWholeAndUnchangedOnesAreNotSent)
{
    const std::string level2 = Rights({1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 7});
    const std::string level3 = Rights({0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    SeedRights(level2, level3);
    Open();
    CPasswordSetupModel model(&Site());
    ASSERT_TRUE(model.LoadRights());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(model.Rights(0)), RIGHTS_SIZE), level2);
    model.Rights(0)[2] = 1;
    model.Rights(0)[0] = 0;
    fs::remove(SiteFile("PSUser2.Dat")); // a store of the unchanged record would bring it back
    const auto result = model.SendRights();
    EXPECT_EQ(result.nStored, 1);
    EXPECT_EQ(result.nUnchanged, 1);
    EXPECT_EQ(ReadAll(SiteFile("PSUser1.Dat")), Rights({0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 7}));
    EXPECT_FALSE(fs::exists(SiteFile("PSUser2.Dat")));
    EXPECT_FALSE(model.RightsChanged());
}

// A rights file that did not come whole is never replaced: storing unticked boxes in its place
// would lock the level out.
TEST_F(PasswordSetupTest, RightsThatDidNotLoadAreNeverStored)
{
    const std::string level2 = Rights({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    SeedRights(level2, std::string(RIGHTS_SIZE - 1, '\1')); // one byte short
    Open({"--refuse-file", "PSUser1.Dat"});
    CPasswordSetupModel model(&Site());
    EXPECT_FALSE(model.LoadRights());
    EXPECT_FALSE(model.IsRightsLoaded(0));
    EXPECT_FALSE(model.IsRightsLoaded(1));
    model.Rights(0)[3] = 1;
    model.Rights(1)[3] = 1;
    const auto result = model.SendRights();
    EXPECT_EQ(result.nNotLoaded, 2);
    EXPECT_EQ(result.nStored, 0);
    EXPECT_EQ(ReadAll(SiteFile("PSUser1.Dat")), level2);
    EXPECT_EQ(ReadAll(SiteFile("PSUser2.Dat")), std::string(RIGHTS_SIZE - 1, '\1'));
}

// A rights file far beyond a record is refused, by the page's model and by the sheet's fetch
// alike, and its download is not left on the station's disk.
TEST_F(PasswordSetupTest, AHugeRightsFileIsRefusedAndItsDownloadDeleted)
{
    const std::string level3 = Rights({1, 0, 1});
    SeedRights(std::string(1u << 20, '\1'), level3); // far beyond a record
    Open();
    CPasswordSetupModel model(&Site());
    EXPECT_FALSE(model.LoadRights());
    EXPECT_FALSE(model.IsRightsLoaded(0));
    EXPECT_TRUE(model.IsRightsLoaded(1));
    EXPECT_FALSE(fs::exists(Local("PSUser1.Dat")));
    EXPECT_EQ(ReadAll(Local("PSUser2.Dat")), level3);

    BYTE rights[RIGHTS_SIZE] = {1};
    EXPECT_FALSE(FetchRightsFile(Site(), nullptr, "PSUser1.Dat", rights));
    EXPECT_EQ(std::count(rights, rights + RIGHTS_SIZE, 0), long(RIGHTS_SIZE));
    EXPECT_FALSE(fs::exists(Local("PSUser1.Dat")));
}

// A level text of no known name has no more than a restricted level: it gives the old password of
// every level it changes.
TEST_F(PasswordSetupTest, AnUnknownLevelGivesEveryOldPassword)
{
    Open({"--setup-password", "2:2222", "--setup-password", "3:3333"});
    for (const char* level : {"User9", "", "user3", "Admin"})
    {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096));
        CQProfile profile = LocalProfile();
        EXPECT_FALSE(CPasswordSetupModel::MayEditRights(level));
        const Entries entries{{{}, {"", "6666", "6666"}, {"3333", "7777", "7777"}}};
        const auto fault = CPasswordSetupModel::CheckPasswords(profile, level, entries);
        EXPECT_EQ(fault.check, CPasswordSetupModel::PASSWORD_OLD_WRONG);
        EXPECT_EQ(fault.nLevel, 2);
        BOOL changed = FALSE;
        EXPECT_FALSE(CPasswordSetupModel::SavePasswords(profile, level, entries, &changed));
        EXPECT_TRUE(profile.CheckPasswd(2, "2222"));
    }
    EXPECT_TRUE(CPasswordSetupModel::MayEditRights("User3"));
}

// A refused store is reported and retried by the next Send.
TEST_F(PasswordSetupTest, RefusedRightsStoreIsRetried)
{
    const std::string level2 = Rights({1});
    SeedRights(level2, Rights({}));
    Open({"--refuse-upload", "PSUser1.Dat"});
    CPasswordSetupModel model(&Site());
    ASSERT_TRUE(model.LoadRights());
    model.Rights(0)[5] = 1;
    EXPECT_TRUE(model.SendRights().Failed());
    EXPECT_TRUE(model.RightsChanged());
    EXPECT_TRUE(model.SendRights().Failed());
    EXPECT_EQ(ReadAll(SiteFile("PSUser1.Dat")), level2);
}

// Every level is checked before any is saved: a fault in level 2 or 3 leaves level 1 as it was.
TEST_F(PasswordSetupTest, PasswordsAreCheckedTogetherBeforeAnyIsSaved)
{
    Open({"--setup-password", "1:1111", "--setup-password", "2:2222"});
    using C = CPasswordSetupModel;
    struct Case
    {
        const char* level;
        Entries entries;
        C::PasswordCheck check;
        int nLevel;
    } cases[] = {
        {"User3", {{{"1111", "5555", "5555"}, {"", "66", "66"}, {}}}, C::PASSWORD_TOO_SHORT, 2},
        {"User3",
         {{{"1111", "5555", "5555"}, {}, {"", "7777", "7778"}}},
         C::PASSWORD_CONFIRM_DIFFERS,
         3},
        {"User3", {{{"9999", "5555", "5555"}, {}, {}}}, C::PASSWORD_OLD_WRONG, 1},
        // full rights set level 2 without its old password; level 2 itself must give it
        {"User3", {{{}, {"", "6666", "6666"}, {}}}, C::PASSWORD_OK, 0},
        {"User1", {{{}, {"", "6666", "6666"}, {}}}, C::PASSWORD_OLD_WRONG, 2},
        {"User1", {{{}, {"2222", "6666", "6666"}, {}}}, C::PASSWORD_OK, 0},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096)); // the site's, afresh
        CQProfile profile = LocalProfile();
        const auto fault = C::CheckPasswords(profile, c.level, c.entries);
        EXPECT_EQ(fault.check, c.check) << c.level << " " << c.entries[0].strNew.GetString();
        EXPECT_EQ(fault.nLevel, c.nLevel);
        BOOL changed = TRUE;
        EXPECT_EQ(C::SavePasswords(profile, c.level, c.entries, &changed),
                  c.check == C::PASSWORD_OK);
        EXPECT_EQ(changed, c.check == C::PASSWORD_OK);
        if (c.check != C::PASSWORD_OK)
        {
            EXPECT_TRUE(profile.CheckPasswd(1, "1111")); // nothing saved
        }
    }
}

// A restricted level sets its own password only, whatever else is filled in.
TEST_F(PasswordSetupTest, RestrictedLevelSavesOnlyItsOwnPassword)
{
    Open({"--setup-password", "1:1111"});
    ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096));
    CQProfile profile = LocalProfile();
    const Entries entries{{{"", "4444", "4444"}, {"", "5555", "5555"}, {"", "6666", "6666"}}};
    BOOL changed = FALSE;
    ASSERT_TRUE(CPasswordSetupModel::SavePasswords(profile, "User2", entries, &changed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(profile.CheckPasswd(1, "1111"));
    EXPECT_FALSE(profile.HasPasswd(2));
    EXPECT_TRUE(profile.CheckPasswd(3, "6666"));
}

// Older sites take "DPassword.dat": the level, then each level's entry, the unset text where a
// level has none. No copy of it stays on the station.
TEST_F(PasswordSetupTest, OlderSiteGetsThePasswordRecord)
{
    Open({"--version", "4.130 Alpha18", "--setup-password", "2:2222"});
    ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096));
    CQProfile profile = LocalProfile();
    BOOL changed = FALSE;
    ASSERT_TRUE(CPasswordSetupModel::SavePasswords(profile, "User3",
                                                   {{{}, {}, {"", "7777", "7777"}}}, &changed));
    CPasswordSetupModel model(&Site());
    ASSERT_TRUE(model.SendPasswords(profile));

    const std::string record = ReadAll(SiteFile("DPassword.dat"));
    ASSERT_EQ(record.size(), PASSWORD_RECORD_SIZE);
    auto field = [&](int n) { return std::string(record.data() + n * PASSWORD_RECORD_FIELD); };
    EXPECT_EQ(field(0), "User3");
    EXPECT_EQ(field(1), "mulberry");
    EXPECT_EQ(field(2), std::string(profile.GetProfileStringA("init", "data2", "")));
    EXPECT_EQ(field(3), std::string(profile.GetProfileStringA("init", "data3", "")));
    EXPECT_EQ(field(3).rfind("pbkdf2-sha256$", 0), 0u); // the site's hashed form, never the text
    EXPECT_EQ(record.find("7777"), std::string::npos);
    for (int n = 0; n < PASSWORD_RECORD_FIELDS; ++n) // zero-filled after each text
    {
        const std::string whole(record.data() + n * PASSWORD_RECORD_FIELD, PASSWORD_RECORD_FIELD);
        EXPECT_EQ(whole.find_first_not_of('\0', field(n).size()), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Local("DPassword.dat")));
}

TEST_F(PasswordSetupTest, NewerSiteGetsItsPasswordFile)
{
    Open({"--setup-password", "1:1111"});
    ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096));
    CQProfile profile = LocalProfile();
    BOOL changed = FALSE;
    ASSERT_TRUE(CPasswordSetupModel::SavePasswords(profile, "User3",
                                                   {{{"1111", "4321", "4321"}, {}, {}}}, &changed));
    CPasswordSetupModel model(&Site());
    ASSERT_TRUE(model.SendPasswords(profile));
    const std::string sent = ReadAll(Local("DPassword.ini"));
    EXPECT_NE(sent.find("data1=pbkdf2-sha256$"), std::string::npos);
    EXPECT_EQ(ReadAll(SiteFile("DPassword.ini")), sent);
    EXPECT_FALSE(fs::exists(SiteFile("DPassword.dat")));
}

TEST_F(PasswordSetupTest, RefusedPasswordUploadIsReported)
{
    Open({"--version", "4.120 Patch3 Alpha4", "--refuse-upload", "DPassword.dat",
          "--setup-password", "1:1111"});
    ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096));
    CPasswordSetupModel model(&Site());
    EXPECT_FALSE(model.SendPasswords(LocalProfile()));
    EXPECT_FALSE(fs::exists(Local("DPassword.dat")));
}
} // namespace

namespace
{
class PasswordPageTest : public PageSheetFixture
{
protected:
    // The level the password dialog left in the station's copy of the site's password file.
    void UseLevel(const char* level)
    {
        std::ofstream(win::NativePath(Site().GetRemoteFolder() + "DPassword.ini"))
            << "[init]\nUser=" << level << "\n";
    }
};

// Only full rights tick the rights boxes; every other level, a text of no known name too, gives
// the old password of each level it may change.
TEST_F(PasswordPageTest, TheRightsBoxesAndOldPasswordsFollowTheLevel)
{
    fs::create_directories(m_dir / "data");
    WriteAll(SiteFile("PSUser1.Dat"), Rights({1, 1}));
    WriteAll(SiteFile("PSUser2.Dat"), Rights({1}));
    Open();
    constexpr UINT kHardwareBox1 = 1347, kHardwareBox2 = 1348;
    constexpr UINT kOldLevel1 = 2127, kOldLevel2 = 2125, kOldLevel3 = 2126;
    const struct
    {
        const char* level;
        bool rights, oldLevel1, oldLevel2, oldLevel3;
    } cases[] = {{"User3", true, true, false, false},
                 {"User1", false, false, true, false},
                 {"User2", false, false, false, true},
                 {"User9", false, true, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        UseLevel(c.level);
        CRemotePasswordSetup page;
        RunPage(
            page,
            [&]
            {
                EXPECT_EQ(Enabled(page, kHardwareBox1), c.rights);
                EXPECT_EQ(Enabled(page, kHardwareBox2), c.rights);
                EXPECT_TRUE(Checked(page, kHardwareBox1)); // shown as loaded either way
                EXPECT_EQ(Enabled(page, kOldLevel1), c.oldLevel1);
                EXPECT_EQ(Enabled(page, kOldLevel2), c.oldLevel2);
                EXPECT_EQ(Enabled(page, kOldLevel3), c.oldLevel3);
            },
            "password-page-level.png");
    }
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}
} // namespace
