// CDC: a device context and the drawing calls on it. The object owns its handle when it made
// it (CreateCompatibleDC) and deletes it when destroyed.
#pragma once

#include "afx/GdiObject.h"

class CWnd;

// Most inline methods pass m_hDC straight to the Win32 function of the same name and hand back its
// result, so a failure shows only in the return value. The leading :: is needed: without it the
// name would resolve to the member itself, not the global function.
class CDC
{
public:
    CDC() = default;
    virtual ~CDC();
    // Two objects holding one owned handle would both try to delete it, so copying is ruled out.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // A wrapper for a context owned elsewhere (kept per thread, never deletes the context).
    static CDC* FromHandle(HDC hdc);

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* obj);
    // Returns an int, not the previous object, because selecting a region reports the kind of clip
    // region that results.
    int SelectObject(CRgn* rgn);
    // Returns the previously selected handle. Keep it and select it back before deleting the new
    // object, since GDI objects must not be deleted while selected.
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* pal, BOOL forceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number returned by SaveDC, or a negative count back from the present state: -1
    // restores the latest save. States saved after the restored one are dropped.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;

    // A null region removes clipping altogether. GDI works on a copy, so the caller still owns the
    // region and may delete it afterwards.
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
    // Can only shrink the clip region; to widen it again, restore a saved state or select another
    // region.
    int IntersectClipRect(int l, int t, int r, int b)
    {
        return ::IntersectClipRect(m_hDC, l, t, r, b);
    }
    int IntersectClipRect(LPCRECT rc)
    {
        return ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
    }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT rc)
    {
        return ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
    }
    int GetClipBox(LPRECT rc) const { return ::GetClipBox(m_hDC, rc); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to, but not including, the end point, which then becomes
    // the current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* pts, int n) { return ::Polyline(m_hDC, pts, n); }
    BOOL Polygon(const POINT* pts, int n) { return ::Polygon(m_hDC, pts, n); }
    // Outlines with the selected pen and fills with the selected brush. The right and bottom edges
    // are excluded: at one pixel per unit, 0, 0, 10, 10 covers pixels 0 to 9 each way.
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT rc) { return Rectangle(rc->left, rc->top, rc->right, rc->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h)
    {
        return ::RoundRect(m_hDC, l, t, r, b, w, h);
    }
    // The point holds the width and height of the corner ellipse, not its radii: (8, 8) gives
    // corners of radius 4.
    BOOL RoundRect(LPCRECT rc, POINT p)
    {
        return RoundRect(rc->left, rc->top, rc->right, rc->bottom, p.x, p.y);
    }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT rc) { return Ellipse(rc->left, rc->top, rc->right, rc->bottom); }
    void FillRect(LPCRECT rc, CBrush* brush)
    {
        ::FillRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr);
    }
    void FrameRect(LPCRECT rc, CBrush* brush)
    {
        ::FrameRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr);
    }
    void InvertRect(LPCRECT rc) { ::InvertRect(m_hDC, rc); }
    // Unlike FillRect, both pointers are dereferenced here, so neither may be null.
    BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
    void FillSolidRect(LPCRECT rc, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    void Draw3dRect(LPCRECT rc, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The rectangle is not const because BF_ADJUST in the flags shrinks it to the area inside the
    // edge.
    BOOL DrawEdge(LPRECT rc, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rc, edge, flags); }
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT rc) { ::DrawFocusRect(m_hDC, rc); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }

    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // A null source suits raster operations that read no source, such as BLACKNESS.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    // Source pixels of the transparent colour leave the destination as it was.
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                        UINT transparent)
    {
        return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh,
                                transparent);
    }

    BOOL TextOut(int x, int y, LPCSTR text, int count)
    {
        return ::TextOutA(m_hDC, x, y, text, count);
    }
    BOOL TextOut(int x, int y, LPCSTR text);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rc, LPCSTR text, UINT count,
                    LPINT dx = nullptr)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, rc, text, count, dx);
    }
    // With DT_CALCRECT nothing is drawn and the rectangle is resized to fit the text, hence the
    // non-const pointer.
    int DrawText(LPCSTR text, int count, LPRECT rc, UINT format)
    {
        return ::DrawTextA(m_hDC, text, count, rc, format);
    }
    // The -1 tells DrawTextA to measure the text up to its terminating null.
    int DrawText(LPCSTR text, LPRECT rc, UINT format) { return DrawText(text, -1, rc, format); }
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(LPCSTR text) const;
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetricsA(m_hDC, tm); }

    // Printing, on a context made by the print dialog.
    int StartDoc(LPCSTR lpszDocName);
    // A result of zero or less means the job did not start. After success, each page goes between
    // StartPage and EndPage, and EndDoc finishes the job or AbortDoc drops it.
    int StartDoc(LPDOCINFO lpDocInfo) { return ::StartDocA(m_hDC, lpDocInfo); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }
    BOOL IsPrinting() const { return m_bPrinting; }
    // IsPrinting reports this flag as it stands; the inline print calls above do not change it.
    BOOL m_bPrinting = FALSE;

protected:
    bool m_bOwned = false;
};
