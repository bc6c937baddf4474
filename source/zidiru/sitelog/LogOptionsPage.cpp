/*
 * Edits a site's log options as a page of check boxes and a number of days. m_record is the
 * working copy: LoadOptions fills it from the site, ShowRecord puts it into the controls, and
 * ReadControls takes it back when SaveOptions runs. Changes on the page reach neither the record
 * nor the site before that. SetSite has to come before Create, because the options are loaded
 * while the dialog initialises.
 */
#include "sitelog/LogOptionsPage.h"

#include "devicesetup/SetupSite.h"
#include "lang/LangManager.h"

#include <cstdlib>

// In record order from the third field on.
const UINT CLogOptionsPage::CHECK_IDS[CHECKS] = {3194, 3195, 3196, 3188, 3190,
                                                 3193, 3189, 3191, 3192, 3197};

namespace
{
constexpr int kDefaultDays = 7;

// Lets the event switches be handled as an array that starts at nRemoteConnect. This depends on
// the CHECKS fields being consecutive int32_t members in the order of CHECK_IDS: index 0 pairs
// with box 3194 and index 9 with box 3197. Reordering either side alone would attach boxes to the
// wrong events.
int32_t* EventFields(tagLOGOPTION& r)
{
    return &r.nRemoteConnect;
}

// Builds the page's controls at fixed pixel places. OnInitDialog replaces the captions of the ids
// it lists with texts of the current language.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CLogOptionsPage::IDD, "", 500, 300, WS_CHILD, 0, nullptr, 0, {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add("BUTTON", "Log Duration", 3182, 4, 4, 480, 70, BS_GROUPBOX);
    add("BUTTON", "Use", CLogOptionsPage::IDC_USE_DURATION, 16, 26, 250, 20,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    add("STATIC", "Duration", 3183, 276, 28, 70, 20, SS_LEFT);
    add("EDIT", "", CLogOptionsPage::IDC_DAYS, 350, 26, 50, 22, WS_BORDER | WS_TABSTOP | ES_NUMBER);
    add("STATIC", "Day", 1419, 406, 28, 70, 20, SS_LEFT);
    add("BUTTON", "Log Option", 3184, 4, 80, 480, 200, BS_GROUPBOX);
    add("STATIC", "Site :", 3186, 16, 102, 80, 20, SS_LEFT);
    add("BUTTON", "System On/Off/Restart", 3188, 100, 100, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Setup", 3190, 290, 100, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Search", 3193, 100, 126, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Video Loss/On", 3189, 290, 126, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Emergency Sensor", 3191, 100, 152, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Emergency Motion", 3192, 290, 152, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("STATIC", "Remote :", 3187, 16, 186, 80, 20, SS_LEFT);
    add("BUTTON", "Connect/Disconnect", 3194, 100, 184, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Setup", 3195, 290, 184, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Search", 3196, 100, 210, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("BUTTON", "Synchronize Date/Time", 3197, 290, 210, 180, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}

// Must stay above the registrar, which takes it: objects at namespace scope in one file are
// initialised in the order they are written.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CLogOptionsPage, CDialog)
ON_BN_CLICKED(CLogOptionsPage::IDC_USE_DURATION, OnUseDurationClick)
END_MESSAGE_MAP()

CLogOptionsPage::CLogOptionsPage(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CLogOptionsPage::Create(CWnd* pParent)
{
    return CDialog::Create(IDD, pParent);
}

BOOL CLogOptionsPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const std::pair<UINT, const char*> kTexts[] = {
        {3182, "_IDS_LOG_DURATION_SETUP"}, {3185, "_IDS_LOG_DURATION_USE"},
        {3183, "_IDS_LOG_DURATION"},       {1419, "_IDS_LOG_DAY"},
        {3184, "_IDS_LOG_OPTION"},         {3188, "_IDS_LOG_SYSTEMONOFF"},
        {3190, "_IDS_MSG_TIP_BTNSETUP"},   {3193, "_IDS_MSG_TIP_BTNSEARCH"},
        {3189, "_IDS_LOG_VIDOE_LOSS"},     {3191, "_IDS_LOG_ESENSOR"},
        {3192, "_IDS_LOG_EMOTION"},        {3194, "_IDS_LOG_ZIDIRU_CONN"},
        {3197, "_IDS_LOG_TIME_SYNC"}};
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
    // The record has to be loaded before it is shown; without a site the page shows the record as
    // it stands, zeroed at first.
    LoadOptions();
    ShowRecord();
    return TRUE;
}

void CLogOptionsPage::LoadOptions()
{
    if (!m_pSite)
        return;
    CSetupInputScope input(*m_pSite, GetParent()); // the log window takes no clicks meanwhile
    // A successful load also refreshes the copy the site object keeps. When loading fails, that
    // kept copy is shown instead.
    if (m_pSite->LoadSetup(LOG_OPTIONS_SETUP, &m_record))
        m_pSite->KeepLogOptions(m_record);
    else
        m_pSite->GetLogOptions(&m_record);
}

void CLogOptionsPage::ShowRecord()
{
    CheckDlgButton(IDC_USE_DURATION, m_record.nLimitDays ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_DAYS, UINT(m_record.nDays), FALSE);
    // The days can be edited only while the limit is on, as OnUseDurationClick also ensures for
    // later clicks.
    GetDlgItem(IDC_DAYS)->EnableWindow(m_record.nLimitDays != 0);
    const int32_t* events = EventFields(m_record);
    for (int i = 0; i < CHECKS; ++i)
        CheckDlgButton(CHECK_IDS[i], events[i] ? BST_CHECKED : BST_UNCHECKED);
}

void CLogOptionsPage::ReadControls()
{
    m_record.nLimitDays = IsDlgButtonChecked(IDC_USE_DURATION) == BST_CHECKED;
    CString days;
    GetDlgItemText(IDC_DAYS, days);
    // The days are read even when the limit is off, so the number is saved with the record. An
    // empty field reads as 0.
    m_record.nDays = int32_t(strtol(days, nullptr, 10));
    int32_t* events = EventFields(m_record);
    for (int i = 0; i < CHECKS; ++i)
        events[i] = IsDlgButtonChecked(CHECK_IDS[i]) == BST_CHECKED;
}

void CLogOptionsPage::OnUseDurationClick()
{
    GetDlgItem(IDC_DAYS)->EnableWindow(IsDlgButtonChecked(IDC_USE_DURATION) == BST_CHECKED);
}

// Resets the page only; the site learns of it when SaveOptions runs. The record is cleared first,
// so the duration limit ends up off, with 7 shown in the disabled days field and every event box
// checked.
void CLogOptionsPage::SetDefaults()
{
    // This field has no control on the page, so its loaded value is carried across the reset and
    // goes back to the site unchanged.
    const int32_t reserved = m_record.nReserved;
    m_record = tagLOGOPTION{};
    m_record.nDays = kDefaultDays;
    int32_t* events = EventFields(m_record);
    for (int i = 0; i < CHECKS; ++i)
        events[i] = 1;
    m_record.nReserved = reserved;
    ShowRecord();
}

// The controls are read first, so m_record holds the operator's entries even when saving fails,
// and the page can be saved again. The kept copy is replaced only after the site has accepted the
// record.
BOOL CLogOptionsPage::SaveOptions()
{
    ReadControls();
    if (!m_pSite)
        return FALSE;
    CSetupInputScope input(*m_pSite, GetParent());
    if (!m_pSite->SaveSetup(LOG_OPTIONS_SETUP, &m_record))
    {
        // The site keeps its old options: so does the copy the station consults.
        AfxMessageBox(CLangManager::LoadString("_IDS_LOG_OPTIONS_SAVE_FAIL"), MB_OK);
        return FALSE;
    }
    // The audit record follows the copy as it is now: this very save is audited when it asks.
    m_pSite->KeepLogOptions(m_record);
    m_pSite->WriteAudit(AUDIT_MESSAGE);
    return TRUE;
}
