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
