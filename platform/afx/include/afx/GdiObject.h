// GDI object wrappers: each owns its handle and deletes it when destroyed.
#pragma once

#include "afx/Geometry.h"
#include "afx/Resource.h"
#include "afx/WinGdi.h"

// Holds Windows GDI handles so that a pen, brush, font, bitmap, palette or region is freed along
// with the C++ object that owns it. The derived classes create a handle of their own type and pass
// it to Attach, which stores it in the one field of the base; their conversion operators cast that
// field back for GDI calls. A wrapper holds one handle at a time, so it must be emptied with
// DeleteObject or Detach before another create call. Copying is disabled because two owners of one
// handle would both delete it.
class CGdiObject
{
public:
    CGdiObject() = default;
    // The derived classes add no data of their own, so releasing the base field here is all the
    // cleanup they need. Being virtual, it also runs correctly for a delete through a base
    // pointer.
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Null means the wrapper is empty. The field is public, but writing to it directly skips the
    // check in Attach and can lose the handle already held.
    HGDIOBJ m_hObject = nullptr;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h)
    {
        // Refuses a null handle, which is how a failed GDI create call shows up, so the create
        // methods return FALSE in that case too. A wrapper already in use keeps its present
        // handle.
        if (!h || m_hObject)
            return FALSE;
        m_hObject = h;
        return TRUE;
    }
    // Ownership passes to the caller, who must now delete the handle; the destructor will find
    // nothing to do.
    HGDIOBJ Detach()
    {
        HGDIOBJ h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject()
    {
        if (!m_hObject)
            return FALSE;
        // Detach clears the field before the system call runs, so the wrapper ends up empty
        // whatever that call returns, and a second DeleteObject just gives FALSE.
        return ::DeleteObject(Detach());
    }
    int GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
    // A wrapper for a handle owned elsewhere (kept per thread, never deletes the handle).
    static CGdiObject* FromHandle(HGDIOBJ h);
};

class CPen : public CGdiObject
{
public:
    CPen() = default;
    // A constructor has no result to return, so a failed creation shows only as a null m_hObject
    // afterwards. The brush constructors that take a colour work the same way.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color)
    {
        return Attach(::CreatePen(style, width, color));
    }
    BOOL CreatePenIndirect(LPLOGPEN lp) { return Attach(::CreatePenIndirect(lp)); }
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color)
    {
        return Attach(::CreateHatchBrush(hatch, color));
    }
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
};

class CFont : public CGdiObject
{
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face)
    {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic,
                                    underline, strikeOut, charSet, outPrecision, clipPrecision,
                                    quality, pitchAndFamily, face));
    }
    BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
    // Height in tenths of a point at 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCSTR face, void* dc = nullptr);
    // The result is the byte count from GetObject, not a BOOL: zero means failure, and any other
    // value means the structure was filled in.
    int GetLogFont(LOGFONTA* lf) const { return GetObject(sizeof(LOGFONTA), lf); }
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
};

class CBitmap : public CGdiObject
{
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits)
    {
        return Attach(::CreateBitmap(w, h, planes, bpp, bits));
    }
    BOOL CreateCompatibleBitmap(class CDC* dc, int w, int h);
    // The bitmap resource of that identifier (see afx/Resource.h).
    BOOL LoadBitmap(UINT nIDResource);
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    CSize GetBitmapDimension() const
    {
        BITMAP bm{};
        // An empty wrapper or a failed query gives a size of 0 by 0, so callers that divide by the
        // width or height must test for it.
        return GetBitmap(&bm) ? CSize(bm.bmWidth, bm.bmHeight) : CSize();
    }
    static CBitmap* FromHandle(HBITMAP h)
    {
        return static_cast<CBitmap*>(CGdiObject::FromHandle(h));
    }
};

class CPalette : public CGdiObject
{
public:
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(const LOGPALETTE* lp) { return Attach(::CreatePalette(lp)); }
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const
    {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
    }
    static CPalette* FromHandle(HPALETTE h)
    {
        return static_cast<CPalette*>(CGdiObject::FromHandle(h));
    }
};

class CRgn : public CGdiObject
{
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    // The right and bottom edges lie outside the region: one made with 0, 0, 10, 10 contains the
    // point 9, 9 but not 10, 10.
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT rc) { return Attach(::CreateRectRgnIndirect(rc)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b)
    {
        return Attach(::CreateEllipticRgn(l, t, r, b));
    }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    BOOL CreatePolygonRgn(const POINT* pts, int count, int mode)
    {
        return Attach(::CreatePolygonRgn(pts, count, mode));
    }
    // GDI writes the result into a region that already exists, so this object must hold one before
    // the call, for example from CreateRectRgn(0, 0, 0, 0). The return value is the kind of region
    // produced, or ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
    }
    // RGN_COPY reads just the first operand, which is why the second may be null. As with
    // CombineRgn, the destination must already hold a region.
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    // Reshapes the region in place; the handle stays the same, so there is nothing to attach or
    // delete.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    void SetRectRgn(LPCRECT rc) { ::SetRectRgn(*this, rc->left, rc->top, rc->right, rc->bottom); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
    BOOL RectInRegion(LPCRECT rc) const { return ::RectInRegion(*this, rc); }
    // A null argument compares as not equal, tested before it is dereferenced.
    BOOL EqualRgn(const CRgn* o) const { return o && ::EqualRgn(*this, *o); }
    int GetRgnBox(LPRECT rc) const { return ::GetRgnBox(*this, rc); }
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
};
