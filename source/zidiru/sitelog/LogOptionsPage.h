// The site's log options (how long the log is kept, which events it records), the Setup tab of
// the log window. They travel as setup type 45 through the remote setup run's site, which keeps
// the copy the station consults.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "setup/SetupRecords.h"

class CSetupSite;

class CLogOptionsPage : public CDialog
{
public:
    enum
    {
        IDD = 1027,
        IDC_USE_DURATION = 3185,
        IDC_DAYS = 2125,
    };
    static constexpr int LOG_OPTIONS_SETUP = 45;
    // The audit record of a saved change, written when the site asks for remote setup records.
    static constexpr char AUDIT_MESSAGE[] = "Log option changed";
    static constexpr int CHECKS = 10; // the logged events, fields 2 to 11 of the record
    static const UINT CHECK_IDS[CHECKS];

    // UI thread, all of them.
    explicit CLogOptionsPage(CWnd* pParent);
    // The site of the remote setup run; it outlives the page.
    void SetSite(CSetupSite* pSite) { m_pSite = pSite; }
    BOOL Create(CWnd* pParent);
    // FALSE when the site did not take the options: the station's copy is kept then.
    BOOL SaveOptions();
    void SetDefaults();
    const tagLOGOPTION& Record() const { return m_record; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnUseDurationClick();
    DECLARE_MESSAGE_MAP()

private:
    void LoadOptions();
    void ShowRecord();
    void ReadControls();

    CSetupSite* m_pSite = nullptr;
    tagLOGOPTION m_record{};
};
