// ISCTime: the strip at the foot of the index search where the operator picks the day and the
// time the index is listed from: a date picker, then hour and minute with down and up buttons.
// Hours follow the day's daylight-saving mapping. Reports 0x13AC to its parent.
#pragma once

#include "ctrl/DatePicker.h"
#include "ctrl/ExtButton.h"
#include "ctrl/GenericWnd.h"
#include "ctrl/NSCDSTDrawManager.h"

class CImage;

// Creation record, copied whole by Create.
struct tagISCTIMESKIN
{
    RECT rcPlace;
    tagDPSTRUCT dp;
    tagBTNSKININFO calendarButton;
    tagBTNSKININFO background; // width, height, source x, source y in the button image
    LONG nDatePickerWidth;
    LONG nHourWidth;
    LONG nMinuteWidth;
    tagBTNSKININFO upButton;
    tagBTNSKININFO downButton;
    LONG nGap1;
    LONG nGap2;
    COLORREF clrText;
    COLORREF clrDaylight;
    char szToday[64];
    char szWeekDay[64];
    DWORD adwReserved[48];
};
static_assert(sizeof(tagISCTIMESKIN) == 16 + 156 + 16 + 16 + 12 + 32 + 8 + 8 + 128 + 192);

class ISCTime : public CGenericWnd
{
public:
    enum
    {
        ITN_TIMECHANGING = 2,
        ITN_TIMECHANGED = 3,
        ITN_DATECHANGED = 4,
        ITN_CALENDARMONTH = 6,
        ITN_CALENDARBUTTON = 7
    };
    static constexpr DWORD KEEP_DOWN_DELAY = 700;

    ISCTime();
    ~ISCTime() override;

    BOOL Create(const tagISCTIMESKIN* pSkin, CImage* pSkinImage, CImage* pButtonImage,
                const TIME_ZONE_INFORMATION* pZone, CWnd* pParent);
    void Destroy();
    int SetDate(UINT nYear, UINT nMonth, UINT nDay);
    // 1 when the time is already shown, 0 when it was changed (or without window).
    int SetTime(int nHour, int nMinute);
    tagCALDATE GetDate() const;
    int GetHour() const { return m_nHour; }
    int GetMinute() const { return m_nMinute; }
    int CopyDateMark(const CDatePicker* pOther);
    int AddDateMark(UINT nYear, UINT nMonth, UINT nDay);
    int ClearDateMark();
    int SetDSTMode(const tagDSTSTRUCT* pDST);

    CDatePicker* GetDatePicker() { return &m_picker; }
    CExtButton* GetHourDown() { return &m_btnHourDown; }
    CExtButton* GetHourUp() { return &m_btnHourUp; }
    CExtButton* GetMinuteDown() { return &m_btnMinuteDown; }
    CExtButton* GetMinuteUp() { return &m_btnMinuteUp; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    LRESULT OnDPMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnEBTMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Step(HWND hButton);
    void DrawNumbers(CDC* pDC);
    void RedrawNumbers();
    void Notify(int nCode, LPARAM lParam);
    int HourX() const;
    int MinuteX() const;

    tagISCTIMESKIN m_skin{};
    CImage* m_pSkinImage = nullptr;
    CImage* m_pButtonImage = nullptr;
    const TIME_ZONE_INFORMATION* m_pZone = nullptr;
    CDatePicker m_picker;
    int m_nHour = 0;
    int m_nMinute = 0;
    CExtButton m_btnHourDown;
    CExtButton m_btnHourUp;
    CExtButton m_btnMinuteDown;
    CExtButton m_btnMinuteUp;
    CFont m_font;
    CNSCDSTDrawManager m_dst;
};
