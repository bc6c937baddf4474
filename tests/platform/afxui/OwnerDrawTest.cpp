/*
 * Checks who is asked to measure and draw owner-drawn combo boxes, buttons and list boxes: the
 * parent window for a control made from a bare handle, or the control's own object when it has
 * one. Both kinds of handler record the structures they receive and fill the item with a colour
 * chosen by its index or state. A test then grabs the control into an image, which forces
 * painting, and compares the records and sampled pixels with what it expects. Records pile up, so
 * tests clear them before a grab whose drawing they want to see alone.
 */
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QWidget>

#include <vector>

namespace
{

// Indexed by item number, so a sampled pixel tells which item was painted there.
const COLORREF kItemColours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200)};

// The two formats order their bytes differently: COLORREF has red in the lowest byte, QRgb has
// blue there and an opaque alpha on top. Comparing them unconverted would fail.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Fills each item in its own colour; what was asked is kept for the test.
void PaintItem(const DRAWITEMSTRUCT& ds)
{
    CDC* dc = CDC::FromHandle(ds.hDC);
    // itemID is unsigned, so the -1 of an empty selection field is a huge number, fails the range
    // test and gets yellow instead of reading outside the array.
    const COLORREF colour = ds.itemID < 3 ? kItemColours[ds.itemID] : RGB(255, 255, 0);
    dc->FillSolidRect(&ds.rcItem, colour);
}

// The owner of a combo box that has no object of its own: it measures and draws the items.
class OwnerWnd : public CWnd
{
public:
    // Copies, because the structures belong to the caller. The device context handle inside a
    // drawn copy is meant for use during the draw call only.
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    UINT fieldHeight = 20;
    UINT itemHeight = 18;

protected:
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis)
    {
        // Item -1 stands for the selection field; other numbers are list items.
        mis->itemHeight = int(mis->itemID) == -1 ? fieldHeight : itemHeight;
        // Stored after the height is filled in, so the record holds the answer as well as the
        // question.
        measured.push_back(*mis);
    }
    void OnDrawItem(int, LPDRAWITEMSTRUCT ds)
    {
        drawn.push_back(*ds);
        PaintItem(*ds);
    }
    DECLARE_MESSAGE_MAP()
};

// The two handlers are not virtual overrides; they are reached only through these map entries.
BEGIN_MESSAGE_MAP(OwnerWnd, CWnd)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

// A combo box object that measures and draws its own items (reflection).
class SelfDrawnCombo : public CComboBox
{
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        // Gives 10, 15 and 20 for items 0, 1 and 2, so that a mixed-up index shows as a wrong
        // height.
        mis->itemHeight = int(mis->itemID) == -1 ? 22 : 10 + 5 * mis->itemID;
    }
    void DrawItem(LPDRAWITEMSTRUCT ds) override
    {
        drawn.push_back(*ds);
        PaintItem(*ds);
    }
};

// Each test gets a new fixture and with it a new owner window whose record lists start empty. A
// failed assertion in SetUp keeps the test body from running.
class OwnerDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                   300, 200, nullptr, nullptr));
    }
    // Reaches the Qt combo box below the window's widget, for the popup and its view, which the
    // window messages used here do not expose. The result is null if there is no such child.
    static QComboBox* QtCombo(HWND hwnd) { return AfxWidgetOf(hwnd)->findChild<QComboBox*>(); }
    static int Height(HWND hwnd)
    {
        RECT rc;
        ::GetWindowRect(hwnd, &rc);
        return rc.bottom - rc.top;
    }

    OwnerWnd owner;
};

TEST_F(OwnerDraw, ComboAsksItsOwnerToMeasureAndDrawFieldAndList)
{
    // For a child window the menu argument carries the control id, here 40, which comes back as
    // CtlID in the measure request.
    HWND combo = ::CreateWindowEx(
        0, "COMBOBOX", nullptr,
        WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10, 200,
        150, owner.m_hWnd, reinterpret_cast<HMENU>(40), nullptr, nullptr);
    ASSERT_TRUE(combo);
    // Fixed items are measured once for the field and once for the list, at creation.
    ASSERT_EQ(owner.measured.size(), 2u);
    EXPECT_EQ(int(owner.measured[0].itemID), -1);
    EXPECT_EQ(owner.measured[1].itemID, 0u);
    EXPECT_EQ(owner.measured[0].CtlType, UINT(ODT_COMBOBOX));
    EXPECT_EQ(owner.measured[0].CtlID, 40u);
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), 20);
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 18);
    // The closed box is the field height plus 6 for its frame; the list height plays no part.
    EXPECT_EQ(Height(combo), 20 + 6);

    for (const char* s : {"red", "green", "blue"})
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ::SendMessage(combo, CB_SETITEMDATA, 2, 0x1234);
    ::SendMessage(combo, CB_SETCURSEL, 2, 0);

    // The selection field is the current item drawn by the owner inside the box's frame.
    owner.drawn.clear();
    QImage shot = AfxGrabWindow(combo);
    ASSERT_FALSE(owner.drawn.empty());
    // Taken from the end of the list, since the grab may paint the field more than once.
    const DRAWITEMSTRUCT field = owner.drawn.back();
    EXPECT_EQ(field.CtlType, UINT(ODT_COMBOBOX));
    EXPECT_EQ(field.itemID, 2u);
    EXPECT_EQ(field.itemData, 0x1234u);
    EXPECT_EQ(field.itemAction, UINT(ODA_DRAWENTIRE));
    EXPECT_TRUE(field.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(field.hwndItem, combo);
    EXPECT_EQ(field.rcItem.bottom - field.rcItem.top, 20);
    // Row 13 is the middle of the box, which is 26 high, so the sample misses the frame.
    EXPECT_EQ(shot.pixel(field.rcItem.left + 5, 13), Rgb(kItemColours[2]));

    // A taller field makes a taller box; list items keep their own height.
    EXPECT_EQ(::SendMessage(combo, CB_SETITEMHEIGHT, WPARAM(-1), 30), 0);
    EXPECT_EQ(Height(combo), 36);
    EXPECT_EQ(::SendMessage(combo, CB_SETITEMHEIGHT, 0, 24), 0);
    // With fixed heights the value set through item 0 holds for the whole list, so item 1 reports
    // it too.
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMHEIGHT, 1, 0), 24);
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), 30);
    EXPECT_EQ(::SendMessage(combo, CB_SETITEMHEIGHT, WPARAM(-1), 256), CB_ERR);

    // The dropped list: every row as high as asked, drawn by the owner in its colour.
    QComboBox* qt = QtCombo(combo);
    ASSERT_TRUE(qt);
    qt->showPopup();
    // Lets the popup be shown and laid out before row positions are read from it.
    QApplication::processEvents();
    QAbstractItemView* view = qt->view();
    owner.drawn.clear();
    // RGB32 pixels read back with full alpha, as qRgb produces, so whole values can be compared.
    const QImage list = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
    {
        const QRect row = view->visualRect(qt->model()->index(i, 0));
        EXPECT_EQ(row.height(), 24) << i;
        EXPECT_EQ(list.pixel(row.left() + 3, row.center().y()), Rgb(kItemColours[i])) << i;
    }
    // The pixels alone do not tell a list row from the field; this looks for a draw of item 1
    // without the edit-field flag.
    bool listItem = false;
    for (const auto& ds : owner.drawn)
        listItem |= !(ds.itemState & ODS_COMBOBOXEDIT) && ds.itemID == 1;
    EXPECT_TRUE(listItem);
    // The selected row is drawn whole without its focus, then its focus on its own.
    std::vector<DRAWITEMSTRUCT> selected;
    // The filter does not exclude the field, which also shows item 2, so a field repaint since the
    // clear would upset the count of two.
    for (const auto& ds : owner.drawn)
        if (ds.itemID == 2)
            selected.push_back(ds);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].itemAction, UINT(ODA_DRAWENTIRE));
    EXPECT_EQ(selected[0].itemState, UINT(ODS_SELECTED));
    EXPECT_EQ(selected[1].itemAction, UINT(ODA_FOCUS));
    EXPECT_EQ(selected[1].itemState, UINT(ODS_SELECTED | ODS_FOCUS));
    qt->hidePopup();
    ::DestroyWindow(combo);
}

TEST_F(OwnerDraw, ComboObjectDrawsItsOwnItemsWithVariableHeights)
{
    SelfDrawnCombo combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                             CRect(10, 10, 210, 160), &owner, 41));
    for (const char* s : {"a", "b", "c"})
        combo.AddString(s);
    // Reflected to the object: the owner saw nothing.
    EXPECT_TRUE(owner.measured.empty());
    // Item 2 gives 10 + 5 * 2 = 20. Index 3 is one past the end and yields an error, not a default
    // height.
    EXPECT_EQ(combo.GetItemHeight(-1), 22);
    EXPECT_EQ(combo.GetItemHeight(0), 10);
    EXPECT_EQ(combo.GetItemHeight(2), 20);
    EXPECT_EQ(combo.GetItemHeight(3), CB_ERR);
    // With variable heights only the addressed item changes: item 0 keeps its 10.
    EXPECT_EQ(combo.SetItemHeight(1, 40), 0);
    EXPECT_EQ(combo.GetItemHeight(1), 40);
    EXPECT_EQ(combo.GetItemHeight(0), 10);

    // No selection: the field is drawn as item -1; disabled, it says so.
    combo.EnableWindow(FALSE);
    // The image is not needed; the grab is made for the painting it causes.
    AfxGrabWindow(combo.m_hWnd);
    EXPECT_TRUE(owner.drawn.empty());
    ASSERT_FALSE(combo.drawn.empty());
    EXPECT_EQ(int(combo.drawn.back().itemID), -1);
    EXPECT_TRUE(combo.drawn.back().itemState & ODS_DISABLED);
    EXPECT_FALSE(combo.drawn.back().itemState & ODS_SELECTED);
}

TEST_F(OwnerDraw, ComboWithoutStringsKeepsTheValueAsItemData)
{
    HWND combo = ::CreateWindowEx(
        0, "COMBOBOX", nullptr,
        WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, 10, 10, 200, 150,
        owner.m_hWnd, reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_TRUE(combo);
    // Without CBS_HASSTRINGS the last argument is not a text pointer but the value itself, stored
    // as the item's data.
    EXPECT_EQ(::SendMessage(combo, CB_ADDSTRING, 0, 0x50), 0);
    EXPECT_EQ(::SendMessage(combo, CB_ADDSTRING, 0, 0x10), 1); // unsorted: no strings to sort by
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMDATA, 0, 0), 0x50);
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMDATA, 1, 0), 0x10);
    ::DestroyWindow(combo);
}

// A button object that draws itself (reflection); the owner sees nothing.
class SelfDrawnButton : public CButton
{
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    // Colour follows the pressed state, not the item number, so one pixel shows whether the state
    // arrived.
    void DrawItem(LPDRAWITEMSTRUCT ds) override
    {
        drawn.push_back(*ds);
        CDC::FromHandle(ds->hDC)->FillSolidRect(
            &ds->rcItem, (ds->itemState & ODS_SELECTED) ? kItemColours[1] : kItemColours[0]);
    }
};

TEST_F(OwnerDraw, ButtonsAreDrawnByTheirOwnerOrThemselvesInTheirState)
{
    HWND plain =
        ::CreateWindowEx(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 24,
                         owner.m_hWnd, reinterpret_cast<HMENU>(43), nullptr, nullptr);
    ASSERT_TRUE(plain);
    QImage shot = AfxGrabWindow(plain);
    ASSERT_FALSE(owner.drawn.empty());
    DRAWITEMSTRUCT ds = owner.drawn.back();
    EXPECT_EQ(ds.CtlType, UINT(ODT_BUTTON));
    EXPECT_EQ(ds.CtlID, 43u);
    // A button has no items and reports 0, hence the first colour at its centre (30, 12).
    EXPECT_EQ(ds.itemID, 0u);
    EXPECT_EQ(ds.itemState, 0u);
    EXPECT_EQ(ds.rcItem.right, 60);
    EXPECT_EQ(ds.rcItem.bottom, 24);
    EXPECT_EQ(shot.pixel(30, 12), Rgb(kItemColours[0]));
    ::SendMessage(plain, BM_SETSTATE, TRUE, 0);
    AfxGrabWindow(plain);
    EXPECT_TRUE(owner.drawn.back().itemState & ODS_SELECTED);
    ::SendMessage(plain, BM_SETSTATE, FALSE, 0);
    ::EnableWindow(plain, FALSE);
    AfxGrabWindow(plain);
    // Compares the whole state, which also proves that the pressed flag from the step before is
    // gone.
    EXPECT_EQ(owner.drawn.back().itemState, UINT(ODS_DISABLED));
    ::DestroyWindow(plain);

    owner.drawn.clear();
    SelfDrawnButton button;
    ASSERT_TRUE(
        button.Create("Self", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 40, 70, 64), &owner, 44));
    // Pressed before the grab, so the second colour is expected; the button is again 60 by 24,
    // with its centre at (30, 12).
    button.SetState(TRUE);
    shot = AfxGrabWindow(button.m_hWnd);
    EXPECT_TRUE(owner.drawn.empty());
    ASSERT_FALSE(button.drawn.empty());
    EXPECT_EQ(shot.pixel(30, 12), Rgb(kItemColours[1]));
}

// A list box object that measures (variable heights) and draws its own items.
class SelfDrawnList : public CListBox
{
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        // Depends on the item's data, not its index: values 1, 2 and 4 give heights 15, 20 and 30.
        mis->itemHeight = 10 + 5 * UINT(mis->itemData);
    }
    void DrawItem(LPDRAWITEMSTRUCT ds) override
    {
        drawn.push_back(*ds);
        PaintItem(*ds);
    }
};

TEST_F(OwnerDraw, ListBoxItemsAreMeasuredAndDrawnByTheirOwner)
{
    HWND list = ::CreateWindowEx(
        0, "LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10,
        150, 120, owner.m_hWnd, reinterpret_cast<HMENU>(45), nullptr, nullptr);
    ASSERT_TRUE(list);
    // A fixed-height list box asks once at creation; a combo box asks twice because it also has a
    // field.
    ASSERT_EQ(owner.measured.size(), 1u);
    EXPECT_EQ(owner.measured[0].CtlType, UINT(ODT_LISTBOX));
    EXPECT_EQ(::SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 18);
    for (const char* s : {"red", "green", "blue"})
        ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ::SendMessage(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(::SendMessage(list, LB_SETITEMHEIGHT, 0, 22), 0);
    EXPECT_EQ(::SendMessage(list, LB_GETITEMHEIGHT, 2, 0), 22);

    auto* view = AfxWidgetOf(list)->findChild<QListWidget*>();
    ASSERT_TRUE(view);
    owner.drawn.clear();
    const QImage rows = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
    {
        const QRect row = view->visualItemRect(view->item(i));
        EXPECT_EQ(row.height(), 22) << i;
        EXPECT_EQ(rows.pixel(row.left() + 3, row.center().y()), Rgb(kItemColours[i])) << i;
    }
    bool selected = false;
    for (const auto& ds : owner.drawn)
    {
        EXPECT_EQ(ds.CtlType, UINT(ODT_LISTBOX));
        EXPECT_EQ(ds.itemState & ODS_SELECTED, ds.itemID == 1 ? UINT(ODS_SELECTED) : 0u);
        // Without this flag the loop would also pass if item 1, or nothing at all, had been drawn.
        selected |= ds.itemID == 1;
    }
    EXPECT_TRUE(selected);
    ::DestroyWindow(list);

    // Variable heights come from the object itself; without strings the value is the data.
    owner.measured.clear();
    SelfDrawnList self;
    // No LBS_HASSTRINGS here, so the numbers added below become item data, and the height is
    // computed from them.
    ASSERT_TRUE(
        self.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, CRect(10, 10, 160, 130), &owner, 46));
    for (LPARAM v : {1, 2, 4})
        self.SendMessage(LB_ADDSTRING, 0, v);
    EXPECT_TRUE(owner.measured.empty());
    EXPECT_EQ(self.GetItemData(2), 4u);
    EXPECT_EQ(self.GetItemHeight(0), 15);
    EXPECT_EQ(self.GetItemHeight(2), 30);
    EXPECT_EQ(self.GetItemHeight(3), LB_ERR);
    owner.drawn.clear();
    AfxGrabWindow(self.m_hWnd);
    EXPECT_TRUE(owner.drawn.empty());
    EXPECT_FALSE(self.drawn.empty());
}

} // namespace
