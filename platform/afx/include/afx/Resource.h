// The program's resources. There is one module: every identifier is found in it. Bitmaps are BMP
// files in the resource folder ($NORVALE_RES_DIR, else the installed res/), each registered under
// its identifier (one static registrar per bitmap, beside the program's resource header).
#pragma once

#include "afx/WinUser.h"

#define RT_BITMAP MAKEINTRESOURCE(2)

HINSTANCE AfxGetResourceHandle();
// The module holding a resource: always the program's own.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

// Makes a BMP file (a path relative to the resource folder, or absolute) known as bitmap nID;
// a later registration of the same identifier replaces it.
void AfxRegisterBitmapResource(UINT nID, LPCSTR lpszFile);
struct AFX_BITMAP_REGISTRAR
{
    AFX_BITMAP_REGISTRAR(UINT nID, LPCSTR lpszFile) { AfxRegisterBitmapResource(nID, lpszFile); }
};

// A new bitmap of the registered BMP file; null when the identifier is unknown or the file is
// missing or no valid BMP.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
#define LoadBitmap LoadBitmapA

// String tables: one text per (identifier, language). LoadString picks the user's interface
// language (GetUserDefaultUILanguage), else a text of the same primary language, else US English,
// else none.
void AfxRegisterString(UINT nID, WORD wLanguage, LPCSTR lpszText);
struct AFX_STRING_REGISTRAR
{
    AFX_STRING_REGISTRAR(UINT nID, WORD wLanguage, LPCSTR lpszText)
    {
        AfxRegisterString(nID, wLanguage, lpszText);
    }
};
// Copies the text (cut to nBufferMax - 1 bytes on a character boundary) and returns its length;
// 0 with an empty buffer when the identifier has no text.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);
// A function, not a macro, so that classes may keep members named LoadString.
inline int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax)
{
    return LoadStringA(hInstance, uID, lpBuffer, nBufferMax);
}

// Icons and cursors of our own: image files (ICO, PNG, BMP) in the resource folder, registered
// like bitmaps. A cursor carries its hot spot.
void AfxRegisterIconResource(UINT nID, LPCSTR lpszFile);
void AfxRegisterCursorResource(UINT nID, LPCSTR lpszFile, int xHotSpot, int yHotSpot);
struct AFX_ICON_REGISTRAR
{
    AFX_ICON_REGISTRAR(UINT nID, LPCSTR lpszFile) { AfxRegisterIconResource(nID, lpszFile); }
};
struct AFX_CURSOR_REGISTRAR
{
    AFX_CURSOR_REGISTRAR(UINT nID, LPCSTR lpszFile, int x, int y)
    {
        AfxRegisterCursorResource(nID, lpszFile, x, y);
    }
};

// LoadCursor with the program's module gives the registered cursor (one handle per identifier,
// kept for the process), with a null module the system cursor of that number (IDC_ARROW...).
// LoadIcon with the program's module and a registered identifier gives a new icon of that file,
// otherwise the system icon of that number (IDI_APPLICATION...).

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
// A bitmap or an icon, from a registered resource or (LR_LOADFROMFILE) from a file named by a
// station path; an icon is scaled to cx x cy when both are given. Null when there is no such
// picture or the file is no image (or larger than the resource limit).
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
inline HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    return LoadImageA(hInst, name, type, cx, cy, fuLoad);
}
