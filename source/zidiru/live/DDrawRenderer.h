// The renderer: puts the pictures of up to 36 channels, one tile each, into one DirectDraw
// surface and presents a rectangle of it in a rectangle of the screen. Plain functions over
// module-wide state, guarded by g_csDirectDraw.
//
// g_csDirectDraw is taken inside the video view's tile lock and outside the surfaces' own locks;
// the live picture path's whole lock order is in docs/locks.md.
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/DecodedPicture.h"
#include "win/WinTypes.h"

// Created with the program and kept to its end; held through CSingleLock.
extern CCriticalSection g_csDirectDraw;

constexpr int DDRAW_CHANNELS = 36;
// The colour the video view paints behind an overlay.
constexpr DWORD DDRAW_OVERLAY_KEY = 0x010101;
// The text surface's transparent colour.
constexpr DWORD DDRAW_TEXT_KEY = 0xFF0099;
// Each channel is converted, and the surface presented, at most this often (ms).
constexpr DWORD DDRAW_MIN_INTERVAL_MS = 30;
// The error codes of the probe.
constexpr int DDRAW_PROBE_OK = 0;
constexpr int DDRAW_PROBE_NO_SURFACE = 8;
constexpr int DDRAW_PROBE_NO_DIRECTDRAW = 1164;
// The renderer was open: the probe would have replaced its surfaces, so it measured nothing
// (the system's "busy" error number).
constexpr int DDRAW_PROBE_RENDERER_OPEN = 170;
// Posted to the notice window (wParam 0, lParam 0) when no scaling context could be made, once
// per opening of the surfaces; the window shows "Could not get a SwsContext." on the
// user-interface thread.
constexpr UINT WM_DDRAW_SWS_ERROR = 0x0400 + 0x2D1;
// Posted to the notice window (wParam 0, lParam 0) once when a present is held back by the
// interval: the window calls DDrawPresentOwed when the interval is over, so the last picture of
// a burst, or the one picture a step brings, reaches the screen.
constexpr UINT WM_DDRAW_PRESENT_OWED = 0x0400 + 0x2D6;

// Start-up, before other threads exist.
void DDrawResetState();
// Start-up, or later while the renderer is closed (locked; refuses while it is open).
int DDrawProbeMaxSurface();
// Any thread (locked).
BOOL DDrawOpenSurfaces();
BOOL DDrawCloseSurfaces();
BOOL DDrawCanFitTiles(int nChannels, int nFrameWidth, int nFrameHeight);
void DDrawSetTileOrigin(int nChannel, int x, int y);
BOOL DDrawSetViewport(int nLeft, int nTop, int nRight, int nBottom, int nAreaWidth, int nAreaHeight,
                      int nFrameWidth, int nFrameHeight, BYTE bUpScaling, BYTE bFullWidth);
BOOL DDrawPresent(int nLeft, int nTop, int nRight, int nBottom, int nAreaWidth, int nAreaHeight);
BOOL DDrawPresentRect(int nLeft, int nTop, int nRight, int nBottom, int nAreaWidth, int nAreaHeight,
                      int nSrcLeft, int nSrcTop, int nSrcRight, int nSrcBottom);
// The surfaces changed without a present of their own (the texts): a present is owed, made
// like a held one.
void DDrawOwePresent();
// Makes the present owed since a present was held back or asked for (none: FALSE). Called by
// the notice window once the interval is over.
BOOL DDrawPresentOwed();
// Draws the channel's picture (w x h) over the whole area of the viewport just set, or black
// where there is none, with no texts, and presents it at once: whatever the surface held before
// (the grid's other tiles) is never shown scaled into the viewport. Neither the channel's nor
// the present's interval holds it back.
BOOL DDrawShowTileAlone(const BYTE* pFrame, int nChannel, int nFrameWidth, int nFrameHeight);
RECT* DDrawGetSourceRect(RECT* pRect);
BOOL DDrawGetVideoMemory(DWORD* pdwTotal, DWORD* pdwFree);
// The frame holds nFrameWidth x nFrameHeight YUY2 pixels.
BOOL DDrawDrawTile(const BYTE* pFrame, int nChannel, int nFrameWidth, int nFrameHeight,
                   BYTE bSinglePicture);
// The same, whatever the channel's interval: for a caller that keeps an interval of its own and
// redraws the pictures it holds (a layout), which must not hold back the picture that follows.
BOOL DDrawDrawTileNow(const BYTE* pFrame, int nChannel, int nFrameWidth, int nFrameHeight,
                      BYTE bSinglePicture);
// The same as DDrawDrawTileNow from a picture's planes (its top-left nFrameWidth x nFrameHeight),
// converted and scaled in one pass into the tile: no YUY2 form is made. The off-screen surface
// only: FALSE over an overlay, which takes YUY2 pictures.
BOOL DDrawDrawTilePlanesNow(const QPICTUREPLANES& planes, int nChannel, int nFrameWidth,
                            int nFrameHeight, BYTE bSinglePicture);
// What a channel's draw prepared outside the caller's lock is checked against: it changes with
// every draw of the channel and every change of where the channels lie.
DWORD64 DDrawTileStamp(int nChannel);
// DDrawDrawTilePlanesNow, made only if the stamp still holds (FALSE, nothing drawn, when the
// channel was drawn or laid out anew since: what stands there is newer than this picture).
BOOL DDrawDrawTilePlanesSince(const QPICTUREPLANES& planes, int nChannel, int nFrameWidth,
                              int nFrameHeight, BYTE bSinglePicture, DWORD64 stamp);
BOOL DDrawClearTile(int nChannel, int nWidth, int nHeight);
BOOL DDrawClearTileSize(int nChannel, const SIZE* pSize);
BOOL DDrawClearAll();
BOOL DDrawIsOverlay();
// User-interface thread, one text pass at a time (locked while they run; the drawing between
// them is not). A delivering thread's layout may make the surfaces anew during the pass: the
// context is given back to the surface it came from, whose texts are then dropped (the new
// layout's pass draws them again).
BOOL DDrawGetOsdDC(HDC* phDC);
void DDrawReleaseOsdDC(HDC hDC);

// The clock of the 30 ms limits of the renderer and the view (GetTickCount unless a test gives
// its own, so the limits can be tested without racing the real clock); null restores it.
void DDrawSetTickSource(DWORD (*pTickSource)());
DWORD DDrawTickCount();

// The window that shows the renderer's errors (null: none).
void DDrawSetNoticeWindow(HWND hWnd);
// The size of the picture and text surfaces now, and the largest the probe found.
SIZE DDrawGetSurfaceSize();
SIZE DDrawGetMaxSurface();
POINT DDrawGetTileOrigin(int nChannel);
