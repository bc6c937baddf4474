/*
 * Exercises image lists, icons, disabled-state drawing, bitmap resources and tab images by drawing
 * into memory bitmaps and comparing single pixels with exact colours. Strip and QuarterMask build
 * the source bitmaps, and Canvas supplies a filled surface whose fill shows wherever nothing was
 * drawn. A typical test adds a strip to a list, draws one image on a Canvas and probes points
 * inside, under the mask and outside it. Handles are raw, so each test releases its own, and
 * several use a handle after destroying it to check that it is refused.
 */
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const COLORREF kRed = RGB(220, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 200);

// A bitmap of solid-coloured columns, each `width` wide.
HBITMAP Strip(std::initializer_list<COLORREF> colours, int width, int height)
{
    QImage img(width * int(colours.size()), height, QImage::Format_RGB32);
    int x = 0;
    for (COLORREF c : colours)
    {
        // COLORREF keeps red in its low byte while Qt's pixel value keeps blue there, so the
        // channels are taken apart and repacked; passing the number straight through would swap
        // red and blue.
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width; ++i)
                img.setPixel(x + i, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        x += width;
    }
    return AfxCreateBitmap(img);
}

// A mask that hides the top-left quarter of each image.
HBITMAP QuarterMask(int images, int side)
{
    // White in a mask means transparent and black means opaque. With side 16, the white square of
    // image k covers x from 16k to 16k+7 and y from 0 to 7.
    QImage img(side * images, side, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int k = 0; k < images; ++k)
        for (int y = 0; y < side / 2; ++y)
            for (int x = 0; x < side / 2; ++x)
                img.setPixel(k * side + x, y, qRgb(255, 255, 255));
    return AfxCreateBitmap(img);
}

// A memory context over a bitmap filled with one colour.
struct Canvas
{
    explicit Canvas(COLORREF fill, int w = 40, int h = 40)
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = Strip({fill}, w, h);
        old = SelectObject(dc, bmp);
    }
    ~Canvas()
    {
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a context.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

TEST(ImageList, AddsStripsWithMasksDrawsAndMakesIcons)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    ASSERT_TRUE(list);
    HBITMAP colours = Strip({kRed, kGreen}, 16, 16);
    HBITMAP mask = QuarterMask(2, 16);
    // Add returns the index of the first new image, and the count follows from the width: 32
    // pixels over 16 gives two images.
    EXPECT_EQ(ImageList_Add(list, colours, mask), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    {
        Canvas c(kBlue);
        // Drawn at (4, 4), the image covers 4 to 19 on both axes. The probe at (6, 6) is the
        // image's own (2, 2), inside the masked quarter; (18, 18) is its (14, 14), outside it.
        // Index 2 is one past the last image.
        ASSERT_TRUE(ImageList_Draw(list, 1, c.dc, 4, 4, ILD_NORMAL));
        EXPECT_EQ(c.At(6, 6), kBlue);    // masked: the background shows
        EXPECT_EQ(c.At(18, 18), kGreen); // the image
        EXPECT_EQ(c.At(21, 6), kBlue);   // right of it
        EXPECT_FALSE(ImageList_Draw(list, 2, c.dc, 0, 0, ILD_NORMAL));
    }

    // An icon taken from the list keeps the mask, and goes back in as a new image.
    HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_TRUE(icon);
    {
        Canvas c(kBlue);
        ASSERT_TRUE(DrawIcon(c.dc, 0, 0, icon));
        EXPECT_EQ(c.At(2, 2), kBlue);
        EXPECT_EQ(c.At(12, 12), kRed);
    }
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    ASSERT_TRUE(GetObject(info.hbmColor, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(AfxBitmapImage(info.hbmMask)->pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(AfxBitmapImage(info.hbmMask)->pixel(12, 12), qRgb(0, 0, 0));
    // The new icon has its own copies of the bitmaps, so the pair that GetIconInfo handed to the
    // caller can be deleted before the copy is used.
    HICON copy = CreateIconIndirect(&info);
    EXPECT_TRUE(copy);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Index -1 appends, giving 2 after the existing 0 and 1; a valid index replaces in place and
    // returns itself; 7 is past the end and changes nothing.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, copy), 2);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 1, copy), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 7, copy), -1);
    EXPECT_FALSE(DeleteObject(icon)); // icons are destroyed, not deleted
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_TRUE(DestroyIcon(copy));

    IMAGEINFO ii{};
    // Images lie side by side, so image 2 starts at 2 * 16 = 32, and the right edge, 48, is
    // exclusive.
    ASSERT_TRUE(ImageList_GetImageInfo(list, 2, &ii));
    EXPECT_EQ(ii.rcImage.left, 32);
    EXPECT_EQ(ii.rcImage.right, 48);
    EXPECT_TRUE(ii.hbmImage && ii.hbmMask);
    EXPECT_FALSE(ImageList_GetImageInfo(list, 3, &ii));

    // A list without a mask ignores the one it is given; a bitmap narrower than one image adds
    // nothing; a destroyed list is refused.
    HIMAGELIST plain = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    EXPECT_EQ(ImageList_Add(plain, colours, mask), 0);
    {
        Canvas c(kBlue);
        ImageList_Draw(plain, 0, c.dc, 0, 0, ILD_NORMAL);
        // With the mask applied, this point would lie in the transparent quarter and show blue.
        EXPECT_EQ(c.At(2, 2), kRed);
    }
    HBITMAP narrow = Strip({kRed}, 8, 16);
    EXPECT_EQ(ImageList_Add(plain, narrow, nullptr), -1);
    EXPECT_TRUE(ImageList_Destroy(plain));
    EXPECT_EQ(ImageList_Add(plain, colours, nullptr), -1);
    EXPECT_FALSE(ImageList_Destroy(plain));
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);

    // Too many wide images for one bitmap: no image information, and no attempt at one.
    HIMAGELIST wide = ImageList_Create(1024, 1, ILC_COLOR32, 32, 1);
    QImage row(1024, 1, QImage::Format_ARGB32);
    row.fill(Qt::red);
    HICON rowIcon = AfxCreateIcon(row);
    for (int k = 0; k < 32; ++k)
        ASSERT_EQ(ImageList_ReplaceIcon(wide, -1, rowIcon), k);
    EXPECT_FALSE(ImageList_GetImageInfo(wide, 0, &ii));
    DestroyIcon(rowIcon);
    ImageList_Destroy(wide);

    DeleteObject(narrow);
    DeleteObject(colours);
    DeleteObject(mask);
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageList, ObjectOwnsItsListAndIsFoundByHandle)
{
    HIMAGELIST handle = nullptr;
    {
        CImageList images;
        ASSERT_TRUE(images.Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1));
        // Kept outside the scope so that the handle can still be tried once its object is gone.
        handle = images.m_hImageList;
        EXPECT_EQ(CImageList::FromHandle(handle), &images);
        CImageList other;
        EXPECT_FALSE(other.Attach(handle)); // one object per list
    }
    EXPECT_EQ(CImageList::FromHandle(handle), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(handle), 0);
    EXPECT_FALSE(ImageList_Destroy(handle)); // gone with its object
}

TEST(StateDrawing, DisabledIconIsEmbossedInTheShadowColours)
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(qRgb(220, 0, 0));
    HICON icon = AfxCreateIcon(red);
    Canvas c(RGB(212, 208, 200));
    // The 8 by 8 icon fills 10 to 17 in the shadow colour, over a highlight copy shifted to 11 to
    // 18. Both cover (17, 17), where the shadow wins; only the highlight reaches (18, 18).
    ASSERT_TRUE(DrawState(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 10, 10, 0, 0,
                          DST_ICON | DSS_DISABLED));
    EXPECT_EQ(c.At(10, 10), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(17, 17), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(18, 18), GetSysColor(COLOR_3DHILIGHT)); // the highlight one pixel down
    EXPECT_EQ(c.At(9, 9), RGB(212, 208, 200));
    ASSERT_TRUE(DrawState(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 25, 25, 0, 0,
                          DST_ICON | DSS_NORMAL));
    EXPECT_EQ(c.At(28, 28), RGB(220, 0, 0));
    EXPECT_FALSE(DrawState(c.dc, nullptr, nullptr, 0, 0, 0, 0, 0, 0, DST_ICON));
    DestroyIcon(icon);
}

TEST(Resources, BitmapsLoadByIdentifierFromTheirFiles)
{
    const TempFolder folder("res");
    const auto& dir = folder.Path();
    QImage img(12, 7, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    // One odd pixel in the last column and row shows up an image that is loaded flipped or cut
    // short.
    img.setPixel(11, 6, qRgb(200, 100, 50));
    const std::string good = (dir / "good.bmp").string();
    ASSERT_TRUE(img.save(QString::fromStdString(good), "BMP"));
    const std::string bad = (dir / "bad.bmp").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. It starts with the bitmap signature, so the first two bytes alone cannot give it away.
    std::ofstream(bad) << "BM this is no bitmap";

    AfxRegisterBitmapResource(9001, good.c_str());
    AfxRegisterBitmapResource(9002, bad.c_str());
    AfxRegisterBitmapResource(9003, (dir / "missing.bmp").string().c_str());
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadBitmap(9001));
    EXPECT_EQ(bmp.GetBitmapDimension(), CSize(12, 7));
    EXPECT_EQ(AfxBitmapImage(bmp)->pixel(11, 6), qRgb(200, 100, 50));
    // In turn: a file with damaged content, a path with no file, and an identifier never
    // registered.
    for (UINT id : {9002u, 9003u, 9004u})
    {
        CBitmap none;
        EXPECT_FALSE(none.LoadBitmap(id)) << id;
    }
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(9001)), nullptr);
}

TEST(ImageList, PlainTabsDrawTheirImages)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                300, 100, nullptr, nullptr));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 7));
    CImageList images;
    ASSERT_TRUE(images.Create(12, 12, ILC_COLOR32, 1, 1));
    HBITMAP strip = Strip({kRed, kGreen}, 12, 12);
    ASSERT_EQ(ImageList_Add(images, strip, nullptr), 0);
    EXPECT_EQ(tabs.SetImageList(&images), nullptr);
    EXPECT_EQ(tabs.GetImageList(), &images);
    // This tab names no image. The red count below would catch it falling back to image 0.
    tabs.InsertItem(0, "Plain");
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>("Green");
    item.iImage = 1;
    tabs.InsertItem(1, &item);

    const QImage shot = AfxGrabWindow(tabs.m_hWnd);
    auto count = [&](int index, COLORREF colour)
    {
        CRect rc;
        tabs.GetItemRect(index, &rc);
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += shot.pixel(x, y) ==
                     qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        return n;
    };
    // 12 * 12 = 144, so the image is drawn once, unscaled and unclipped, within its own tab.
    EXPECT_EQ(count(1, kGreen), 144);
    EXPECT_EQ(count(0, kGreen), 0);
    EXPECT_EQ(count(0, kRed), 0);
    DeleteObject(strip);
    tabs.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace

namespace
{
TEST(ImageList, MaskedAddMakesTheKeyColourTransparent)
{
    const COLORREF key = RGB(255, 0, 255);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4);
    HBITMAP strip = Strip({kRed, key, kGreen}, 16, 16);
    EXPECT_EQ(ImageList_AddMasked(list, strip, key), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    // All three draws share this canvas, so order matters: the transparent image goes first, while
    // the blue fill is still untouched at (8, 8).
    Canvas c(kBlue);
    ASSERT_TRUE(ImageList_Draw(list, 1, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(8, 8), kBlue); // the key colour lets the background through
    ASSERT_TRUE(ImageList_Draw(list, 2, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(8, 8), kGreen);
    // Without ILC_MASK the key colour is drawn as it is.
    HIMAGELIST plain = ImageList_Create(16, 16, ILC_COLOR24, 0, 4);
    EXPECT_EQ(ImageList_AddMasked(plain, strip, key), 0);
    ASSERT_TRUE(ImageList_Draw(plain, 1, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(8, 8), key);
    EXPECT_EQ(ImageList_AddMasked(list, nullptr, key), -1);
    ImageList_Destroy(plain);
    ImageList_Destroy(list);
    DeleteObject(strip);
}
} // namespace
