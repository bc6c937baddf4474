// Bitmap resources: BMP files registered under their identifiers and read when loaded.
#include "afx/Resource.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QFile>
#include <QImageReader>

#include <map>
#include <mutex>
#include <string>

namespace
{

std::mutex g_lock;
std::map<UINT, std::string>& bitmapFiles()
{
    static auto* map = new std::map<UINT, std::string>;
    return *map;
}

int g_module; // its address is the program's module handle

// A resource file larger than this is no bitmap of ours.
constexpr qint64 kMaxBitmapFile = 64 << 20;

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
    if (lpszFile)
        bitmapFiles()[nID] = lpszFile;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    if (!instance || !IS_INTRESOURCE(name))
        return nullptr; // no system bitmaps and no named resources here
    std::string file;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = bitmapFiles().find(UINT(reinterpret_cast<ULONG_PTR>(name)));
        if (it == bitmapFiles().end())
            return nullptr;
        file = it->second;
    }
    if (file.empty() || file[0] != '/')
        file = afxwin::resourcePath(file);
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBitmapFile)
        return nullptr;
    QImageReader reader(&f, "bmp");
    const QImage image = reader.read();
    return image.isNull() ? nullptr : AfxCreateBitmap(image);
}
