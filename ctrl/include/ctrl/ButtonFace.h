// CButtonFace: how a CExtButton draws its face. One object per button, owned by it; the kinds
// differ only in their drawing and in the size they fit the window to.
#pragma once

#include "ctrl/SkinInfo.h"

#include "afx/AfxWin.h"

// Button flags (the face's style).
constexpr long EBS_PUSH = 0x0001;       // Space presses and releases; needed for repeat
constexpr long EBS_TOGGLE = 0x0002;     // a click flips the checked state
constexpr long EBS_FOCUSRECT = 0x0004;  // dotted focus rectangle (colour and text kinds)
constexpr long EBS_SHADOW = 0x0008;     // shadowed text
constexpr long EBS_IMAGETEXT = 0x0010;  // image button with text
constexpr long EBS_NOHOVER = 0x0020;    // no hover tracking
constexpr long EBS_REPEAT = 0x0040;     // timer 1 repeats the down event while held
constexpr long EBS_LEFT = 0x0080;       // text aligned left, after the margin
constexpr long EBS_RIGHT = 0x0100;      // text aligned right, before the margin
constexpr long EBS_CENTER = 0x0200;     // text centred (the default)
constexpr long EBS_ACCELERATE = 0x0400; // the repeat speeds up

// Button state (the face's state).
constexpr long EBST_NORMAL = 0x01;
constexpr long EBST_DISABLED = 0x02;
constexpr long EBST_HOVER = 0x04;
constexpr long EBST_PRESSED = 0x08; // a checked toggle button keeps it
constexpr long EBST_FOCUSED = 0x10;
constexpr long EBST_CHECKED = 0x20;

class CButtonFace
{
public:
    explicit CButtonFace(CWnd* pOwner) : m_pOwner(pOwner) {}
    virtual ~CButtonFace() = default;

    virtual BOOL IsImage() const { return FALSE; }
    virtual void ReleaseResources();
    virtual void SetStyle(long style) { m_nStyle = style; }
    virtual void SetState(long state) { m_nState = state; }
    virtual void ModifyState(long clear, long set) { m_nState = (m_nState & ~clear) | set; }
    virtual long GetStyle() const { return m_nStyle; }
    virtual long GetState() const { return m_nState; }
    virtual void Draw(CDC* pDC) = 0;
    // Sizes the owner window to what the face needs; the position stays.
    virtual void FitWindow() = 0;

    void SetTextMargin(long margin) { m_nMargin = margin; }
    long GetTextMargin() const { return m_nMargin; }

    // Colours derived per channel.
    static COLORREF Light(COLORREF c);
    static COLORREF Dark(COLORREF c);
    static COLORREF Inverse(COLORREF c);
    static COLORREF Grey(COLORREF c);

protected:
    // The font of a font record (text buttons may ask for the Japanese character set).
    BOOL MakeFont(const tagFONTSTRUCT* font, BYTE charset);
    // The owner's text in its client rectangle moved by (dx, dy), aligned by the style.
    void DrawLabel(CDC* pDC, int dx, int dy);
    // The dotted focus rectangle in the given colour, when focused and asked for.
    void DrawFocus(CDC* pDC, COLORREF colour);
    // Sizes the owner to its text in the face's font plus 4 each way.
    void FitText();

    CWnd* m_pOwner;
    long m_nStyle = 0;
    long m_nState = EBST_NORMAL;
    long m_nMargin = 0;
    CFont* m_pFont = nullptr; // owned
};
