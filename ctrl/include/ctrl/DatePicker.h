// CDatePicker: a one-line date field (year, month, day with a separator) whose parts are typed
// in place, with a list of marked dates and a pop-up CCalender to pick one of them. Reports
// 0x13AA to its parent (lParam = its window): 1 date changed, 2 the calendar shows another
// month, 3 the calendar button was clicked.
#pragma once

#include "ctrl/Calender.h"
#include "ctrl/DateMark.h"
#include "ctrl/DatePickerEdit.h"
#include "ctrl/ExtButton.h"
#include "ctrl/GenericWnd.h"
#include "ctrl/SkinInfo.h"

class CImage;

// Creation record, copied whole by Create.
struct tagDPSTRUCT
{
    DWORD dwSize; // 156
    DWORD dwStyle;
    tagFONTSTRUCT font;
};
static_assert(sizeof(tagDPSTRUCT) == 156);

// The calendar button's skin.
struct tagDPBUTTON
{
    CImage* pImage;
    tagBTNSKININFO skin;
};

class CDatePicker : public CGenericWnd
{
public:
    enum
    {
        DPS_YMD = 1,        // year, month, day
        DPS_MDY = 2,        // Tab and the calendar title go month, day, year
        DPS_BUTTONLEFT = 4, // the calendar button at the left edge
    };
    enum
    {
        DPN_DATECHANGED = 1,
        DPN_MONTHCHANGED = 2,
        DPN_CALENDARBUTTON = 3
    };
    static constexpr int MARK_GROWTH = 100;
    // The pop-up calendar opens at this place of the screen, fixed by the console's layout.
    static constexpr int POPUP_X = 894;
    static constexpr int POPUP_Y = 90;

    CDatePicker();
    ~CDatePicker() override;

    BOOL Create(const tagDPSTRUCT* pInfo, const RECT* pRect, CString today, CString weekDays,
                CString separator, const tagDPBUTTON* pButton, const tagBTNSKININFO* pBackground,
                COLORREF textColour, CWnd* pParent);
    void Destroy();
    void SetDatePos();

    int SetDate(UINT nYear, UINT nMonth, UINT nDay, BOOL bRepaint);
    tagCALDATE GetDate() const;
    tagCALDATE GetCurrentCalenderDate() const;
    virtual int ShowCalender(BOOL bShow);

    int AddMark(const tagCALDATE* pDate);
    int AddMark(UINT nYear, UINT nMonth, UINT nDay);
    int SortMark();
    int ClearDateMark();
    int Copy(const CDatePicker* pOther);

    int EnableEdit(BOOL bOn);
    BOOL IsEnableEdit() const { return m_bEnableEdit; }
    void ShowEdit(CPoint point);
    // Moves the open editor on by Tab; TRUE when the key is taken.
    BOOL OnTab();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CCalender* GetCalender() const { return m_pCalender; }
    CDatePickerEdit* GetEditor() const { return m_pEdit; }
    // The x of a part (1 year, 2 month, 3 day) in the field, and the width of the line's text.
    int GetPartX(int nPart) const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnSetFocus(CWnd* pOld) { Default(); }
    void OnEnable(BOOL bEnable) { Default(); }
    LRESULT OnEBTMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnCalenderMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnDPEMsg(WPARAM wParam, LPARAM lParam);
    void OnCalenderSelect();
    void OnDateSelect();
    void OnCalenderLostFocus() {}
    DECLARE_MESSAGE_MAP()

    void CloseEdit();
    void FillCalenderInfo(tagCALENDERINFO& info) const;
    // Creates the calendar window (m_pCalender, already made) from `info`, showing this picker's
    // date and marks. When that fails the calendar is deleted and FALSE returned.
    BOOL CreateCalenderWindow(const tagCALENDERINFO& info);
    // Offset of the parts when the calendar button sits at the left.
    int ButtonOffset() const;
    int FontHeight() const;
    void Commit(int nPart, int nValue);

    CExtButton* m_pButton = nullptr;
    CCalender* m_pCalender = nullptr;
    int m_nYearX = 0;
    int m_nMonthX = 0;
    int m_nDayX = 0;
    int m_nYearWidth = 0;
    int m_nMonthWidth = 0;
    int m_nDayWidth = 0;
    UINT m_nYear = 0;
    UINT m_nMonth = 0;
    UINT m_nDay = 0;
    tagDPSTRUCT m_info{};
    CFont m_font;
    CDateMark* m_pMarks = nullptr;
    CDatePickerEdit* m_pEdit = nullptr;
    CString m_strToday;
    CString m_strWeekDays;
    int m_nBgWidth = 0;
    int m_nBgHeight = 0;
    int m_nBgX = 0;
    int m_nBgY = 0;
    BOOL m_bBackground = FALSE;
    BOOL m_bEnableEdit = FALSE;
    CImage* m_pImage = nullptr;
    COLORREF m_clrText = 0;
    CString m_strSeparator;
};
