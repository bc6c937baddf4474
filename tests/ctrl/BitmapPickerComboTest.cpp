/*
 * Checks a combo box whose items are pictures with optional text, by the sizes it reports and by
 * the pixels it draws. The fixture fills two bitmaps of different size with one plain colour each,
 * so a picture can be found in a screenshot by searching for its colour. TestPicker records each
 * draw request on its way to the real DrawItem, and Field takes the selection field's rectangle
 * from those records. Expected positions are then worked out relative to that rectangle. One test
 * skips the window and calls DrawItem directly on a bitmap of its own.
 */
#include "ControlFixture.h"

#include "ctrl/BitmapPickerCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

namespace
{

const COLORREF kRed = RGB(220, 30, 30);
const COLORREF kGreen = RGB(30, 160, 30);

// Keeps what the control was last asked to draw.
class TestPicker : public CBitmapPickerCombo
{
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT ds) override
    {
        // Stores a copy of the structure, as the pointer belongs to the caller and is meant for
        // this call only.
        drawn.push_back(*ds);
        CBitmapPickerCombo::DrawItem(ds);
    }
};

class BitmapPickerComboTest : public ControlTest
{
protected:
    void SetUp() override
    {
        // Must come first: it creates the parent window that picker.Create needs below.
        ControlTest::SetUp();
        ASSERT_TRUE(small.CreateBitmap(16, 16, 1, 32, nullptr));
        ASSERT_TRUE(large.CreateBitmap(32, 24, 1, 32, nullptr));
        Fill(small, kRed);
        Fill(large, kGreen);
        ASSERT_TRUE(picker.Create(WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                      CBS_HASSTRINGS,
                                  CRect(10, 10, 210, 200), &parent, 30));
    }
    static void Fill(CBitmap& bitmap, COLORREF colour)
    {
        AfxBitmapImage(bitmap)->fill(Rgb(colour));
    }
    // The box of the pixels of one colour in a picture.
    static QRect Box(const QImage& img, COLORREF colour)
    {
        // Starts as a null rectangle, which a union ignores, so the result stays empty when the
        // colour does not occur. Only exact matches count; blended edge pixels are left out.
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == Rgb(colour))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The selection field as last drawn.
    RECT Field() const
    {
        // Searches from the newest record back, since older ones may hold a rectangle from before
        // the item height changed. Without any field drawing the result is all zeros.
        for (auto it = picker.drawn.rbegin(); it != picker.drawn.rend(); ++it)
            if (it->itemState & ODS_COMBOBOXEDIT)
                return it->rcItem;
        return RECT{};
    }

    // The items keep the addresses of these bitmaps as their data. Declared before the picker,
    // they are destroyed after it.
    CBitmap small, large;
    TestPicker picker;
};

TEST_F(BitmapPickerComboTest, EveryItemAndTheFieldFollowTheTallestPicture)
{
    EXPECT_EQ(picker.AddBitmap(&small, "Red"), 0);
    // Picture height plus 6: 16 + 6 = 22. Once the 24 pixel picture is added, all items and the
    // field (index -1) grow to 24 + 6 = 30.
    EXPECT_EQ(picker.GetItemHeight(-1), 22);
    EXPECT_EQ(picker.AddBitmap(&large), 1);
    for (int i : {-1, 0, 1})
        EXPECT_EQ(picker.GetItemHeight(i), 30) << i;
    CRect rc;
    picker.GetWindowRect(&rc);
    // The closed control is 6 pixels taller than its field: 30 + 6.
    EXPECT_EQ(rc.Height(), 36);
    EXPECT_EQ(picker.GetItemData(0), reinterpret_cast<DWORD_PTR>(&small));
    EXPECT_EQ(picker.InsertBitmap(0, &large, "First"), 0);
    // Inserting at 0 moved the small picture from index 0 to 1, and its data moved along.
    EXPECT_EQ(picker.GetItemData(1), reinterpret_cast<DWORD_PTR>(&small));

    // Plain strings are refused and change nothing.
    EXPECT_EQ(picker.AddString("text"), -1);
    EXPECT_EQ(picker.InsertString(0, "text"), -1);
    EXPECT_EQ(picker.DeleteString(0), -1);
    EXPECT_EQ(picker.GetCount(), 3);

    // MeasureItem adds only 2 to the largest picture, 32 + 2 wide and 24 + 2 high, so its height
    // differs from the 30 that GetItemHeight reports.
    MEASUREITEMSTRUCT mis{ODT_COMBOBOX, 30, 0, 0, 0, 0};
    picker.MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, 34u);
    EXPECT_EQ(mis.itemHeight, 26u);
}

TEST_F(BitmapPickerComboTest, TextItemsPutThePictureLeftAndTheTextAfterTheWidest)
{
    picker.AddBitmap(&small, "Red");
    picker.AddBitmap(&large);
    picker.SetCurSel(0);
    const QImage text = Shot(picker.m_hWnd, "bitmappicker-text-item");
    // Read after the screenshot, so that it describes the latest drawing of the field.
    const RECT field = Field();
    ASSERT_EQ(field.bottom - field.top, 30);
    // Centred on the tallest picture: 30 / 2 - 24 / 2 below the top.
    EXPECT_EQ(Box(text, kRed), QRect(field.left + 2, field.top + 3, 16, 16));
    // Dark text only from the widest picture's width + 4 on.
    const QRect ink =
        Box(text, GetSysColor(COLOR_WINDOWTEXT)) &
        QRect(field.left, field.top, field.right - field.left, field.bottom - field.top);
    // The box was cut to the field, because the same dark colour may also occur in the frame or
    // the arrow. The text has to begin 36 to 38 pixels from the field's left edge, although its
    // own picture is only 16 wide.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), field.left + 32 + 4);
    EXPECT_LE(ink.left(), field.left + 32 + 6);

    // Without text the picture is centred in the item.
    picker.SetCurSel(1);
    const QImage centred = Shot(picker.m_hWnd, "bitmappicker-picture-item");
    const RECT f = Field();
    const QRect green = Box(centred, kGreen);
    EXPECT_EQ(green.size(), QSize(32, 24));
    // Half of the width left over beside the 32 pixel picture goes to its left.
    EXPECT_EQ(green.left(), f.left + (f.right - f.left - 32) / 2);
    EXPECT_EQ(green.top(), f.top + 3);
}

TEST_F(BitmapPickerComboTest, DrawsHighlightFocusAndDisabledItemsAsAsked)
{
    picker.AddBitmap(&small, "Red");
    // A colour used by neither picture, so a pixel still showing it was not painted over.
    const COLORREF paper = RGB(1, 2, 3);
    struct Case
    {
        BOOL enabled;
        UINT action;
        UINT state;
        COLORREF corner;   // the item's top-left pixel
        COLORREF interior; // beside the picture and the text
    };
    // The paper colour with each channel subtracted from 255, as a focus rectangle leaves it when
    // it inverts the pixels beneath.
    const COLORREF inverted = RGB(254, 253, 252);
    // In order: selected fills with the highlight, deselected with the window colour, focus alone
    // inverts the border and leaves the inside. The disabled item gets neither background nor
    // focus frame, though both are asked for.
    const Case cases[] = {
        {TRUE, ODA_DRAWENTIRE, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT),
         GetSysColor(COLOR_HIGHLIGHT)},
        {TRUE, ODA_SELECT, 0, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)},
        {TRUE, ODA_FOCUS, ODS_FOCUS, inverted, paper},
        {FALSE, ODA_DRAWENTIRE | ODA_FOCUS, ODS_SELECTED | ODS_FOCUS, paper, paper},
    };
    for (const Case& c : cases)
    {
        picker.EnableWindow(c.enabled);
        CBitmap canvas;
        ASSERT_TRUE(canvas.CreateBitmap(120, 30, 1, 32, nullptr));
        Fill(canvas, paper);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap* old = dc.SelectObject(&canvas);
        // Counted before and after the drawing, so a pen or brush that DrawItem creates and does
        // not free shows up as a difference.
        const int pens = AfxGdiObjectCount(OBJ_PEN);
        const int brushes = AfxGdiObjectCount(OBJ_BRUSH);
        DRAWITEMSTRUCT ds{ODT_COMBOBOX,
                          30,
                          0,
                          c.action,
                          c.state,
                          picker.m_hWnd,
                          dc.m_hDC,
                          RECT{0, 0, 120, 30},
                          reinterpret_cast<ULONG_PTR>(&small)};
        // The qualified name goes past the recording override straight to the code under test.
        picker.CBitmapPickerCombo::DrawItem(&ds);
        EXPECT_EQ(AfxGdiObjectCount(OBJ_PEN), pens);
        EXPECT_EQ(AfxGdiObjectCount(OBJ_BRUSH), brushes);
        // Takes the canvas out of the device context before its pixels are read and before either
        // object is destroyed.
        dc.SelectObject(old);
        const QImage& img = *AfxBitmapImage(canvas);
        EXPECT_EQ(img.pixel(0, 0), Rgb(c.corner)) << c.enabled << " " << c.action;
        EXPECT_EQ(img.pixel(110, 15), Rgb(c.interior)) << c.enabled << " " << c.action;
        // The picture is drawn for every full or selection drawing, enabled or not.
        const bool picture = c.action & (ODA_DRAWENTIRE | ODA_SELECT);
        // The 16 pixel picture starts at (2, 3), so (5, 10) lies inside it. For focus alone the
        // pixel must not be red, as the picture is not drawn again.
        EXPECT_EQ(img.pixel(5, 10) == Rgb(kRed), picture) << c.enabled << " " << c.action;
    }
}

TEST_F(BitmapPickerComboTest, ScreenshotsOfTheFieldTheListAndTheDisabledBox)
{
    picker.AddBitmap(&small, "Red");
    picker.AddBitmap(&large, "Green");
    picker.AddBitmap(&small);
    picker.SetCurSel(1);

    auto* combo = AfxWidgetOf(picker.m_hWnd)->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->showPopup();
    // Lets the popup handle its pending show and layout events before it is grabbed.
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    // Taken from the viewport, so the rectangles from visualRect below fit the picture without any
    // offset.
    const QImage list = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::filesystem::create_directories("screenshots");
    list.save("screenshots/bitmappicker-list.png", "PNG");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->visualRect(combo->model()->index(i, 0)).height(), 30) << i;
    // The current item is highlighted, the others are not.
    const QRect current = view->visualRect(combo->model()->index(1, 0));
    const QRect other = view->visualRect(combo->model()->index(0, 0));
    // Two pixels in from the right edge at mid-height, the point is clear of picture and text and
    // shows the background alone.
    EXPECT_EQ(list.pixel(current.right() - 2, current.center().y()),
              Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(list.pixel(other.right() - 2, other.center().y()), Rgb(GetSysColor(COLOR_WINDOW)));
    EXPECT_FALSE(Box(list, kGreen).isEmpty());
    combo->hidePopup();

    picker.EnableWindow(FALSE);
    const QImage disabled = Shot(picker.m_hWnd, "bitmappicker-disabled");
    const RECT f = Field();
    // QRect takes a width and a height, whereas RECT holds edges, hence the subtractions.
    const QRect inside(f.left, f.top, f.right - f.left, f.bottom - f.top);
    EXPECT_EQ(Box(disabled, kGreen).size(), QSize(32, 24));
    // The picture is still drawn in full on the disabled control, but the selected item loses its
    // highlight. Only the field is searched.
    EXPECT_TRUE((Box(disabled, GetSysColor(COLOR_HIGHLIGHT)) & inside).isEmpty());
}

} // namespace
