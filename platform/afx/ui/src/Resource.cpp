// Bitmap resources: BMP files registered under their identifiers and read when loaded.
#include "afx/Resource.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <map>
#include <mutex>
#include <string>

namespace
{

// One lock guards the bitmap, string, icon and cursor tables. It is not recursive, so a function
// that holds it must not call another one here that takes it. The loaders copy what they need and
// let go of it before they read a file.
std::mutex g_lock;
std::map<UINT, std::string>& BitmapFiles()
{
    // Made on first use and never freed, so the table can be used by code that runs before or
    // after the lifetime of this file's globals. The other tables below are built the same way.
    static auto* map = new std::map<UINT, std::string>;
    return *map;
}

int g_module; // its address is the program's module handle

// A resource file larger than this is no bitmap of ours.
constexpr qint64 kMaxBitmapFile = 64 << 20;

// A picture read as `format` first, without asking the image plug-ins: a reader left to guess
// asks every one of them, which loads them all, even for a format Qt reads itself. A file not in
// that format is read as before, by a reader that guesses, told `hint` (none: the file's name).
QImage ReadPicture(QFile& f, const QByteArray& format, const QByteArray& hint)
{
    if (!format.isEmpty())
    {
        QImageReader reader(&f, format);
        // With detection off the reader tries `format` alone instead of looking at the contents
        // for another match.
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        // The failed attempt may have moved the file position, so the guessing reader below needs
        // the file rewound. If that fails too, the null image is returned.
        if (!image.isNull() || !f.seek(0))
            return image;
    }
    QImageReader reader(&f, hint);
    return reader.read();
}

} // namespace

HINSTANCE AfxGetResourceHandle()
{
    return reinterpret_cast<HINSTANCE>(&g_module);
}

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR)
{
    return AfxGetResourceHandle();
}

void AfxRegisterBitmapResource(UINT nID, LPCSTR lpszFile)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A null file name leaves an earlier registration of nID as it was; any other name replaces
    // it.
    if (lpszFile)
        BitmapFiles()[nID] = lpszFile;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    if (!instance || !IS_INTRESOURCE(name))
        return nullptr; // no system bitmaps and no named resources here
    std::string file;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // An integer resource name carries its number in the pointer value itself, so it is
        // converted and never dereferenced.
        auto it = BitmapFiles().find(UINT(reinterpret_cast<ULONG_PTR>(name)));
        if (it == BitmapFiles().end())
            return nullptr;
        file = it->second;
    }
    // Only a path that starts with '/' is used as it stands; a relative or empty one goes through
    // ResourcePath.
    if (file.empty() || file[0] != '/')
        file = afxwin::ResourcePath(file);
    QFile f(QString::fromStdString(file));
    // The limit is 64 << 20 = 67108864 bytes, and a file of exactly that size is still read.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBitmapFile)
        return nullptr;
    const QImage image = ReadPicture(f, "bmp", "bmp");
    return image.isNull() ? nullptr : AfxCreateBitmap(image);
}

// ======================= strings =======================

#include "win/Path.h"
#include "win/System.h"

#include <QCursor>
#include <QPixmap>

#include <cstring>
#include <memory>

namespace
{

// Texts by string identifier, then by language. The inner map is ordered, so the search for a
// related language in LoadStringA meets the lowest language number first.
std::map<UINT, std::map<WORD, std::string>>& StringTable()
{
    static auto* table = new std::map<UINT, std::map<WORD, std::string>>;
    return *table;
}

// The address of the QCursor serves as the HCURSOR handed out, which is why the cursor has its own
// heap object that stays in place while the table grows.
struct OwnCursor
{
    std::string file;
    int x = 0, y = 0;
    std::unique_ptr<QCursor> cursor; // made on first load, kept for the process
};

std::map<UINT, std::string>& IconFiles()
{
    static auto* map = new std::map<UINT, std::string>;
    return *map;
}

std::map<UINT, OwnCursor>& Cursors()
{
    static auto* map = new std::map<UINT, OwnCursor>;
    return *map;
}

// The picture of a resource file or a station file; null when missing, too large or no image.
QImage ReadImage(std::string file, bool resource)
{
    if (resource && (file.empty() || file[0] != '/'))
        file = afxwin::ResourcePath(file);
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBitmapFile)
        return QImage();
    // The suffix names the format to try first: "Logo.PNG" gives "png". A name without a suffix
    // gives an empty format, and ReadPicture goes straight to guessing.
    return ReadPicture(f, QFileInfo(f).suffix().toLower().toLatin1(), QByteArray());
}

// Length of the longest prefix of text no longer than max bytes that ends on a character.
size_t CutOnCharacter(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    size_t n = max;
    // In UTF-8 the bytes 10xxxxxx continue a character, so the cut steps back until the first byte
    // left out begins one. With max 4 and "abc" followed by a two-byte character, text[4] is a
    // continuation byte, n drops to 3 and the character is left out whole.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

void AfxRegisterString(UINT nID, WORD wLanguage, LPCSTR lpszText)
{
    std::lock_guard<std::mutex> guard(g_lock);
    StringTable()[nID][wLanguage] = lpszText ? lpszText : "";
}

// Looks for the text in the user's language, then in another variant of the same primary language,
// then in LANG_ENGLISH_US. Returns the bytes copied without the terminator, or 0 when the
// identifier or a usable language is not there.
int LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int nBufferMax)
{
    if (!lpBuffer || nBufferMax <= 0)
        return 0;
    // Set before the lookup, so the caller finds an empty string in the buffer when 0 is returned
    // below.
    lpBuffer[0] = 0;
    const WORD wanted = GetUserDefaultUILanguage();
    std::string text;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = StringTable().find(uID);
        if (it == StringTable().end())
            return 0;
        const auto& byLanguage = it->second;
        auto pick = byLanguage.find(wanted);
        // If 0x0C07 is wanted and only 0x0407 is registered, both have the primary language 0x07
        // and the text of 0x0407 is taken.
        if (pick == byLanguage.end())
            for (auto l = byLanguage.begin(); l != byLanguage.end(); ++l)
                if (PRIMARYLANGID(l->first) == PRIMARYLANGID(wanted))
                {
                    pick = l;
                    break;
                }
        if (pick == byLanguage.end())
            pick = byLanguage.find(LANG_ENGLISH_US);
        if (pick == byLanguage.end())
            return 0;
        text = pick->second;
    }
    // One byte is kept for the terminator; a buffer of one byte therefore receives only that.
    const size_t n = CutOnCharacter(text, size_t(nBufferMax) - 1);
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = 0;
    return int(n);
}

// ======================= icons and cursors =======================

void AfxRegisterIconResource(UINT nID, LPCSTR lpszFile)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (lpszFile)
        IconFiles()[nID] = lpszFile;
}

void AfxRegisterCursorResource(UINT nID, LPCSTR lpszFile, int xHotSpot, int yHotSpot)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (lpszFile)
        Cursors()[nID] = OwnCursor{lpszFile, xHotSpot, yHotSpot, nullptr};
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    if (!instance)
        return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); // system cursors are numbers
    const UINT id = UINT(reinterpret_cast<ULONG_PTR>(name));
    std::string file;
    int x = 0, y = 0;
    {
        // First of two locked steps. A cursor made earlier is returned at once; otherwise the file
        // name and hot spot are copied, because the picture is read without the lock.
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Cursors().find(id);
        if (it == Cursors().end())
            return nullptr;
        if (it->second.cursor)
            return reinterpret_cast<HCURSOR>(it->second.cursor.get());
        file = it->second.file;
        x = it->second.x;
        y = it->second.y;
    }
    const QImage image = ReadImage(file, true);
    if (image.isNull())
        return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    auto& own = Cursors()[id];
    // Another thread may have made the cursor while this one was reading. The first one stays, so
    // both callers get the same handle and the handle already given out remains valid.
    if (!own.cursor)
        own.cursor = std::make_unique<QCursor>(QPixmap::fromImage(image), x, y);
    return reinterpret_cast<HCURSOR>(own.cursor.get());
}

const QCursor* afxwin::OwnCursorPicture(HCURSOR cursor)
{
    if (!cursor || IS_INTRESOURCE(cursor))
        return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    // The handle is compared with the addresses of our cursors and not followed, so an unknown
    // handle gives null.
    for (auto& [id, own] : Cursors())
        if (own.cursor && reinterpret_cast<HCURSOR>(own.cursor.get()) == cursor)
            return own.cursor.get();
    return nullptr;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    if (instance)
    {
        std::string file;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            auto it = IconFiles().find(UINT(reinterpret_cast<ULONG_PTR>(name)));
            // An identifier with no icon file is not an error here: the name falls through to the
            // system icon numbers below. LoadImageA returns null in that case.
            if (it != IconFiles().end())
                file = it->second;
        }
        if (!file.empty())
            return AfxCreateIcon(ReadImage(file, true));
    }
    return reinterpret_cast<HICON>(const_cast<char*>(name)); // system icons are numbers
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    QImage image;
    if (fuLoad & LR_LOADFROMFILE)
    {
        if (!name || IS_INTRESOURCE(name))
            return nullptr;
        image = ReadImage(win::NativePath(name), false);
    }
    else if (type == IMAGE_BITMAP)
        return reinterpret_cast<HANDLE>(LoadBitmapA(hInst, name));
    else if (type == IMAGE_ICON && IS_INTRESOURCE(name))
    {
        std::string file;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            auto it = IconFiles().find(UINT(reinterpret_cast<ULONG_PTR>(name)));
            if (it == IconFiles().end())
                return nullptr;
            file = it->second;
        }
        image = ReadImage(file, true);
    }
    if (image.isNull())
        return nullptr;
    if (type == IMAGE_BITMAP)
        return reinterpret_cast<HANDLE>(AfxCreateBitmap(image));
    if (type != IMAGE_ICON)
        return nullptr;
    // Scaling needs both sizes above zero; otherwise the picture keeps its own size. Proportions
    // are not kept: a 64x32 picture asked for at 16x16 is squeezed to 16x16.
    if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy))
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return reinterpret_cast<HANDLE>(AfxCreateIcon(image.convertToFormat(QImage::Format_ARGB32)));
}
