// CHolidaySettingDlg: the modal dialog in which the operator edits the holiday list of a site's
// recording schedule (template 133): a date picked in a month calendar is added with how it
// repeats, selected rows are deleted. The record schedule page runs it with its schedule's holiday
// manager; the dialog edits a copy, which OK hands to the manager and Cancel drops. User-interface
// thread.
#pragma once

#include "afx/Dialog.h"
#include "ctrl/Calender.h"
#include "setup/RecordSchedule.h"

#include <memory>

class CHolidaySettingDlg : public CDialog
{
public:
    enum
    {
        IDD = 133,
        IDC_ADD = 1016,
        IDC_DELETE = 1021,
        IDC_LIST = 1026,
        IDC_CALENDAR_LABEL = 1028,
        IDC_LIST_LABEL = 1029,
        IDC_CALENDAR_PLACE = 1031,
        IDC_ROTATION = 1036,
        IDC_ROTATION_LABEL = 1037,
    };
    // The manager is the schedule's (not owned); only OK changes it.
    explicit CHolidaySettingDlg(CHolidayManager* pManager, CWnd* pParent = nullptr);
    ~CHolidaySettingDlg() override;

    CCalender* GetCalendar() { return m_pCalendar.get(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void PrepareList();
    void FillList();
    void CreateCalendar();
    static CString RotationText(int nKind);

    CHolidayManager* m_pManager;
    CHolidayManager m_edited;
    std::unique_ptr<CCalender> m_pCalendar;
};
