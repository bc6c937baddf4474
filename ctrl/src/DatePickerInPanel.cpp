/*
 * The panel's calendar is attached, shown and detached here. AttachCalendar creates the object
 * when there is none and then asks ShowCalender to build its window; DetachCalendar deletes it.
 * m_bAttached and m_pCalender must both be set before anything is shown.
 */
#include "ctrl/DatePickerInPanel.h"

CDatePickerInPanel::CDatePickerInPanel() = default;

CDatePickerInPanel::~CDatePickerInPanel() = default;

int CDatePickerInPanel::ShowCalender(BOOL bShow)
{
    // Destroy (or a new Create) deletes the calendar behind our back: no object, nothing attached.
    if (!bShow || !m_hWnd || !m_bAttached || !m_pCalender)
        return 0;
    CloseEdit();
    tagCALENDERINFO info;
    FillCalenderInfo(info);
    info.wCellWidth = 25;
    info.wCellHeight = 18;
    info.wTitleHeight = 20;
    info.wWeekHeight = 20;
    info.wMarginX = 1;
    info.wMarginY = 1;
    info.wWeekFontHeight = 12;
    info.wDayFontHeight = 12;
    info.wTitleFontHeight = 18;
    info.clrDay = 0xE6FFFF;
    info.clrSunday = 0xC8C8FF;
    info.clrSaturday = 0xFFD2AA;
    info.clrToday = 0xFAB4B4;
    info.clrSelected = 0xFFFF80;
    info.clrStrongDay = 0xC080FF;
    info.clrStrongSunday = 0xC080FF;
    info.clrStrongSaturday = 0xC080FF;
    info.clrTitle = 0xFFFFFF;
    info.clrDayShadow = 0x000000;
    info.clrSundayShadow = 0x000000;
    info.clrSaturdayShadow = 0x000000;
    info.clrTodayShadow = 0xC08080;
    info.clrSelectedShadow = 0xFFFF80;
    info.clrTitleShadow = 0x800A80;
    info.clrBackground = 0x664614;
    return CreateCalenderWindow(info) ? 1 : 0;
}

void CDatePickerInPanel::DetachCalendar()
{
    // Without the attached flag the calendar is left alone, even if m_pCalender is set.
    if (!m_bAttached)
        return;
    delete m_pCalender;
    m_pCalender = nullptr;
    m_bAttached = FALSE;
}

void CDatePickerInPanel::AttachCalendar()
{
    if (m_bAttached && m_pCalender)
        return;
    m_bAttached = TRUE;
    if (!m_pCalender)
        m_pCalender = new CCalender;
    // Comes last because ShowCalender tests the flag and the pointer set above. Before the panel
    // has a window it returns 0, and the calendar stays attached but not shown.
    ShowCalender(TRUE);
}
