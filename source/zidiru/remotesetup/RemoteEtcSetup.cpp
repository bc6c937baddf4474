/*
 * Offers a site restart and a choice of screen division, and opens the station's own setup when
 * the modem link is a leased circuit. OnInitDialog asks the site for its model and fills
 * m_divisions and the combo box from it in the same order, so a list position is also an index
 * into the vector. The restart and division handlers act on the site at once, without waiting for
 * a Send. Without a setup site the page keeps its template texts and an empty list, and those two
 * handlers change nothing.
 */
#include "remotesetup/RemoteEtcSetup.h"

#include "afx/FileDialog.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "lang/LangManager.h"
#include "session/CommM.h"

namespace
{
// The modem link's line type of a leased circuit: such a station offers its own setup here.
constexpr int kLeasedCircuitLineType = 2;
// Pairs of description and pattern separated by bars, with two bars closing the list, as
// CFileDialog expects.
constexpr char kTransferFilter[] = "Upload Files(*.*)|*.*|All Files(*.*)|*.*||";
constexpr char kTransferExtension[] = "*.*";

// Builds the page in code instead of a resource. The combo box has no CBS_SORT style, and
// OnDivisionChange depends on that: sorted entries would no longer stand at their index in
// m_divisions.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(CRemoteEtcSetup::IDD, "Others");
    t.items.push_back({"BUTTON", "Restart Site", CRemoteEtcSetup::IDC_RESTART_SITE, 24, 24, 200, 30,
                       BS_PUSHBUTTON | WS_TABSTOP});
    t.items.push_back({"STATIC", "Screen Division", CRemoteEtcSetup::IDC_DIVISION_LABEL, 24, 78,
                       160, 18, SS_LEFT});
    t.items.push_back({"COMBOBOX", "", CRemoteEtcSetup::IDC_DIVISION, 24, 100, 200, 240,
                       CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    t.items.push_back({"BUTTON", "Setup Center", CRemoteEtcSetup::IDC_LOCAL_SETUP, 24, 150, 200, 30,
                       BS_PUSHBUTTON | WS_TABSTOP});
    t.items.push_back({"BUTTON", "Send File", CRemoteEtcSetup::IDC_TRANSFER_FILE, 24, 196, 200, 30,
                       BS_PUSHBUTTON | WS_TABSTOP});
    AddSetupPageFooter(t, CRemoteEtcSetup::IDC_SEND, "Send");
    return t;
}
// Must stay above the registrar, since statics of one source file are constructed in the order of
// their definitions.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CRemoteEtcSetup, CPropertyPage)
ON_BN_CLICKED(CRemoteEtcSetup::IDC_RESTART_SITE, OnRestartSite)
ON_CBN_SELCHANGE(CRemoteEtcSetup::IDC_DIVISION, OnDivisionChange)
ON_BN_CLICKED(CRemoteEtcSetup::IDC_LOCAL_SETUP, OnLocalSetup)
ON_BN_CLICKED(CRemoteEtcSetup::IDC_TRANSFER_FILE, OnTransferFile)
END_MESSAGE_MAP()

CRemoteEtcSetup::CRemoteEtcSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

// The sheet is disabled while the page asks the site for its model and fills itself, so each path
// after that point has to enable it again.
BOOL CRemoteEtcSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    CWnd* const sheet = g_pRemoteSetupSheet->GetSheetWnd();
    if (sheet)
        sheet->EnableWindow(FALSE);
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SEND);
    GetDlgItem(IDC_SEND)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_TRANSFER_FILE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_LOCAL_SETUP)
        ->ShowWindow(g_pCommM && g_pCommM->GetDialMode() == kLeasedCircuitLineType ? SW_SHOW
                                                                                   : SW_HIDE);
    if (!CEtcSetupModel::IsFullRightsLevel(site->GetRemoteFolder()))
        GetDlgItem(IDC_RESTART_SITE)->EnableWindow(FALSE);
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_SETUP_PAGE_CLOSE, "_IDS_REMOTE_OTHERS_C_BTN_CLOSE"},
        {IDC_SEND, "_IDS_REMOTE_OTHERS_C_BTN_SEND_DATA_FILE"},
        {IDC_HELP_BUTTON, "_IDS_REMOTE_OTHERS_C_BTN_HELP"},
        {IDC_TRANSFER_FILE, "_IDS_REMOTE_OTHERS_C_BTN_SEND_FILE"},
        {IDC_RESTART_SITE, "_IDS_REMOTE_OTHERS_C_BTN_RESTART_WIN"},
        {IDC_LOCAL_SETUP, "_IDS_REMOTE_OTHERS_C_BTN_SETUP_ZIDIRU"},
        {IDC_DIVISION_LABEL, "_IDS_STATIC_SETUP_SCREEN_DIVIDE"}};
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
    int model = 0;
    BOOL overlay = FALSE, unknown = TRUE;
    // When the site's model can't be had, m_divisions stays empty, the list has no entries and
    // OnDivisionChange finds no valid position.
    if (CEtcSetupModel::GetSiteModel(site, &model, &overlay, &unknown))
        m_divisions = CEtcSetupModel::GetDivisions(model, overlay, unknown);
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_DIVISION));
    // Entries are appended in vector order and none is selected, so the page doesn't show the
    // site's present division.
    for (const CEtcSetupModel::tagDIVISION& division : m_divisions)
        list->AddString(CLangManager::LoadString(division.pszKey));
    if (sheet)
        sheet->EnableWindow(TRUE);
    return TRUE;
}

// The question comes before the test for a site; any answer but Yes ends here.
void CRemoteEtcSetup::OnRestartSite()
{
    CSetupSite* const site = GetSetupSite();
    const CString caption = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : "";
    if (MessageBox(CLangManager::LoadString("_IDS_MSG_C_RESTART_SITE_WIN"), caption,
                   MB_YESNO | MB_ICONQUESTION) != IDYES ||
        !site)
        return;
    CEtcSetupModel::RestartSite(*site);
}

// Sends both the list position and the division's own value: the third entry gives position 2 and
// m_divisions[2].nData. GetCurSel is negative when nothing is selected, hence the lower bound.
void CRemoteEtcSetup::OnDivisionChange()
{
    CSetupSite* const site = GetSetupSite();
    const int position = static_cast<CComboBox*>(GetDlgItem(IDC_DIVISION))->GetCurSel();
    if (!site || position < 0 || position >= int(m_divisions.size()))
        return;
    CEtcSetupModel::ChangeDivision(*site, position, m_divisions[size_t(position)].nData);
}

void CRemoteEtcSetup::OnLocalSetup()
{
    if (g_pRemoteSetupConsole)
        g_pRemoteSetupConsole->OpenLocalSetup();
}

void CRemoteEtcSetup::OnTransferFile()
{
    // The framework's dialog leaves the program's current folder as it was.
    CFileDialog dialog(TRUE, kTransferExtension, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       kTransferFilter, this);
    // Cancelling keeps the path picked before.
    if (dialog.DoModal() == IDOK)
        m_strTransferPath = dialog.GetPathName();
}
