// CHolidaySettingDlg: the modal dialog in which the operator edits the holiday list of a site's
// recording schedule (template 133); the record schedule page runs it with its schedule's
// holiday manager. User-interface thread.
#pragma once

#include "afx/Dialog.h"

class CHolidayManager;

class CHolidaySettingDlg : public CDialog
{
public:
    enum
    {
        IDD = 133
    };
    // The manager is the schedule's (not owned); the dialog changes it directly.
    explicit CHolidaySettingDlg(CHolidayManager* pManager, CWnd* pParent = nullptr);

private:
    CHolidayManager* m_pManager;
};
