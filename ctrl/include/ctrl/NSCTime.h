// NSCTime: the hour ruler above the time line: ticks and hour labels numbered and coloured by
// the day's daylight-saving mapping, scrolled together with the view. A click asks the panel
// (0x13AB code 201) for the next zoom.
#pragma once

#include "ctrl/GenericWnd.h"
#include "ctrl/NSCDSTDrawManager.h"
#include "ctrl/SkinInfo.h"

class CImage;

class NSCTime : public CGenericWnd
{
public:
    enum
    {
        NTN_CLICK = 201
    };

    NSCTime();
    ~NSCTime() override;

    BOOL Create(const tagBTNSKININFO& cell, const tagFONTSTRUCT& font, COLORREF standard,
                COLORREF daylight, COLORREF tick, CImage* pSkin, int nViewMode, CWnd* pParent,
                CWnd* pPanel);
    void Destroy();
    BOOL SetOffset(int x);
    int GetOffset() const { return m_nOffset; }
    BOOL SetViewMode(int nMode, BOOL bKeep);
    int GetViewMode() const { return m_nViewMode; }
    BOOL SetDST(const tagDSTSTRUCT* pDST, BOOL bRepaint);
    const CNSCDSTDrawManager& GetDSTManager() const { return m_dst; }
    // Pixels per hour in the current mode; 0 when the day has no hours.
    int PixelsPerHour() const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    DECLARE_MESSAGE_MAP()

private:
    void DeleteGdi();
    void DrawLabel(CDC* pDC, int x, int y, const CString& text, COLORREF colour);

    CImage* m_pSkin = nullptr;
    tagBTNSKININFO m_cell{};
    CFont m_fontLarge;
    CFont m_fontSmall;
    CPen m_penLight;
    CPen m_penDark;
    COLORREF m_clrStandard = 0;
    COLORREF m_clrDaylight = 0;
    COLORREF m_clrShadow = 0;
    CWnd* m_pPanel = nullptr;
    int m_nOffset = 0;
    int m_nViewMode = 1;
    CNSCDSTDrawManager m_dst;
};
