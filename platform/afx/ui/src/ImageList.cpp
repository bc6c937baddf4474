// Image lists over ARGB images (the mask is the alpha channel), with a table of live lists so a
// stale handle fails instead of crashing.
#include "afx/ImageList.h"

#include "afx/AfxQt.h"
#include "afx/DC.h"

#include <QPainter>

#include <map>
#include <mutex>
#include <set>
#include <vector>

// Keeps lists of equally sized ARGB pictures behind raw handles and lets a CImageList object own
// one of them. A handle is the address of its list, looked up in a table of live lists under one
// lock before it is used, so the handle functions turn down a null or destroyed one. Bitmaps are
// cut into cells and appended, icons are scaled to the cell, and pictures go out again by drawing,
// as icons or as one cached strip. A second table maps a list to its CImageList, so destroying the
// list by handle also clears that object.
struct _IMAGELIST
{
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<QImage> images;
    // Made for ImageList_GetImageInfo, kept until the list changes.
    HBITMAP strip = nullptr;
    HBITMAP stripMask = nullptr;

    void dropStrips()
    {
        if (strip)
            ::DeleteObject(strip);
        if (stripMask)
            ::DeleteObject(stripMask);
        strip = stripMask = nullptr;
    }
};

namespace
{

// The side of one image and the number of images a list may hold.
constexpr int kMaxSide = 1024;
constexpr size_t kMaxImages = 4096;
// With 16-pixel images 2047 still fit (32752), while 2048 make 32768 and ImageList_GetImageInfo
// returns FALSE; drawing such a list is not affected.
constexpr qint64 kMaxStrip = 32767; // the widest bitmap there is

// Guards both tables and the contents of the lists. LiveList, AppendImage and AppendStrip do not
// take it themselves: their caller must hold it.
std::recursive_mutex g_lock;
std::set<HIMAGELIST>& LiveLists()
{
    // Never freed, so code that runs while the process shuts down still finds the table.
    static auto* set = new std::set<HIMAGELIST>;
    return *set;
}
std::map<HIMAGELIST, CImageList*>& Owners()
{
    static auto* map = new std::map<HIMAGELIST, CImageList*>;
    return *map;
}

// Only compares the address and never reads through it, which is why a stale handle may be passed.
// The result stays valid only while g_lock is held, since ImageList_Destroy may delete the list
// right after.
HIMAGELIST LiveList(HIMAGELIST himl)
{
    return himl && LiveLists().count(himl) ? himl : nullptr;
}

int AppendImage(HIMAGELIST l, QImage image)
{
    if (l->images.size() >= kMaxImages)
        return -1;
    if (image.size() != QSize(l->cx, l->cy))
    {
        // The picture is cropped or padded, not scaled: in a 16x16 list a 20x10 picture loses its
        // last 4 columns and gets 6 transparent rows below.
        QImage fitted(l->cx, l->cy, QImage::Format_ARGB32);
        fitted.fill(Qt::transparent);
        QPainter p(&fitted);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, image);
        image = fitted;
    }
    // The cached strip would lack the new image, so the next ImageList_GetImageInfo has to build
    // it again.
    l->dropStrips();
    l->images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    return int(l->images.size()) - 1;
}

// Appends the images side by side in the strip; the first new index, or -1.
int AppendStrip(HIMAGELIST l, const QImage& all)
{
    // Columns left over are ignored: a width of 70 with 16-pixel cells gives 4 images. The divisor
    // is above zero because ImageList_Create refuses other sizes.
    const int count = all.width() / l->cx;
    int first = -1;
    for (int k = 0; k < count; ++k)
    {
        const int i = AppendImage(l, all.copy(k * l->cx, 0, l->cx, l->cy));
        // When the list fills up midway, the images already added stay: with 4094 present, a strip
        // of 4 adds two and returns 4094.
        if (i < 0)
            return first;
        if (first < 0)
            first = i;
    }
    return first;
}

} // namespace

// The last two arguments are ignored, as the vector grows by itself. Of the flags only ILC_MASK is
// looked at later; pixels are stored as ARGB32 whatever depth is asked for.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide)
        return nullptr;
    auto* l = new _IMAGELIST;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    LiveLists().insert(l);
    return l;
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    if (!l)
        return FALSE;
    LiveLists().erase(l);
    // Without this the owning CImageList would keep a dead handle and its entry would outlive the
    // list.
    if (auto it = Owners().find(l); it != Owners().end())
    {
        it->second->m_hImageList = nullptr;
        Owners().erase(it);
    }
    l->dropStrips();
    delete l;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    return l ? int(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    const QImage* colour = AfxBitmapImage(image);
    if (!l || !colour || colour->width() < l->cx)
        return -1;
    const QImage* maskImage = (l->flags & ILC_MASK) ? AfxBitmapImage(mask) : nullptr;
    const QImage all = AfxMaskedImage(*colour, maskImage);
    return AppendStrip(l, all);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF crMask)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    const QImage* colour = AfxBitmapImage(image);
    if (!l || !colour || colour->width() < l->cx)
        return -1;
    QImage all = colour->convertToFormat(QImage::Format_ARGB32);
    if (l->flags & ILC_MASK)
    {
        // COLORREF has red in its low byte and QRgb has it above green and blue, so the key is
        // rebuilt by component. Alpha is left out of the comparison.
        const QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < all.height(); ++y)
        {
            auto* row = reinterpret_cast<QRgb*>(all.scanLine(y));
            for (int x = 0; x < all.width(); ++x)
                if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return AppendStrip(l, all);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    const QImage picture = AfxIconImage(icon);
    if (!l || picture.isNull() || i < -1 || i >= int(l->images.size()))
        return -1;
    // Scaled here because AppendImage would crop a larger icon instead.
    const QImage fitted =
        picture.size() == QSize(l->cx, l->cy)
            ? picture
            : picture.scaled(l->cx, l->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (i == -1)
        return AppendImage(l, fitted);
    l->dropStrips();
    l->images[size_t(i)] = fitted.convertToFormat(QImage::Format_ARGB32);
    return i;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT)
{
    QImage picture;
    {
        std::lock_guard<std::recursive_mutex> guard(g_lock);
        HIMAGELIST l = LiveList(himl);
        if (!l || i < 0 || i >= int(l->images.size()))
            return FALSE;
        // A QImage copy shares its pixels until one side is written to, so it is cheap, and
        // drawing can go on without the lock even if the list changes or is destroyed.
        picture = l->images[size_t(i)];
    }
    return AfxDrawImage(hdc, x, y, picture);
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    if (!l || i < 0 || i >= int(l->images.size()))
        return nullptr;
    return AfxCreateIcon(l->images[size_t(i)]);
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST l = LiveList(himl);
    if (!l || !info || i < 0 || i >= int(l->images.size()))
        return FALSE;
    // The images side by side must fit in one bitmap.
    if (qint64(l->cx) * qint64(l->images.size()) > kMaxStrip)
        return FALSE;
    if (!l->strip)
    {
        // The images side by side, and the mask white where they are transparent.
        const int n = int(l->images.size());
        QImage colour(l->cx * n, l->cy, QImage::Format_RGB32);
        QImage mask(l->cx * n, l->cy, QImage::Format_RGB32);
        for (int k = 0; k < n; ++k)
            for (int y = 0; y < l->cy; ++y)
                for (int x = 0; x < l->cx; ++x)
                {
                    const QRgb px = l->images[size_t(k)].pixel(x, y);
                    // A bitmap pair has no partial transparency: alpha 127 counts as clear, 128 as
                    // opaque.
                    const bool clear = qAlpha(px) < 128;
                    colour.setPixel(k * l->cx + x, y, clear ? qRgb(0, 0, 0) : (px | 0xFF000000u));
                    mask.setPixel(k * l->cx + x, y, clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
                }
        // The list keeps ownership of both bitmaps. Adding or replacing an image, or destroying
        // the list, deletes them, so a caller must neither delete them nor hold them past that.
        l->strip = AfxCreateBitmap(colour);
        l->stripMask = AfxCreateBitmap(mask);
    }
    info->hbmImage = l->strip;
    info->hbmMask = (l->flags & ILC_MASK) ? l->stripMask : nullptr;
    info->Unused1 = info->Unused2 = 0;
    // Right and bottom are exclusive: image 2 of a 16-pixel list spans 32 to 48.
    info->rcImage = {i * l->cx, 0, (i + 1) * l->cx, l->cy};
    return TRUE;
}

// ---- CImageList ----

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Keeps the pairing one to one: an object holding a list, a null or dead handle, and a list
    // owned by another object are all refused.
    if (m_hImageList || !LiveList(hImageList) || Owners().count(hImageList))
        return FALSE;
    m_hImageList = hImageList;
    Owners()[hImageList] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    // The list itself stays alive, and the caller becomes responsible for destroying it.
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HIMAGELIST h = m_hImageList;
    if (h)
        Owners().erase(h);
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    HIMAGELIST h = Detach();
    return h ? ImageList_Destroy(h) : FALSE;
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // No temporary object is made: a live list that was never attached gives null.
    auto it = Owners().find(hImageList);
    return it == Owners().end() ? nullptr : it->second;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC ? ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle) : FALSE;
}
