// CCalender: a month calendar window with a title, previous/next month and today buttons, the
// weekday names and a six-week grid of days. Marked days are drawn in strong colours, and
// selection can be held to marked days. Reports 0x13A1 to its notify window.
#pragma once

#include "ctrl/DateMark.h"
#include "ctrl/ExtButton.h"
#include "ctrl/GenericWnd.h"

// Creation record, copied whole by Create.
struct tagCALENDERINFO
{
    DWORD dwSize;        // must be 476
    char szWeekDay[128]; // seven names, Sunday first, each ended by "\n"
    char szToday[128];   // caption of the today button
    WORD wCellWidth;
    WORD wCellHeight;
    WORD wTitleHeight;
    WORD wWeekHeight;
    WORD wMarginX;
    WORD wMarginY;
    WORD wWeekFontHeight;
    WORD wDayFontHeight;
    WORD wTitleFontHeight;
    char szFaceName[128];
    LONG nTitleFormat; // 0 "%04d.%02d" year.month, 1 "%02d.%04d" month.year, else none
    COLORREF clrDay;
    COLORREF clrSunday;
    COLORREF clrSaturday;
    COLORREF clrToday;
    COLORREF clrSelected;
    COLORREF clrStrongDay;
    COLORREF clrStrongSunday;
    COLORREF clrStrongSaturday;
    COLORREF clrTitle;
    COLORREF clrDayShadow;
    COLORREF clrSundayShadow;
    COLORREF clrSaturdayShadow;
    COLORREF clrTodayShadow;
    COLORREF clrSelectedShadow;
    COLORREF clrTitleShadow;
    COLORREF clrBackground;
};
static_assert(sizeof(tagCALENDERINFO) == 476);

class CCalender : public CGenericWnd
{
public:
    static constexpr DWORD INFO_SIZE = 476;
    static constexpr int MARK_GROWTH = 100;
    // Notification codes of 0x13A1 (lParam = the calendar's window).
    enum
    {
        CN_SELECT = 1,
        CN_INACTIVE = 2,
        CN_ACTIVE = 3,
        CN_TODAYSET = 4,
        CN_NEXTMONTH = 5,
        CN_PREVMONTH = 6,
        CN_TODAYPRESSED = 7,
        CN_TODAYMONTH = 8
    };

    CCalender();
    ~CCalender() override;

    BOOL Create(DWORD style, DWORD exStyle, const tagCALENDERINFO* pInfo, HICON hCursor,
                CWnd* pParent, CWnd* pNotify);
    void Destroy();

    int SetDate(UINT nYear, UINT nMonth, UINT nDay, BOOL bRepaint);
    int GetDate(UINT& nYear, UINT& nMonth, UINT& nDay) const;
    int GetTodayDate(UINT& nYear, UINT& nMonth, UINT& nDay) const;
    int SetToday();
    int DateSelect(int nDay, BOOL bRepaint);
    int ShowShadow(BOOL bOn, BOOL bRepaint);
    int SetMark(const CDateMark* pMarks, BOOL bRepaint);
    int AddMark(const tagCALDATE* pDate);
    int AddMark(UINT nYear, UINT nMonth, UINT nDay);
    int SortDateMark();
    void SetMarkSelectOnly(BOOL bOn) { m_bMarkSelectOnly = bOn; }

    static BOOL IsIntercalary(int nYear);
    static int GetMonthDay(int nYear, int nMonth);
    static long GetTotalDay(int nYear, int nMonth, int nDay);
    static int GetWeekDay(int nYear, int nMonth, int nDay);

    int DrawDate(CDC* pDC, int nDay, BOOL bErase);
    int DrawDate(CDC* pDC, COLORREF text, COLORREF shadow, CFont* pFont, int nDay, BOOL bErase);

    // The buttons' windows, for the owner and tests to reach.
    CExtButton* GetTodayButton() const { return m_pTodayButton; }
    CExtButton* GetPrevButton() const { return m_pPrevButton; }
    CExtButton* GetNextButton() const { return m_pNextButton; }
    // The cell rectangle of a day of the shown month (client coordinates).
    CRect GetDayRect(int nDay) const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    // The class brush is fixed by the first calendar of the process; each calendar erases
    // with its own record's colour.
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnEnable(BOOL bEnable);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
    void OnKillFocus(CWnd* pNew) { Default(); }
    LRESULT OnEBTMsg(WPARAM wParam, LPARAM lParam);
    void OnEBTClick(HWND hButton);
    DECLARE_MESSAGE_MAP()

private:
    // The day under a point, 0 when none.
    int HitDay(CPoint point) const;
    BOOL MaySelect(int nDay) const;
    void RedrawDay(int nDay);
    void PostNotify(int nCode);
    void SendNotify(int nCode);
    void DrawShadowText(CDC* pDC, int x, int y, const CString& text, COLORREF colour,
                        COLORREF shadow);
    void CreateButton(CExtButton* pButton, const char* caption, int x, int y, BOOL bAlignRight,
                      BOOL bAlignBottom);

    tagCALENDERINFO m_info{};
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nSelDay = 0;
    int m_nFirstWeekDay = 0;
    int m_nMonthDays = 0;
    int m_nPressDay = 0;
    int m_nTodayYear = 0;
    int m_nTodayMonth = 0;
    int m_nTodayDay = 0;
    CWnd* m_pNotify = nullptr;
    BOOL m_bShadow = FALSE;
    CFont m_fontDay;
    CFont m_fontWeek;
    CFont m_fontTitle;
    CFont m_fontBoldDay;
    CString m_strWeekDay[7];
    CExtButton* m_pTodayButton = nullptr;
    CExtButton* m_pPrevButton = nullptr;
    CExtButton* m_pNextButton = nullptr;
    HICON m_hCursor = nullptr;
    BOOL m_bOverDay = FALSE;
    CDateMark* m_pMarks = nullptr;
    BOOL m_bMarkSelectOnly = FALSE;
};
