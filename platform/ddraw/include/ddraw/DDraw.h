// DirectDraw-shaped surfaces in memory. A surface is a block of 32-bit pixels (X8R8G8B8, the
// display format) with a pitch; it can be locked (waiting or not), filled, blitted with or
// without stretching and with the source colour key, and drawn on through a GDI device
// context. The primary surface stands for the screen: what is blitted to it is shown by the
// window that registered itself as its presenter. No hardware overlay exists here, so overlay
// surfaces cannot be created and the capabilities never report one.
#pragma once

#include "win/WinTypes.h"

#include <functional>

#ifndef NORVALE_HRESULT_DEFINED
#define NORVALE_HRESULT_DEFINED
typedef LONG HRESULT;
#endif

#define DD_OK 0
#define DDERR_GENERIC LONG(0x80004005)
#define DDERR_INVALIDPARAMS LONG(0x80070057)
#define DDERR_INVALIDOBJECT LONG(0x88760082)
#define DDERR_NOOVERLAYHW LONG(0x887600B4)
#define DDERR_OUTOFVIDEOMEMORY LONG(0x8876017C)
#define DDERR_SURFACEBUSY LONG(0x887601AE)
#define DDERR_NOTLOCKED LONG(0x887602A4)
#define DDERR_NODC LONG(0x887600F2)
#define DDERR_NOTFOUND LONG(0x887600FF)

#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_BACKBUFFERCOUNT 0x00000020
#define DDSD_CKSRCBLT 0x00010000
#define DDSD_PIXELFORMAT 0x00001000

#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_OVERLAY 0x00000080
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDSCAPS_LOCALVIDMEM 0x10000000

#define DDPF_FOURCC 0x00000004
#define DDPF_RGB 0x00000040

#define DDCAPS_OVERLAY 0x00000800
#define DDCKEYCAPS_DESTOVERLAY 0x00000100

#define DDCKEY_SRCBLT 0x00000008

#define DDLOCK_WAIT 0x00000001
#define DDLOCK_DONOTWAIT 0x00004000

#define DDBLT_COLORFILL 0x00000400
#define DDBLT_WAIT 0x01000000
#define DDBLT_DONOTWAIT 0x08000000
#define DDBLT_KEYSRC 0x00008000

#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_WAIT 0x00000010
#define DDBLTFAST_DONOTWAIT 0x00000020

#define DDOVER_HIDE 0x00000200
#define DDOVER_SHOW 0x00004000
#define DDOVER_KEYDESTOVERRIDE 0x00000800

#define DDSCL_NORMAL 0x00000008

inline constexpr DWORD MakeFourCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

struct DDSCAPS
{
    DWORD dwCaps;
};

struct DDCOLORKEY
{
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSURFACEDESC
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    void* lpSurface;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

// The fields the station reads of the driver's capabilities.
struct DDCAPS
{
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCKeyCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
};

struct DDBLTFX
{
    DWORD dwSize;
    DWORD dwFillColor;
};

struct DDOVERLAYFX
{
    DWORD dwSize;
    DDCOLORKEY dckDestColorkey;
};

class IDirectDrawSurface;

class IDirectDraw2
{
public:
    virtual ~IDirectDraw2() = default;
    virtual ULONG Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
    // DD_OK and a new surface, or an error and null.
    virtual HRESULT CreateSurface(DDSURFACEDESC* pDesc, IDirectDrawSurface** ppSurface,
                                  void* pUnkOuter) = 0;
    virtual HRESULT GetCaps(DDCAPS* pDriverCaps, DDCAPS* pHelCaps) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS* pCaps, DWORD* pdwTotal, DWORD* pdwFree) = 0;
};

// Every call may come from any thread; each surface serialises its own pixel work.
class IDirectDrawSurface
{
public:
    virtual ~IDirectDrawSurface() = default;
    virtual ULONG Release() = 0;
    // DDLOCK_DONOTWAIT answers DDERR_SURFACEBUSY when the surface is locked elsewhere. The whole
    // surface is locked (the rectangle must be null); fills lpSurface and lPitch.
    virtual HRESULT Lock(RECT* pRect, DDSURFACEDESC* pDesc, DWORD dwFlags, HANDLE hEvent) = 0;
    virtual HRESULT Unlock(void* pRect) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* pDesc) = 0;
    virtual HRESULT SetColorKey(DWORD dwFlags, DDCOLORKEY* pKey) = 0;
    // DDBLT_COLORFILL fills the destination rectangle (null: all) with lpDDBltFx->dwFillColor;
    // otherwise copies the source rectangle into the destination rectangle, stretching by
    // nearest pixel. Both rectangles are clipped to their surfaces. With DDBLT_DONOTWAIT a
    // surface locked elsewhere answers DDERR_SURFACEBUSY and nothing is written.
    virtual HRESULT Blt(RECT* pDest, IDirectDrawSurface* pSrc, RECT* pSrcRect, DWORD dwFlags,
                        DDBLTFX* pFx) = 0;
    // Copies the source rectangle (null: all) to (x, y) without stretching; with
    // DDBLTFAST_SRCCOLORKEY pixels of the source's key colour are left out.
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* pSrc, RECT* pSrcRect,
                            DWORD dwTrans) = 0;
    // A device context over the surface's pixels as they are now; what is drawn reaches the
    // surface at ReleaseDC. Blits meanwhile are not held up by the drawing.
    virtual HRESULT GetDC(HDC* phDC) = 0;
    virtual HRESULT ReleaseDC(HDC hDC) = 0;
    virtual HRESULT UpdateOverlay(RECT* pSrcRect, IDirectDrawSurface* pDest, RECT* pDestRect,
                                  DWORD dwFlags, DDOVERLAYFX* pFx) = 0;
};

typedef IDirectDraw2* LPDIRECTDRAW2;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;

// The default display driver. (The design asks for IDirectDraw and then its second interface;
// here the one object already is both.)
HRESULT DirectDrawCreate(GUID* pGuid, IDirectDraw2** ppDD, void* pUnkOuter);

// The screen the primary surface stands for; surfaces created afterwards take the size.
void DDrawSetScreenSize(int nWidth, int nHeight);
SIZE DDrawGetScreenSize();
// Video memory of the simulated card, in bytes; surfaces without DDSCAPS_SYSTEMMEMORY take
// from it, and a creation that would exceed it fails with DDERR_OUTOFVIDEOMEMORY.
void DDrawSetVideoMemory(DWORD dwTotal);

// The presenter of the primary surface: called after every blit to the primary surface with
// the screen rectangle it changed, on the blitting thread and with no surface locked. It must
// not wait for the user-interface thread (post a repaint instead). Empty function: none. Once
// this returns, the presenter it replaced is no longer running and is not called again.
void DDrawSetPrimaryPresenter(std::function<void(const RECT&)> presenter);
// Calls fn with the primary surface's pixels (X8R8G8B8 rows of pitch bytes) while holding the
// surface's lock only for the call; false when no primary surface exists.
bool DDrawReadPrimary(
    const std::function<void(const BYTE* pBits, LONG lPitch, int nWidth, int nHeight)>& fn);
// Blt's stretch copy of the source rectangle into the destination rectangle (null: all) that
// writes only the destination pixels inside rcClip, each taking the source pixel the whole blit
// would give it: a picture presented in parts is the same as one presented whole.
HRESULT DDrawBltClipped(IDirectDrawSurface* pDest, RECT* pDestRect, IDirectDrawSurface* pSrc,
                        RECT* pSrcRect, const RECT& rcClip, DWORD dwFlags = DDBLT_WAIT);
// User-interface thread: the window's client area shows the primary surface, its client point
// (0, 0) at the screen point *pOrigin, painted by the window straight from the surface's pixels
// (held only for the painting) rather than through a copy in the window's own picture. Set again
// when the window moves on the screen; null: the window paints its own picture again. FALSE for
// a handle that is no window of this thread.
BOOL DDrawShowPrimaryIn(HWND hWnd, const POINT* pOrigin);
// User-interface thread: copies the screen rectangle of the primary surface to (x, y) of the
// device context, holding the surface only for the copy; FALSE when no primary exists.
BOOL DDrawPaintPrimary(HDC hdc, int x, int y, const RECT& screen);
