/*
 * Wraps GDI handles and device contexts in C++ objects, under two kinds of ownership. Attach makes
 * a CDC responsible for deleting its context, while the FromHandle functions hand out wrappers
 * that belong to a per-thread map and give up their handle before they are deleted. The selecting
 * methods pass raw handles to GDI and run the returned one through CGdiObject::FromHandle, so
 * callers get the previous object as a pointer they must not delete.
 */
#include "afx/DC.h"
#include "afx/Resource.h"

#include <cstring>
#include <memory>
#include <unordered_map>

namespace
{

// Wrappers handed out by FromHandle; they never own what they wrap.
struct DetachGdi
{
    void operator()(CGdiObject* o) const
    {
        o->Detach();
        delete o;
    }
};
struct DetachDC
{
    void operator()(CDC* dc) const
    {
        // Detach also clears m_bOwned, so ~CDC skips DeleteDC and the context itself stays alive.
        dc->Detach();
        delete dc;
    }
};

// The class must fit the handle, because CDC's methods static_cast the result of FromHandle to
// CPen, CBrush and so on. Other handle types get a plain CGdiObject.
CGdiObject* NewWrapper(DWORD type)
{
    switch (type)
    {
        case OBJ_PEN:
            return new CPen;
        case OBJ_BRUSH:
            return new CBrush;
        case OBJ_FONT:
            return new CFont;
        case OBJ_BITMAP:
            return new CBitmap;
        case OBJ_PAL:
            return new CPalette;
        case OBJ_REGION:
            return new CRgn;
        default:
            return new CGdiObject;
    }
}

} // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    thread_local std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject, DetachGdi>> wrappers;
    // Drawing code asks for the same few objects over and over (every SelectObject returns the
    // one it replaced); wrappers never leave the map, so a pointer to one stays good.
    thread_local CGdiObject* recent[32] = {};
    const auto bits = reinterpret_cast<uintptr_t>(h);
    // Folds the handle's bits into one of 32 slots: 0x1230 gives 0x123 ^ 0x9 = 0x12A, and & 31
    // leaves 10. Handles sharing a slot just displace each other, since the m_hObject test sends a
    // mismatch on to the map.
    CGdiObject*& hit = recent[((bits >> 4) ^ (bits >> 9)) & 31];
    if (hit && hit->m_hObject == h)
        return hit;
    auto& slot = wrappers[h];
    if (!slot)
    {
        slot.reset(NewWrapper(::GetObjectType(h)));
        slot->m_hObject = h;
    }
    hit = slot.get();
    return hit;
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, void*)
{
    LOGFONTA lf{};
    // pointSize is in tenths of a point, at 96 dpi; the 360 rounds to the nearest pixel. 80 gives
    // (7680 + 360) / 720 = 11, stored as -11 because a negative height means character height, not
    // cell height.
    lf.lfHeight = -((pointSize * 96 + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(::LoadBitmapA(AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_BITMAP),
                                MAKEINTRESOURCE(nIDResource)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, w, h));
}

CDC::~CDC()
{
    if (m_bOwned)
        DeleteDC();
}

// Takes ownership of hdc. A null handle is refused, which is how a failed CreateCompatibleDC comes
// back as FALSE.
BOOL CDC::Attach(HDC hdc)
{
    if (!hdc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hdc;
    m_bOwned = true;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach empties the object before the API call runs, so a second DeleteDC returns FALSE.
    return ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc)
{
    if (!hdc)
        return nullptr;
    thread_local std::unordered_map<HDC, std::unique_ptr<CDC, DetachDC>> wrappers;
    auto& slot = wrappers[hdc];
    if (!slot)
    {
        // The handle is set directly because Attach would mark the context as owned.
        slot.reset(new CDC);
        slot->m_hDC = slot->m_hAttribDC = hdc;
    }
    return slot.get();
}

// Returns the pen selected before, for the caller to select again when done, or nullptr if GDI
// returns no handle. The other object overloads work alike.
CPen* CDC::SelectObject(CPen* pen)
{
    return static_cast<CPen*>(
        CGdiObject::FromHandle(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return static_cast<CBrush*>(
        CGdiObject::FromHandle(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return static_cast<CFont*>(
        CGdiObject::FromHandle(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return static_cast<CBitmap*>(
        CGdiObject::FromHandle(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, obj ? obj->m_hObject : nullptr));
}

// Returns the region code of SelectClipRgn, not the former object; a null rgn removes the
// clipping.
int CDC::SelectObject(CRgn* rgn)
{
    return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CPalette* CDC::SelectPalette(CPalette* pal, BOOL forceBackground)
{
    return static_cast<CPalette*>(CGdiObject::FromHandle(
        ::SelectPalette(m_hDC, pal ? HPALETTE(*pal) : nullptr, forceBackground)));
}

CFont* CDC::GetCurrentFont() const
{
    return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Zeroed so that a failed call yields (0, 0) instead of stray values.
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillSolidRect(LPCRECT rc, COLORREF c)
{
    // As on Win32: the colour becomes the background colour of the context.
    ::SetBkColor(m_hDC, c);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    RECT rc{x, y, x + cx, y + cy};
    FillSolidRect(&rc, c);
}

void CDC::Draw3dRect(LPCRECT rc, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, topLeft, bottomRight);
}

// With x = y = 0, cx = 10, cy = 5 the top strip covers columns 0 to 8 and the left one rows 0 to
// 3, so the top right and bottom left corners take bottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text)
{
    return ::TextOutA(m_hDC, x, y, text, text ? int(std::strlen(text)) : 0);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    SIZE s{};
    ::GetTextExtentPoint32A(m_hDC, text, count, &s);
    return s;
}

CSize CDC::GetTextExtent(LPCSTR text) const
{
    return GetTextExtent(text, text ? int(std::strlen(text)) : 0);
}

int CDC::StartDoc(LPCSTR lpszDocName)
{
    DOCINFOA info{sizeof(DOCINFOA), lpszDocName, nullptr, nullptr, 0};
    return ::StartDocA(m_hDC, &info);
}
