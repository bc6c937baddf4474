// The editable list: in-place editing of cells through clicks, EditSubItem and the keyboard.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "search/EditListCtrl.h"
#include "search/ListInPlaceEdit.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace
{

// Drives the in-place cell editor of a report list and checks both the cell text and what the
// parent window is told. The owner window watches the notifications the list's editor sends when
// an edit ends, while the fixture puts a list of three rows and four columns inside it. Each test
// opens the editor by a click or by a direct call, types into it, then ends the edit with Enter,
// Escape or a loss of focus. An edit needs a row that is already selected when it starts from a
// click, but not when it starts from the call.
class Owner : public CWnd
{
public:
    Owner()
    {
        CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr);
    }
    // Counts every end of an edit, dropped ones too.
    int m_nEdits = 0;
    // True when the last edit ended with a null text, which is how a dropped edit is told from a
    // kept one.
    bool m_bLastNull = false;

    BOOL OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* r) override
    {
        // The base class handles the message first and its answer is returned unchanged, so
        // counting here does not alter how the edit ends.
        BOOL handled = CWnd::OnWndMsg(message, w, l, r);
        if (message == WM_NOTIFY)
        {
            // Only the header may be read before the code is checked: every notification starts
            // with it, but the item part exists only for the list's display-info codes.
            const auto* info = reinterpret_cast<const LV_DISPINFO*>(l);
            if (info->hdr.code == LVN_ENDLABELEDIT)
            {
                ++m_nEdits;
                m_bLastNull = info->item.pszText == nullptr;
                EXPECT_EQ(info->hdr.idFrom, CListInPlaceEdit::kControlId);
            }
        }
        return handled;
    }
};

class EditListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL,
                                  CRect(0, 0, 300, 180), &m_owner, 1001));
        m_list.InsertColumn(0, "Time", LVCFMT_LEFT, 100);
        m_list.InsertColumn(1, "Description", LVCFMT_LEFT, 150);
        m_list.InsertColumn(2, "Narrow", LVCFMT_LEFT, 3);
        // The columns start at 0, 100, 250 and 253, so this one already runs past a list 300 wide.
        m_list.InsertColumn(3, "Far", LVCFMT_RIGHT, 200);
        for (int i = 0; i < 3; ++i)
        {
            m_list.InsertItem(i, CString("row ") + char('0' + i));
            m_list.SetItemText(i, 1, "old");
        }
    }

    // The middle of a cell, in the list's client coordinates.
    CPoint CellCentre(int row, int col)
    {
        CRect rect;
        EXPECT_TRUE(m_list.GetItemRect(row, &rect, LVIR_BOUNDS));
        // Adds the widths of the columns before the cell to the row's left edge: column 1 is
        // centred 100 + 150 / 2 = 175 to the right of it.
        int x = rect.left;
        for (int c = 0; c < col; ++c)
            x += m_list.GetColumnWidth(c);
        return CPoint(x + m_list.GetColumnWidth(col) / 2, rect.CenterPoint().y);
    }

    // A left click on the cell's middle, as the mouse would send it.
    void Click(int row, int col)
    {
        const CPoint at = CellCentre(row, col);
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }

    // The same click made by the mouse, through the window system.
    void MouseClick(int row, int col)
    {
        const CPoint at = CellCentre(row, col);
        QWidget* list = AfxWidgetOf(m_list.GetSafeHwnd());
        // The event enters at the top-level window, so the point is mapped to that window's
        // coordinates and Qt picks the widget under it.
        QTest::mouseClick(list->window()->windowHandle(), Qt::LeftButton, {},
                          list->mapTo(list->window(), QPoint(at.x, at.y)));
    }

    // Sends the key to the owner's window, not to the editor, so it arrives there only if the
    // editor really holds the focus.
    void KeyClick(Qt::Key key)
    {
        QTest::keyClick(AfxWidgetOf(m_owner.GetSafeHwnd())->windowHandle(), key);
    }

    // Looks the editor up afresh by its control id; null means no edit is open. A pointer from an
    // earlier edit must not be used once that edit has ended.
    CListInPlaceEdit* Editor()
    {
        return static_cast<CListInPlaceEdit*>(CWnd::FromHandlePermanent(
            ::GetDlgItem(m_list.GetSafeHwnd(), CListInPlaceEdit::kControlId)));
    }

    void Type(CWnd* edit, const char* text)
    {
        // The BYTE cast keeps characters above 127 from being sign-extended into a huge WPARAM.
        for (const char* p = text; *p; ++p)
            edit->SendMessage(WM_CHAR, WPARAM(BYTE(*p)), 1);
    }

    // Declared before the list so that it is destroyed after it: the parent outlives its child.
    Owner m_owner;
    CEditListCtrl m_list;
};

TEST_F(EditListCtrlTest, ClickOnASelectedRowEditsTheCellAndEnterKeepsTheText)
{
    Click(1, 1);
    EXPECT_EQ(Editor(), nullptr) << "the first click only selects";
    EXPECT_TRUE(m_list.GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);
    Click(1, 0);
    EXPECT_EQ(Editor(), nullptr) << "the first column is never edited";
    Click(1, 1);
    CListInPlaceEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(::GetFocus(), edit->GetSafeHwnd());
    EXPECT_EQ(edit->GetSubItem(), 1);
    Type(edit, "Gate opened");
    EXPECT_TRUE(AfxSaveWindowPng(m_owner.GetSafeHwnd(), "edit-list-editing.png"));
    edit->SendMessage(WM_CHAR, 13, 1);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(m_list.GetItemText(1, 1), "Gate opened");
    EXPECT_EQ(m_owner.m_nEdits, 1);
    EXPECT_FALSE(m_owner.m_bLastNull);
}

TEST_F(EditListCtrlTest, TheMouseAndTheKeyboardEditACell)
{
    MouseClick(2, 1);
    EXPECT_EQ(Editor(), nullptr) << "the first click only selects";
    EXPECT_TRUE(m_list.GetItemState(2, LVIS_SELECTED) & LVIS_SELECTED);
    MouseClick(2, 1);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClicks(AfxWidgetOf(Editor()->GetSafeHwnd()), "Door");
    // Typing changes only the editor; the cell keeps its old text until the edit ends.
    EXPECT_EQ(m_list.GetItemText(2, 1), "old");
    KeyClick(Qt::Key_Return);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(m_list.GetItemText(2, 1), "Door");

    MouseClick(2, 1);
    ASSERT_NE(Editor(), nullptr);
    KeyClick(Qt::Key_X);
    KeyClick(Qt::Key_Escape);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(m_list.GetItemText(2, 1), "Door") << "Escape drops the typing";
    EXPECT_TRUE(m_owner.m_bLastNull);

    MouseClick(2, 1);
    ASSERT_NE(Editor(), nullptr);
    KeyClick(Qt::Key_Y); // over the whole text, which the editor starts with selected
    MouseClick(0, 0);    // elsewhere: the editor loses the focus and keeps the text
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(m_list.GetItemText(2, 1), "y");
    // Three ends: "Door" kept, the Escape, and "y" kept.
    EXPECT_EQ(m_owner.m_nEdits, 3);
}

TEST_F(EditListCtrlTest, EscapeDropsTheTextAndClickingElsewhereKeepsIt)
{
    CListInPlaceEdit* edit = m_list.EditSubItem(0, 1);
    ASSERT_NE(edit, nullptr);
    Type(edit, "typed");
    edit->SendMessage(WM_CHAR, 27, 1);
    EXPECT_EQ(m_list.GetItemText(0, 1), "old");
    EXPECT_TRUE(m_owner.m_bLastNull);

    edit = m_list.EditSubItem(2, 1);
    ASSERT_NE(edit, nullptr);
    Type(edit, "kept");
    m_owner.SetFocus();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(m_list.GetItemText(2, 1), "kept");
}

TEST_F(EditListCtrlTest, NarrowOrMissingColumnsAreNotEditedAndTheEditorGrowsToTheEdge)
{
    // Refused in turn: a column 3 pixels wide, a column past the fourth, a row past the third.
    EXPECT_EQ(m_list.EditSubItem(0, 2), nullptr);
    EXPECT_EQ(m_list.EditSubItem(0, 9), nullptr);
    EXPECT_EQ(m_list.EditSubItem(7, 1), nullptr);

    CListInPlaceEdit* edit = m_list.EditSubItem(0, 1);
    ASSERT_NE(edit, nullptr);
    CRect before;
    edit->GetWindowRect(&before);
    Type(edit, "a description far longer than the cell it was typed into, and longer still");
    CRect after, client;
    edit->GetWindowRect(&after);
    m_list.GetClientRect(&client);
    m_list.ClientToScreen(&client);
    EXPECT_GT(after.Width(), before.Width());
    EXPECT_LE(after.right, client.right);
    m_owner.SetFocus();
}

TEST_F(EditListCtrlTest, ACellRightOfTheViewIsScrolledToTheLeftEdge)
{
    m_list.SetColumnWidth(1, 250); // the last column now starts past the right edge
    // The columns now total 100 + 250 + 3 + 400 = 753, which leaves enough scroll range to bring
    // the cell's start at 353 to the left edge.
    m_list.SetColumnWidth(3, 400);
    CListInPlaceEdit* edit = m_list.EditSubItem(0, 3);
    ASSERT_NE(edit, nullptr);
    CRect rect;
    edit->GetWindowRect(&rect);
    m_list.ScreenToClient(&rect);
    EXPECT_LE(rect.left, 8) << "the cell starts at the list's left edge";
    EXPECT_TRUE(AfxSaveWindowPng(m_owner.GetSafeHwnd(), "edit-list-scrolled.png"));
    int col = -1;
    EXPECT_EQ(m_list.HitTestCell(CPoint(rect.left + 10, rect.CenterPoint().y), &col), 0);
    EXPECT_EQ(col, 3);
    m_owner.SetFocus();

    // Near the end the list cannot scroll that far: the editor still lies over the cell.
    m_list.SetColumnWidth(3, 100);
    // With a total of 453 the list can scroll only about 153, so the cell starts near 200 instead
    // of at the edge.
    edit = m_list.EditSubItem(1, 3);
    ASSERT_NE(edit, nullptr);
    edit->GetWindowRect(&rect);
    m_list.ScreenToClient(&rect);
    EXPECT_EQ(m_list.HitTestCell(CPoint(rect.left + 2, rect.CenterPoint().y), &col), 1);
    EXPECT_EQ(col, 3);
    // Column 2 is 3 pixels wide, so a point 6 to the left lands in it only if the editor starts 3
    // to 5 pixels inside its cell.
    EXPECT_EQ(m_list.HitTestCell(CPoint(rect.left - 6, rect.CenterPoint().y), &col), 1);
    EXPECT_EQ(col, 2);
    m_owner.SetFocus();
}

} // namespace
