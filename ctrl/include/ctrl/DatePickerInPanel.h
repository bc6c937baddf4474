// CDatePickerInPanel: the date picker whose calendar belongs to the panel around it rather than
// popping up. The owner attaches a calendar (made hidden and unplaced) and detaches it when done;
// the calendar button stays hidden and ShowCalender(0) leaves the calendar in place.
#pragma once

#include "ctrl/DatePicker.h"

class CDatePickerInPanel : public CDatePicker
{
public:
    CDatePickerInPanel();
    ~CDatePickerInPanel() override;

    int ShowCalender(BOOL bShow) override;
    virtual void DetachCalendar();
    virtual void AttachCalendar();

    BOOL IsAttached() const { return m_bAttached; }

protected:
    BOOL m_bAttached = FALSE;
};
