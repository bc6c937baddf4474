// CISearchCtrl: the index search, the list mode of the search panel: a skinned header band with
// the column titles, a single-selection report list of index records, a skinned footer and the
// time selector. Reports 0x13AC to the panel (5 a row was selected, with its item data; the time
// selector's codes passed on).
#pragma once

#include "ctrl/GenericWnd.h"
#include "ctrl/ISCTime.h"

#include "afx/CommCtrl.h"

class CImage;

// Creation record of the index search; it travels inside the panel's record.
struct tagISCREATESTRUCT
{
    LONG nWidth;
    LONG nHeaderHeight;
    LONG nFooterHeight;
    LONG anHeaderTile[3]; // source x, source y, tile width
    LONG anFooterTile[3];
    COLORREF clrListBack;
    COLORREF clrListText;
    COLORREF clrTitle;
    COLORREF clrTitleShadow;
    LONG anColumnWidth[10];
    char aszColumnTitle[10][64];
    char szListFace[64];
    LONG nListFontHeight;
    DWORD adwReserved[10];
    tagISCTIMESKIN time;
};

class CISearchCtrl : public CGenericWnd
{
public:
    static constexpr UINT LIST_ID = 203;
    static constexpr int COLUMNS = 10;
    enum
    {
        ISN_ITEMSELECTED = 5
    };

    CISearchCtrl();
    ~CISearchCtrl() override;

    BOOL Create(const tagISCREATESTRUCT* pInfo, const CRect& rect, CImage* pFrame, CImage* pButtons,
                const TIME_ZONE_INFORMATION* pZone, CWnd* pParent);
    void Destroy();

    int AddItem(const CString* pTexts, int nCount, DWORD_PTR dwData);
    void ClearItem();
    int ShowList(BOOL bShow);
    int GetSelectedItem() const;
    int SelectItem(int nRow, BOOL bNotify);
    int SetListFirst(BOOL bNotify);
    int SetListLast(BOOL bNotify);
    int SelectItemWithData(DWORD_PTR dwData);
    int GetItemCount() const { return m_pList ? m_pList->GetItemCount() : 0; }
    CString GetItemText(int nRow, int nColumn) const;

    int SetDate(UINT nYear, UINT nMonth, UINT nDay);
    int SetTime(int nHour, int nMinute);
    tagCALDATE GetDate() const;
    int GetCurrentMin() const;
    int CopyDateMark(const CDatePicker* pPicker);
    int AddDateMark(UINT nYear, UINT nMonth, UINT nDay);
    int ClearDateMark();
    int SetDSTMode(const tagDSTSTRUCT* pDST, BOOL bRepaint);
    ISCTime* GetTimeSelector() { return m_pTime; }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    LRESULT OnISMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CreateList(const CRect& rect);
    void DrawBG(CDC* pDC);
    void DrawListText(CDC* pDC);
    void Notify(int nCode, LPARAM lParam);
    // Scrolls the list so that the row comes to its top.
    void ScrollRowToTop(int nRow);

    const TIME_ZONE_INFORMATION* m_pZone = nullptr;
    tagISCREATESTRUCT m_info{};
    CListCtrl* m_pList = nullptr;
    CImage* m_pFrame = nullptr;
    CImage* m_pButtons = nullptr;
    CFont m_font;
    ISCTime* m_pTime = nullptr;
    BOOL m_bSelecting = FALSE; // programmatic selection: the list's own notice is not passed on
};
