// NSCCamView: the camera list left of the time line: one skinned row per shown camera with its
// name, selected and unselected by click. Reports 0x13AB code 3 (selected) or 4 (unselected)
// with the camera to the panel.
#pragma once

#include "ctrl/GenericWnd.h"
#include "ctrl/SkinInfo.h"

#include <string>

class CImage;

class NSCCamView : public CGenericWnd
{
public:
    static constexpr int CAMERAS = 32;
    static constexpr int NAME_LENGTH = 14;
    enum
    {
        NCN_SELECTED = 3,
        NCN_UNSELECTED = 4
    };

    NSCCamView();
    ~NSCCamView() override;

    // The names are a site's, in the station's ANSI code page, each filling its NAME_LENGTH bytes
    // or ending at a zero.
    BOOL Create(int nCount, const tagFONTSTRUCT& font, COLORREF first, COLORREF second,
                const tagBTNSKININFO& cell, const char (*pNames)[NAME_LENGTH], CImage* pSkin,
                CWnd* pParent, CWnd* pPanel, const BYTE* pEnable);
    void Destroy();
    DWORD GetSelection() const;
    BOOL SetSelection(DWORD dwMask);
    int EnableCameras(DWORD dwMask, BOOL bOn);
    // The camera shown at a point; -1 for none.
    int HitCamera(CPoint point) const;
    DWORD GetState(int nCamera) const { return m_adwState[nCamera & 31]; }
    // The text drawn on a camera's row: its name and number; empty past the site's cameras.
    CString GetRowText(int nCamera) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) { return Default() == -1 ? -1 : 0; }
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int DisplayRow(int nCamera) const;
    BOOL IsShown(int nCamera) const { return (m_dwEnable >> nCamera) & 1; }
    void DrawCamera(CDC* pDC, int nCamera);
    void RedrawCamera(int nCamera);

    tagBTNSKININFO m_cell{};
    std::string m_names[CAMERAS]; // as shown: UTF-8
    COLORREF m_clrFirst = 0;
    COLORREF m_clrSecond = 0;
    COLORREF m_clrDimmed = 0;
    tagFONTSTRUCT m_fontInfo{};
    DWORD m_adwState[CAMERAS]{};
    DWORD m_dwSelected = 0;
    CImage* m_pSkin = nullptr;
    CWnd* m_pPanel = nullptr;
    int m_nPressed = -1;
    CFont m_font;
    int m_nCount = 0;
    int m_nRowsDrawn = 8;
    DWORD m_dwEnable = 0;
};
