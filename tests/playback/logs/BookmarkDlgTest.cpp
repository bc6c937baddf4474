// The bookmark dialog over a site's "Bookmark.qbk": bookmarks added at the play position,
// described in the list, deleted and used to move playback; OK writes the file whole or says it
// could not; a damaged file or a missing site keeps every file as it is.
#include "DiskFull.h"
#include "OneDialogTest.h"
#include "TempFolder.h"
#include "afx/AfxQt.h"
#include "search/BookmarkDlg.h"
#include "search/BookmarkHost.h"
#include "search/ListInPlaceEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const std::string TWO_ROWS = "[BOOKMARK]\r\nTIME=2024/01/05-09:03:00\r\nDESC=Gate opened\r\n\r\n"
                             "[BOOKMARK]\r\nTIME=2024/01/05-13:05:00\r\nDESC=\r\n\r\n\r\n";

// The search window as the dialog sees it: a site nine hours ahead of UTC played at a time.
class FakeHost : public CBookmarkHost
{
public:
    FakeHost() { m_zone.Bias = -540; }
    CQTime GetPlayTime() override { return m_playTime; }
    void GetPlaySiteTimeZone(TIME_ZONE_INFORMATION* pZone) override { *pZone = m_zone; }
    std::string GetBookmarkFolder() override { return m_folder; }
    void GoToBookmark(const CQTime& time) override { m_jumps.push_back(time); }

    void PlayAt(int hour, int minute, int second)
    {
        ASSERT_TRUE(m_playTime.SetLocalTime(2024, 1, 5, hour, minute, second, 0, &m_zone, 1));
    }
    std::string m_folder;
    TIME_ZONE_INFORMATION m_zone{};
    CQTime m_playTime;
    std::vector<CQTime> m_jumps;
};

class BookmarkDlgTest : public OneDialogTest<CBookmarkDlg>
{
protected:
    std::string File() const { return m_dir / "Bookmark.qbk"; }
    INT_PTR Run()
    {
        CBookmarkDlg dlg(&m_host, nullptr);
        return dlg.DoModal();
    }
    static void Press(CBookmarkDlg& dlg, UINT nID)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(dlg.GetSafeHwnd(), nID)));
    }
    static void Select(CBookmarkDlg& dlg, int row)
    {
        dlg.GetList().SetItemState(-1, 0, LVIS_SELECTED);
        if (row >= 0)
            dlg.GetList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Types into the open description editor and ends the edit with Enter.
    static void Describe(CBookmarkDlg& dlg, const char* text)
    {
        CWnd* edit = CWnd::FromHandlePermanent(
            ::GetDlgItem(dlg.GetList().GetSafeHwnd(), CListInPlaceEdit::kControlId));
        ASSERT_NE(edit, nullptr) << "no description editor open";
        edit->SetWindowText(text);
        edit->SendMessage(WM_CHAR, WPARAM(13), 1);
    }

    TempFolder m_dir{"bookmark-dlg"};
    FakeHost m_host;
};

TEST_F(BookmarkDlgTest, AddDescribeDeleteAndJumpThenOkWritesTheFile)
{
    m_host.m_folder = m_dir.String() + "/";
    WriteAll(File(), TWO_ROWS);

    // Opened and closed untouched: the file comes back byte for byte.
    m_operator = [](CBookmarkDlg& dlg)
    {
        EXPECT_EQ(dlg.GetRows().size(), 2u);
        Press(dlg, IDOK);
        return IDOK;
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ReadAll(File()), TWO_ROWS);

    m_operator = [this](CBookmarkDlg& dlg)
    {
        m_host.PlayAt(11, 30, 42);
        Press(dlg, CBookmarkDlg::IDC_ADD);
        Describe(dlg, "Truck at the gate");
        m_host.PlayAt(11, 30, 59); // the same minute again
        Press(dlg, CBookmarkDlg::IDC_ADD);
        m_host.PlayAt(8, 0, 0); // before every row
        Press(dlg, CBookmarkDlg::IDC_ADD);
        Describe(dlg, "Early");
        EXPECT_EQ(dlg.GetRows(), (bookmark::Rows{{"2024/01/05-08:00:00", "Early"},
                                                 {"2024/01/05-09:03:00", "Gate opened"},
                                                 {"2024/01/05-11:30:00", "Truck at the gate"},
                                                 {"2024/01/05-13:05:00", ""}}));

        // Nothing selected: Goto and Delete do nothing.
        Select(dlg, -1);
        Press(dlg, CBookmarkDlg::IDC_GOTO);
        Press(dlg, CBookmarkDlg::IDC_DELETE);
        EXPECT_TRUE(m_host.m_jumps.empty());
        EXPECT_EQ(dlg.GetRows().size(), 4u);

        Select(dlg, 2);
        Press(dlg, CBookmarkDlg::IDC_GOTO);
        Select(dlg, 3);
        Press(dlg, CBookmarkDlg::IDC_DELETE);
        // Esc and the close box leave it open.
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
        dlg.SendMessage(WM_CLOSE, 0, 0);
        EXPECT_TRUE(dlg.IsWindowVisible());
        AfxGrabWindow(dlg.GetSafeHwnd())
            .save(QString::fromStdString((m_shots / "bookmark-dialog.png").string()));
        Press(dlg, IDOK);
        return IDOK;
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"This minute is already bookmarked."});
    ASSERT_EQ(m_host.m_jumps.size(), 1u);
    CQTime expected;
    ASSERT_TRUE(expected.SetLocalTime(2024, 1, 5, 11, 30, 0, 0, &m_host.m_zone, 1));
    EXPECT_EQ(m_host.m_jumps[0], expected);
    EXPECT_EQ(ReadAll(File()),
              "[BOOKMARK]\r\nTIME=2024/01/05-08:00:00\r\nDESC=Early\r\n\r\n"
              "[BOOKMARK]\r\nTIME=2024/01/05-09:03:00\r\nDESC=Gate opened\r\n\r\n"
              "[BOOKMARK]\r\nTIME=2024/01/05-11:30:00\r\nDESC=Truck at the gate\r\n\r\n\r\n");

    // Delete all leaves a file of one empty line.
    m_operator = [](CBookmarkDlg& dlg)
    {
        Press(dlg, CBookmarkDlg::IDC_DELETE_ALL);
        Press(dlg, IDOK);
        return IDOK;
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ReadAll(File()), "\r\n");
}

TEST_F(BookmarkDlgTest, ADamagedFileOrNoSiteKeepsEveryFile)
{
    const std::string damaged =
        std::string("[BOOKMARK]\r\nTIME=2024/01/05-09:03:00\r\nDESC=a") + '\0' + "b\r\n\r\n";
    WriteAll(File(), damaged);
    m_operator = [this](CBookmarkDlg& dlg)
    {
        EXPECT_TRUE(dlg.GetRows().empty());
        m_host.PlayAt(10, 0, 0);
        Press(dlg, CBookmarkDlg::IDC_ADD);
        Press(dlg, IDOK);
        return IDOK;
    };
    m_host.m_folder = m_dir.String() + "/";
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ReadAll(File()), damaged);

    // No played site: the folder of every site is left alone.
    m_host.m_folder.clear();
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ReadAll(File()), damaged);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_NE(m_boxes[0].find("cannot be read"), std::string::npos) << m_boxes[0];
    EXPECT_NE(m_boxes[1].find("No site"), std::string::npos) << m_boxes[1];
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.String()), {}), 1);
}

TEST_F(BookmarkDlgTest, AFailedSaveIsReportedAndCanBeTriedAgain)
{
    // The disk is full when OK is pressed; the first retry finds room again.
    m_host.m_folder = m_dir.String() + "/";
    WriteAll(File(), TWO_ROWS);
    std::optional<ScopedDiskFull> full;
    int asked = 0;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& info)
        {
            m_boxes.push_back(info.text);
            if (++asked == 2)
                return IDCANCEL;
            full.reset();
            return IDRETRY;
        });
    m_operator = [&](CBookmarkDlg& dlg)
    {
        m_host.PlayAt(14, 0, 0);
        Press(dlg, CBookmarkDlg::IDC_ADD);
        full.emplace(64);
        EXPECT_TRUE(full->IsActive());
        Press(dlg, IDOK);
        return IDOK;
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"The bookmarks could not be saved. Try again?"});
    EXPECT_EQ(ReadAll(File()), TWO_ROWS.substr(0, TWO_ROWS.size() - 2) +
                                   "[BOOKMARK]\r\nTIME=2024/01/05-14:00:00\r\nDESC=\r\n\r\n\r\n");

    // Given up: the dialog closes, says nothing was saved, and the old file stays.
    m_boxes.clear();
    WriteAll(File(), TWO_ROWS);
    EXPECT_EQ(Run(), IDCANCEL);
    full.reset();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(ReadAll(File()), TWO_ROWS);
}
} // namespace
