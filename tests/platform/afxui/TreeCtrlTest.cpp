/*
 * Drives a CTreeCtrl from three sides, by program calls, by keys and by mouse, and checks the
 * answers, the notifications sent to the parent and the pixels drawn. The fixture builds the same
 * small tree for each test, under a parent window that writes down what the tree tells it. Input
 * goes to the QTreeWidget behind the control, or to the window around it, while results are read
 * back mostly through the control's own calls. The recorded notes pile up from the start of a
 * test, so a test clears them before a step whose exact sequence it compares.
 */
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>
#include <vector>

namespace
{

// Control id given to the tree; the parent records only notifications that carry it.
constexpr UINT kId = 77;

// One notification reduced to what the tests compare. Fields that a notification does not carry
// are stored as 0 or null, so whole sequences can be compared with a single vector equality.
struct TreeNote
{
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    bool operator==(const TreeNote&) const = default;
};

// Lets a failed comparison print readable notes. The code is cast to int because the notification
// codes are negative numbers held in an unsigned type.
std::ostream& operator<<(std::ostream& os, const TreeNote& n)
{
    return os << "{" << int(n.code) << ", " << n.action << ", " << n.oldItem << ", " << n.newItem
              << "}";
}

// Records the tree's notifications; can refuse selection changes and expansions.
class TreeParent : public CWnd
{
public:
    std::vector<TreeNote> notes;
    // While set, TVN_SELCHANGING is answered with a non-zero result, which forbids the change; the
    // note is still recorded.
    bool refuseSelection = false;
    // The same veto for TVN_ITEMEXPANDING, which covers closing as well as opening.
    bool refuseExpand = false;
    // Returns FALSE and leaves the result untouched for other controls; for the tree it returns
    // TRUE, with 0 in the result unless a refusal flag applies.
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* r) override
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->idFrom != kId)
            return FALSE;
        *r = 0;
        // Click notifications carry no NMTREEVIEW, so they must be recorded before the cast below,
        // which would read fields that are not there.
        if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK)
        {
            notes.push_back({hdr->code, 0, nullptr, nullptr});
            return TRUE;
        }
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(l);
        notes.push_back({hdr->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem});
        *r = (hdr->code == TVN_SELCHANGING && refuseSelection) ||
             (hdr->code == TVN_ITEMEXPANDING && refuseExpand);
        return TRUE;
    }
};

// Fixture with the tree Sites (North, South) and Cameras (Lobby). Both branches start closed and
// nothing is selected.
class TreeCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                    240, 200, nullptr, nullptr));
        ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS,
                                CRect(0, 0, 240, 200), &parent, kId));
        cameras = tree.InsertItem("Cameras");
        // Inserted after Cameras but placed in front of it, so Sites is root 0 and Cameras root 1;
        // the tests below count on that order.
        sites = tree.InsertItem("Sites", TVI_ROOT, TVI_FIRST);
        north = tree.InsertItem("North", sites);
        south = tree.InsertItem("South", sites);
        lobby = tree.InsertItem("Lobby", cameras);
    }

    // The QTreeWidget is found as the focus proxy of the control's host widget; the result is null
    // if the proxy is of another type.
    QTreeWidget* view()
    {
        return dynamic_cast<QTreeWidget*>(AfxWidgetOf(tree.m_hWnd)->focusProxy());
    }

    // Declared before the tree, so it is destroyed after it.
    TreeParent parent;
    CTreeCtrl tree;
    HTREEITEM sites = nullptr, cameras = nullptr, north = nullptr, south = nullptr, lobby = nullptr;
};

TEST_F(TreeCtrl, BuildsWalksAndForgetsItems)
{
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(tree.GetCount(), 5u);
    EXPECT_EQ(tree.GetRootItem(), sites);
    EXPECT_EQ(tree.GetNextSiblingItem(sites), cameras);
    EXPECT_EQ(tree.GetNextSiblingItem(cameras), nullptr);
    EXPECT_EQ(tree.GetPrevSiblingItem(sites), nullptr);
    EXPECT_EQ(tree.GetChildItem(sites), north);
    EXPECT_EQ(tree.GetNextSiblingItem(north), south);
    EXPECT_EQ(tree.GetParentItem(south), sites);
    EXPECT_EQ(tree.GetParentItem(sites), nullptr);
    EXPECT_EQ(tree.GetChildItem(lobby), nullptr);

    // Sorted, after a sibling, and an unknown parent.
    HTREEITEM gate = tree.InsertItem("gate", cameras, TVI_SORT);
    // Sorting ignores case: "gate" goes before "Lobby", although a plain byte comparison would put
    // the capital L first. Yard then sorts to the end, and Hall goes right behind the Lobby handle
    // without any sorting, giving gate, Lobby, Hall, Yard.
    HTREEITEM yard = tree.InsertItem("Yard", cameras, TVI_SORT);
    HTREEITEM hall = tree.InsertItem("Hall", cameras, lobby);
    std::vector<CString> order;
    for (HTREEITEM i = tree.GetChildItem(cameras); i; i = tree.GetNextSiblingItem(i))
        order.push_back(tree.GetItemText(i));
    EXPECT_EQ(order, (std::vector<CString>{"gate", "Lobby", "Hall", "Yard"}));
    EXPECT_NE(gate, yard);
    EXPECT_EQ(tree.InsertItem("x", reinterpret_cast<HTREEITEM>(9999)), nullptr);

    EXPECT_TRUE(tree.SetItemText(hall, "Main hall"));
    EXPECT_STREQ(tree.GetItemText(hall), "Main hall");
    // Long enough to show that the text is not cut to a small fixed buffer on the way in or out.
    const std::string longText(3000, 'a');
    EXPECT_TRUE(tree.SetItemText(yard, longText.c_str()));
    EXPECT_EQ(std::string(tree.GetItemText(yard)), longText);
    EXPECT_TRUE(tree.SetItemData(hall, 0xBEEF));
    EXPECT_EQ(tree.GetItemData(hall), DWORD_PTR(0xBEEF));
    // Room for three characters and the terminator, so "Cameras" must come back cut to "Cam".
    char small[4];
    TVITEM item{};
    item.mask = TVIF_TEXT | TVIF_CHILDREN;
    item.hItem = cameras;
    item.pszText = small;
    item.cchTextMax = sizeof small;
    ASSERT_TRUE(tree.GetItem(&item));
    EXPECT_STREQ(small, "Cam");
    // A yes-or-no flag and not a count: Cameras has four children by now.
    EXPECT_EQ(item.cChildren, 1);

    // A deleted branch takes its handles with it; they are refused afterwards.
    EXPECT_TRUE(tree.DeleteItem(cameras));
    // Eight items before, less Cameras and its four children, leaves Sites, North and South.
    EXPECT_EQ(tree.GetCount(), 3u);
    for (HTREEITEM gone : {cameras, hall, gate})
    {
        EXPECT_FALSE(tree.DeleteItem(gone));
        EXPECT_FALSE(tree.SetItemData(gone, 1));
        EXPECT_STREQ(tree.GetItemText(gone), "");
        EXPECT_EQ(tree.GetParentItem(gone), nullptr);
    }
    EXPECT_EQ(tree.GetNextSiblingItem(sites), nullptr);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_FALSE(tree.Expand(sites, TVE_EXPAND));
}

TEST_F(TreeCtrl, ProgramSelectsAndExpandsAsked)
{
    // Selecting a hidden item opens the branch above it, quietly.
    ASSERT_TRUE(tree.SelectItem(south));
    EXPECT_EQ(tree.GetSelectedItem(), south);
    EXPECT_TRUE(tree.GetItemState(sites, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(tree.GetItemState(south, TVIS_SELECTED), UINT(TVIS_SELECTED));
    // Only the selection is reported, with TVC_UNKNOWN as its cause; the opening of Sites adds no
    // note.
    EXPECT_EQ(parent.notes, (std::vector<TreeNote>{{TVN_SELCHANGING, TVC_UNKNOWN, nullptr, south},
                                                   {TVN_SELCHANGED, TVC_UNKNOWN, nullptr, south}}));
    parent.notes.clear();
    parent.refuseSelection = true;
    EXPECT_FALSE(tree.SelectItem(north));
    EXPECT_EQ(tree.GetSelectedItem(), south);
    // The refused change stops after TVN_SELCHANGING, so TVN_SELCHANGED is never sent.
    EXPECT_EQ(parent.notes.size(), 1u);
    parent.refuseSelection = false;
    parent.notes.clear();
    EXPECT_FALSE(tree.SelectItem(reinterpret_cast<HTREEITEM>(9999)));

    // Expanding by the program tells nothing; items without children cannot open.
    EXPECT_TRUE(tree.Expand(cameras, TVE_EXPAND));
    EXPECT_TRUE(tree.GetItemState(cameras, TVIS_EXPANDED));
    EXPECT_TRUE(tree.Expand(cameras, TVE_TOGGLE));
    EXPECT_FALSE(tree.GetItemState(cameras, TVIS_EXPANDED));
    EXPECT_FALSE(tree.Expand(lobby, TVE_EXPAND));
    // Also covers the unknown handle above: the notes were cleared before that call, so a failed
    // selection tells nothing either.
    EXPECT_TRUE(parent.notes.empty());

    // Deleting the selected item leaves nothing selected.
    EXPECT_TRUE(tree.DeleteItem(south));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

// Right and Left have two steps: Right opens a closed item and, once it is open, moves to its
// first child; Left moves from a child to its parent and then closes the parent. Expansion notes
// name the item as the new one and leave the old one null.
TEST_F(TreeCtrl, KeysMoveOpenAndClose)
{
    QTreeWidget* v = view();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(tree.SelectItem(sites));
    parent.notes.clear();
    v->setFocus();

    QTest::keyClick(v, Qt::Key_Right); // opens
    EXPECT_TRUE(tree.GetItemState(sites, TVIS_EXPANDED));
    QTest::keyClick(v, Qt::Key_Right); // to the first child
    EXPECT_EQ(tree.GetSelectedItem(), north);
    QTest::keyClick(v, Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedItem(), south);
    QTest::keyClick(v, Qt::Key_Left); // to the parent
    EXPECT_EQ(tree.GetSelectedItem(), sites);
    QTest::keyClick(v, Qt::Key_Left); // closes
    EXPECT_FALSE(tree.GetItemState(sites, TVIS_EXPANDED));
    EXPECT_EQ(parent.notes,
              (std::vector<TreeNote>{{TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, sites},
                                     {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, sites},
                                     {TVN_SELCHANGING, TVC_BYKEYBOARD, sites, north},
                                     {TVN_SELCHANGED, TVC_BYKEYBOARD, sites, north},
                                     {TVN_SELCHANGING, TVC_BYKEYBOARD, north, south},
                                     {TVN_SELCHANGED, TVC_BYKEYBOARD, north, south},
                                     {TVN_SELCHANGING, TVC_BYKEYBOARD, south, sites},
                                     {TVN_SELCHANGED, TVC_BYKEYBOARD, south, sites},
                                     {TVN_ITEMEXPANDING, TVE_COLLAPSE, nullptr, sites},
                                     {TVN_ITEMEXPANDED, TVE_COLLAPSE, nullptr, sites}}));

    // Refusals keep the item closed and the selection where it was.
    parent.notes.clear();
    parent.refuseExpand = true;
    QTest::keyClick(v, Qt::Key_Right);
    EXPECT_FALSE(tree.GetItemState(sites, TVIS_EXPANDED));
    parent.refuseSelection = true;
    // Sites is still closed, so the next visible row is Cameras and not North.
    QTest::keyClick(v, Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedItem(), sites);
    // Each refused action leaves its "-ING" note alone, without the "-ED" note that would follow.
    EXPECT_EQ(parent.notes,
              (std::vector<TreeNote>{{TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, sites},
                                     {TVN_SELCHANGING, TVC_BYKEYBOARD, sites, cameras}}));
}

TEST_F(TreeCtrl, MouseSelectsClicksAndOpens)
{
    QTreeWidget* v = view();
    ASSERT_NE(v, nullptr);
    // The mouse events go to the top-level QWindow, so Qt itself finds the widget under the point;
    // positions must therefore be in window coordinates.
    QWindow* window = AfxWidgetOf(parent.m_hWnd)->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    // Finds the row by its text among the root items only, so it serves for Sites and Cameras but
    // not for their children.
    auto centreOf = [&](HTREEITEM h)
    {
        QTreeWidgetItem* it = nullptr;
        for (int i = 0; i < v->topLevelItemCount() && !it; ++i)
            if (v->topLevelItem(i)->text(0) == AfxQString(tree.GetItemText(h)))
                it = v->topLevelItem(i);
        return v->viewport()->mapTo(v->window(), v->visualItemRect(it).center());
    };

    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(cameras));
    EXPECT_EQ(tree.GetSelectedItem(), cameras);
    EXPECT_EQ(parent.notes, (std::vector<TreeNote>{{TVN_SELCHANGING, TVC_BYMOUSE, nullptr, cameras},
                                                   {TVN_SELCHANGED, TVC_BYMOUSE, nullptr, cameras},
                                                   {NM_CLICK, 0, nullptr, nullptr}}));
    parent.notes.clear();
    QTest::mouseDClick(window, Qt::LeftButton, {}, centreOf(sites));
    EXPECT_EQ(tree.GetSelectedItem(), sites);
    EXPECT_TRUE(tree.GetItemState(sites, TVIS_EXPANDED));
    // The first press selects and clicks as a single click would; the second adds NM_DBLCLK, and
    // only then does the branch open.
    EXPECT_EQ(parent.notes,
              (std::vector<TreeNote>{{TVN_SELCHANGING, TVC_BYMOUSE, cameras, sites},
                                     {TVN_SELCHANGED, TVC_BYMOUSE, cameras, sites},
                                     {NM_CLICK, 0, nullptr, nullptr},
                                     {NM_DBLCLK, 0, nullptr, nullptr},
                                     {TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, sites},
                                     {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, sites}}));

    // Lines and buttons: "Cameras" has a box with a minus left of its text, and the line of the
    // roots runs from "Sites" down to it past the children of "Sites".
    tree.Expand(cameras, TVE_EXPAND);
    std::filesystem::create_directories("screenshots");
    ASSERT_TRUE(AfxSaveWindowPng(parent.m_hWnd, "screenshots/tree-lines-buttons.png"));
    const QImage shot = AfxGrabWindow(parent.m_hWnd);
    const QPoint text = centreOf(cameras);
    const QRect row = v->visualItemRect(v->topLevelItem(1));
    // Middle of the roots' button column: a row starting at x 20 with an indentation of 20 gives x
    // 10.
    const int cx = v->viewport()->mapTo(v->window(), row.topLeft()).x() - v->indentation() / 2;
    EXPECT_LT(qGray(shot.pixel(cx, text.y())), 100);                       // the minus
    EXPECT_EQ(shot.pixel(cx, text.y() - 3), shot.pixel(cx, text.y() + 3)); // no plus
    int dots = 0;
    // Sites was opened by the double click, so North and South fill rows 1 and 2 and Cameras is
    // row 3. With rows 18 pixels high the scan runs from y 20 to 53, beside the two children,
    // where only the roots' line can darken this column.
    for (int y = row.height() + 2; y < 3 * row.height(); ++y)
        dots += qGray(shot.pixel(cx, y)) < 200;
    EXPECT_GT(dots, 4);
}

} // namespace

namespace
{
// Items show the image list's pictures, the selected image on the selected row, on the
// background colour asked for.
TEST_F(TreeCtrl, ItemsShowTheirImagesOnTheChosenBackground)
{
    // Destroyed at the end of the test body, while the tree lives on in the fixture; the last call
    // takes the list off the tree before that.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    for (QRgb colour : {qRgb(200, 0, 0), qRgb(0, 160, 0)})
    {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(colour);
        HICON icon = AfxCreateIcon(picture);
        EXPECT_GE(images.Add(icon), 0);
        // The list keeps its own copy of the picture, so the icon can go at once.
        DestroyIcon(icon);
    }
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    // Returns the previous colour, which is CLR_NONE as long as none was set.
    EXPECT_EQ(tree.SetBkColor(RGB(222, 222, 222)), CLR_NONE);
    TVITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = north;
    item.iImage = 0;
    item.iSelectedImage = 1;
    ASSERT_TRUE(tree.SetItem(&item));
    TVITEM got{};
    got.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    got.hItem = north;
    ASSERT_TRUE(tree.GetItem(&got));
    EXPECT_EQ(got.iImage, 0);
    EXPECT_EQ(got.iSelectedImage, 1);

    QTreeWidget* v = view();
    QTreeWidgetItem* row = v->topLevelItem(0)->child(0); // Sites, North
    ASSERT_NE(row, nullptr);
    // Samples the middle of the 16 by 16 picture; the icon's Selected mode stands for the selected
    // image.
    const auto iconColour = [&](QIcon::Mode mode)
    { return row->icon(0).pixmap(16, 16, mode).toImage().pixel(8, 8); };
    EXPECT_EQ(iconColour(QIcon::Normal), qRgb(200, 0, 0));
    EXPECT_EQ(iconColour(QIcon::Selected), qRgb(0, 160, 0));
    EXPECT_EQ(v->palette().color(QPalette::Base), QColor(222, 222, 222));
    // Also opens Sites, so that North is visible in the saved picture with its selected image.
    tree.SelectItem(north);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(AfxSaveWindowPng(parent.m_hWnd, "screenshots/tree-images.png"));
    // The tree does not own the list: another one can take its place.
    EXPECT_EQ(tree.SetImageList(nullptr, TVSIL_NORMAL), &images);
}
} // namespace
