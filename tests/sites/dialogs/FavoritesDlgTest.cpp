// The favourites dialog driven headless: rename, delete, flag and a new set reach the file only
// through Close; Escape leaves it; a damaged file is said so and kept.
#include "OneDialogTest.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxWin.h"
#include "lang/LangManager.h"
#include "sites/FavoriteNameDlg.h"
#include "sites/FavoriteRenameDlg.h"
#include "sites/FavoritesDlg.h"
#include "sites/SiteFiles.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace
{
// Drives the favourites dialog while DoModal runs and then compares the file on disk with what was
// done. The fixture saves a file with two sets and keeps its bytes, m_operator plays the operator,
// and the names the dialog asks for come from the m_names queue, which a test fills in the order
// of its calls. The last test leaves m_names aside and installs its own modal hook, because it has
// to answer the nested name dialogs as well.
tagFAVORITE Favorite(const char* name)
{
    tagFAVORITE favorite{};
    SetField(favorite.szName, name);
    SetField(favorite.sites[0].site.szSiteCode, "100-000");
    favorite.sites[0].dwCameraMask = 0x3;
    return favorite;
}

class FavoritesDlgTest : public OneDialogTest<CFavoritesDlg>
{
protected:
    // m_before holds the bytes as saved, so a test can tell an untouched file without loading it
    // and can cut a damaged one out of it.
    void SetUp() override
    {
        OneDialogTest::SetUp();
        m_path = m_folder / "Favorites.dat";
        CFavoritesFile file;
        file.m_favorites = {Favorite("Gates"), Favorite("Yard")};
        ASSERT_TRUE(file.Save(m_path));
        m_before = ReadAll(m_path);
    }
    INT_PTR Run()
    {
        CFavoritesDlg dlg;
        dlg.SetFilePath(m_path);
        dlg.SetNameQuestion(
            [this](std::string& name)
            {
                // An empty queue answers false and leaves the name alone; front() on an empty
                // vector would be undefined.
                if (m_names.empty())
                    return false;
                name = m_names.front();
                m_names.erase(m_names.begin());
                return true;
            });
        dlg.SetCurrentSet(
            [](tagFAVORITE& favorite)
            {
                // Code and mask differ from those Favorite() sets (100-000 and 0x3), so a saved
                // current set can be told from the sets the file began with.
                favorite.nLastSite = 0;
                SetField(favorite.sites[0].site.szSiteCode, "200-000");
                favorite.sites[0].dwCameraMask = 0xF;
                return true;
            });
        return dlg.DoModal();
    }

    TempFolder m_folder{"norvale-favourites"};
    std::string m_path, m_before;
    std::vector<std::string> m_names;
};

TEST_F(FavoritesDlgTest, ChangesReachTheFileThroughClose)
{
    // One name for each question, in call order: the two saves take "Gates" and "Depot", the two
    // renames "Yard" and "Yard 2". A refused name is used up as well.
    m_names = {"Gates", "Depot", "Yard", "Yard 2"};
    m_operator = [&](CFavoritesDlg& dlg)
    {
        EXPECT_EQ(dlg.GetSelected(), 1);
        dlg.OnSaveCurrentSet(); // "Gates": refused, the name exists
        dlg.OnSaveCurrentSet(); // "Depot": added
        dlg.Select(1);
        dlg.OnEditFavorite(); // "Yard" again: refused
        dlg.OnEditFavorite(); // "Yard 2"
        // The rows are now Gates, Yard 2, Depot; deleting row 0 leaves the two that the file must
        // hold at the end.
        dlg.Select(0);
        dlg.OnDeleteFavorite();
        // CheckDlgButton sets the state without sending a click, so the handler has to be called
        // by hand.
        dlg.CheckDlgButton(CFavoritesDlg::IDC_DISPLAY_AFTER_CONNECT, BST_CHECKED);
        dlg.OnDisplayAfterConnect();
        EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots / "favorites.png").c_str()));
        EXPECT_EQ(ReadAll(m_path), m_before); // nothing written yet
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDOK);
    // Two boxes for the two refused names; the delete and Close put up none.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_FAVORITE_LIST_NAME_EXISTS")));
    CFavoritesFile file;
    ASSERT_TRUE(file.Load(m_path));
    ASSERT_EQ(file.m_favorites.size(), 2u);
    EXPECT_STREQ(file.m_favorites[0].szName, "Yard 2");
    EXPECT_STREQ(file.m_favorites[1].szName, "Depot");
    EXPECT_EQ(file.m_favorites[1].sites[0].dwCameraMask, 0xFu);
    EXPECT_TRUE(file.GetDisplayAfterConnect());
}

TEST_F(FavoritesDlgTest, SaveCurrentSetOnlyWithAConnectedSiteAndTheListTakesTheFocus)
{
    CFavoritesFile empty;
    // The cases with rows must stay in front: the first one without rows saves an empty file over
    // m_path, and nothing fills it again.
    const struct
    {
        bool connected;
        bool rows;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "connected " << c.connected << ", rows " << c.rows);
        if (!c.rows)
        {
            ASSERT_TRUE(empty.Save(m_path));
        }
        m_operator = [&](CFavoritesDlg& dlg)
        {
            // The comparison with FALSE makes a bool of the BOOL, which may be any non-zero
            // number.
            EXPECT_EQ(dlg.GetDlgItem(CFavoritesDlg::IDC_SAVE_CURRENT)->IsWindowEnabled() != FALSE,
                      c.connected);
            if (c.rows)
            {
                EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(CFavoritesDlg::IDC_LIST)->m_hWnd);
            }
            EXPECT_EQ(dlg.GetDlgItem(CFavoritesDlg::IDC_CONNECT)->IsWindowEnabled() != FALSE,
                      c.rows);
            return IDCANCEL;
        };
        CFavoritesDlg dlg;
        dlg.SetFilePath(m_path);
        dlg.SetCurrentConnected(c.connected);
        dlg.DoModal();
    }
}

TEST_F(FavoritesDlgTest, EscapeKeepsTheFile)
{
    m_operator = [&](CFavoritesDlg& dlg)
    {
        // No Select first: the delete acts on the row the dialog opens with.
        dlg.OnDeleteFavorite();
        dlg.SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(ReadAll(m_path), m_before);
}

TEST_F(FavoritesDlgTest, DamagedFileIsReportedAndKept)
{
    // The cut damages the file only as long as a file of two sets is longer than 200 bytes; substr
    // would otherwise return all of it.
    const std::string damaged = m_before.substr(0, 200);
    WriteAll(m_path, damaged);
    m_operator = [&](CFavoritesDlg& dlg)
    {
        // Leaves by Close and not by Cancel, as Close is the way that writes the file; the damaged
        // bytes must outlive it in the copy.
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    Run();
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_MSG_FAVORITES_DAMAGED")));
    EXPECT_EQ(ReadAll(m_path + ".damaged"), damaged);
}
// The name dialogs: a new favourite's name, and a rename that counts only when the operator
// changed the text.
TEST_F(FavoritesDlgTest, NameDialogsNameANewSetAndRenameOnlyWhenTheTextChanged)
{
    struct Answer
    {
        const char* typed; // null: OK on the text as shown
        INT_PTR button;
    };
    std::vector<Answer> answers = {{"Depot", IDOK},
                                   {nullptr, IDOK},
                                   {"Gates", IDOK},
                                   {"North Gate", IDOK},
                                   {"Nope", IDCANCEL}};
    std::vector<std::string> shown;
    // Notes the text the box opens with before typing over it, so that `shown` proves the preset:
    // empty for a new set, the present name for a rename.
    const auto answer = [&](CFavoriteNameDlg& name, const char* shot) -> INT_PTR
    {
        CString text;
        name.GetDlgItemText(CFavoriteNameDlg::IDC_NAME, text);
        shown.push_back(std::string(text));
        // A copy, since the erase below would leave a reference to the front pointing at something
        // else.
        const Answer a = answers.front();
        answers.erase(answers.begin());
        if (a.typed)
        {
            // As the operator types: the old text goes, the new one comes.
            name.SetDlgItemText(CFavoriteNameDlg::IDC_NAME, "");
            name.SetDlgItemText(CFavoriteNameDlg::IDC_NAME, a.typed);
        }
        if (shot)
        {
            EXPECT_TRUE(AfxSaveWindowPng(name.m_hWnd, (m_shots / shot).c_str()));
        }
        name.SendMessage(WM_COMMAND, a.button);
        return IDCANCEL; // ended by its button already
    };
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            // Asked before CFavoriteNameDlg, from which the rename dialog derives: the other cast
            // would match it too. Two answers are left when the third rename opens, so the picture
            // is taken of the one that gets "North Gate".
            if (auto* rename = dynamic_cast<CFavoriteRenameDlg*>(&window))
                return answer(*rename, answers.size() == 2 ? "favorite-rename.png" : nullptr);
            if (auto* name = dynamic_cast<CFavoriteNameDlg*>(&window))
                return answer(*name, "favorite-name.png");
            auto* dlg = dynamic_cast<CFavoritesDlg*>(&window);
            if (!dlg)
                return IDCANCEL;
            dlg->OnSaveCurrentSet(); // "Depot"
            dlg->Select(0);
            for (int i = 0; i < 4; ++i)
                dlg->OnEditFavorite(); // untouched, "Gates" again, "North Gate", cancelled
            dlg->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
    // Built here and not through Run(), whose name question would take the place of the name
    // dialogs under test.
    CFavoritesDlg dlg;
    dlg.SetFilePath(m_path);
    dlg.SetCurrentSet(
        [](tagFAVORITE& favorite)
        {
            SetField(favorite.sites[0].site.szSiteCode, "200-000");
            return true;
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Nothing left over means that all five name dialogs opened.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(shown, (std::vector<std::string>{"", "Gates", "Gates", "Gates", "North Gate"}));
    // Only the name typed again was refused.
    const std::string exists(CLangManager::LoadString("_IDS_FAVORITE_LIST_NAME_EXISTS"));
    // OK on the untouched "Gates" gave no box, although that name is in the list: it is the row's
    // own.
    EXPECT_EQ(m_boxes, std::vector<std::string>{exists});
    CFavoritesFile file;
    ASSERT_TRUE(file.Load(m_path));
    ASSERT_EQ(file.m_favorites.size(), 3u);
    EXPECT_STREQ(file.m_favorites[0].szName, "North Gate");
    EXPECT_STREQ(file.m_favorites[2].szName, "Depot");
}
} // namespace
