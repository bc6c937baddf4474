// The program password gate and its change dialog.
#include "TempHome.h"
#include "afx/AfxWin.h"
#include "shell/MainApp.h"
#include "shell/ProgramPassword.h"
#include "tools/QProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Exercises the password gate and the change dialog with a modal hook in the operator's place.
// Type() sets the texts that the hook enters into the edit field with this id, each followed by
// OK, and counts the dialogs opened. The tests then compare the returned verdict, that count and
// what a separate CQProfile finds stored under number 1.
constexpr UINT IDC_PASSWORD_EDIT = 135;

class ProgramPasswordTest : public ::testing::Test
{
protected:
    // The hook captures the fixture, so it must be gone before the fixture is.
    void TearDown() override { AfxSetModalHook(nullptr); }

    // Answers each dialog with the next typed text and OK (or Cancel for a null text).
    void Type(std::vector<const char*> entries)
    {
        // Kept in a member because the hook runs after Type() has returned. The texts themselves
        // are not copied, so they must outlive the dialogs, as literals do.
        m_entries = std::move(entries);
        m_dialogs = 0;
        AfxSetModalHook(
            [this](CWnd& dlg) -> INT_PTR
            {
                ++m_dialogs;
                // The whole list goes into one dialog: "wrong" and then "guard 42" are two tries
                // but count as one dialog.
                for (const char* text : m_entries)
                {
                    if (!text)
                        return IDCANCEL;
                    dlg.SetDlgItemText(IDC_PASSWORD_EDIT, text);
                    dlg.SendMessage(WM_COMMAND, IDOK);
                }
                return IDCANCEL; // the dialog ended already when OK took
            });
    }

    TempHome m_home;
    std::vector<const char*> m_entries;
    int m_dialogs = 0;
};

TEST_F(ProgramPasswordTest, WithoutPasswordTheGateGrantsWithoutAsking)
{
    Type({"anything"});
    EXPECT_TRUE(CheckProgramPassword());
    EXPECT_EQ(m_dialogs, 0);
}

TEST_F(ProgramPasswordTest, ChangeStoresAHashThatTheGateThenAsksFor)
{
    Type({"guard 42"});
    ASSERT_TRUE(ShowChangePasswordDialog());
    CQProfile profile;
    profile.SetProfileName(GetProgramPasswordProfile());
    EXPECT_TRUE(profile.CheckPasswd(1, "guard 42"));

    Type({"wrong", "guard 42"});
    EXPECT_TRUE(CheckProgramPassword());
    EXPECT_EQ(m_dialogs, 1);
    Type({"wrong", "wrong again", "still wrong"});
    EXPECT_FALSE(CheckProgramPassword()); // three wrong tries end the dialog
    Type({nullptr});
    EXPECT_FALSE(CheckProgramPassword());
}

TEST_F(ProgramPasswordTest, CancelKeepsAndEmptyRemovesThePassword)
{
    Type({"first"});
    ASSERT_TRUE(ShowChangePasswordDialog());
    Type({nullptr});
    EXPECT_FALSE(ShowChangePasswordDialog());
    CQProfile profile;
    profile.SetProfileName(GetProgramPasswordProfile());
    EXPECT_TRUE(profile.CheckPasswd(1, "first"));
    Type({""});
    ASSERT_TRUE(ShowChangePasswordDialog());
    // The profile object was made before the removal and must still notice it.
    EXPECT_FALSE(profile.HasPasswd(1));
}

} // namespace
