// ISControl: the search panel's option pop-up that edits its selections of cameras and inputs:
// up to ten labelled rows, one per record kind, each a strip of toggle cells with a select-all
// and a clear button. Reports 0x1475 (1, row) to the panel when a row's selection changes.
#pragma once

#include "ctrl/ExtButton.h"
#include "ctrl/GenericWnd.h"
#include "ctrl/ISCButtonArray.h"
#include "ctrl/SkinInfo.h"

class CImage;

// Layout record, copied whole by Create.
struct tagISCONTROLSKIN
{
    static constexpr int ROWS = 10;
    enum
    {
        TOP_LEFT,
        TOP,
        TOP_RIGHT,
        LEFT,
        RIGHT,
        BOTTOM_LEFT,
        BOTTOM,
        BOTTOM_RIGHT,
        FILL,
        PIECES
    };

    LONG nRowsTop;
    char szTitle[64];
    char szTitleFace[64];
    LONG nTitleHeight;
    COLORREF clrTitle;
    LONG nRowCount;
    LONG nRowHeight;
    LONG nStripX;
    char aszLabel[ROWS][64];
    char szButtonFace[64];
    char szSelectAll[64];
    char szClear[64];
    LONG nButtonFontHeight;
    COLORREF aclrRow[ROWS];
    COLORREF aclrSelected[ROWS];
    LONG anCells[ROWS];
    tagBTNSKININFO aCell[ROWS]; // cell width, height, source x, source y of the row's strip
    tagBTNSKININFO aSelectAll[ROWS];
    tagBTNSKININFO aClear[ROWS];
    tagBTNSKININFO further;
    tagBTNSKININFO aFrame[PIECES]; // width, height, source x, source y in the frame image
};
static_assert(sizeof(tagISCONTROLSKIN) == 4 + 64 + 64 + 4 + 4 + 12 + 640 + 64 * 3 + 4 + 40 + 40 +
                                              40 + 160 + 160 + 160 + 16 + 144);

class ISControl : public CGenericWnd
{
public:
    static constexpr int ROW_SHOWN = 5;
    static constexpr int ROW_HIDDEN = 0;

    ISControl();
    ~ISControl() override;

    BOOL Create(const tagISCONTROLSKIN* pSkin, CImage* pFrame, CImage* pButtons, CWnd* pAnchor,
                CWnd* pNotify);
    void Destroy();
    int SetRowMask(int nRow, DWORD dwMask);
    DWORD GetRowMask(int nRow) const;
    int EnableRow(int nRow, BOOL bEnable);
    int LimitRow(int nRow, DWORD dwAvailable);
    int ShowRow(int nRow, BOOL bShow);
    void ApplyRowVisibility();
    int GetRowCount() const { return m_nRows; }
    ISCButtonArray* GetStrip(int nRow) { return &m_aStrip[nRow]; }
    CExtButton* GetSelectAll(int nRow) { return &m_aSelectAll[nRow]; }
    CExtButton* GetClear(int nRow) { return &m_aClear[nRow]; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnClose() {}
    LRESULT OnStripMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnEBTMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void Notify(int nRow);
    BOOL ValidRow(int nRow) const { return nRow >= 0 && nRow < m_nRows; }

    tagISCONTROLSKIN m_skin{};
    CImage* m_pFrame = nullptr;
    CImage* m_pButtons = nullptr;
    CFont m_fontTitle;
    CFont m_fontLabel;
    ISCButtonArray m_aStrip[tagISCONTROLSKIN::ROWS];
    CExtButton m_aSelectAll[tagISCONTROLSKIN::ROWS];
    CExtButton m_aClear[tagISCONTROLSKIN::ROWS];
    CExtButton m_further;
    CWnd* m_pNotify = nullptr;
    int m_anMark[tagISCONTROLSKIN::ROWS]{};
    int m_nRows = 0;
};
