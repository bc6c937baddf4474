/*
 * Assembles the setup sheet from four pages that are its own members and so live as long as it
 * does. Every constructor leads to a single AddPages call before the window exists; OnInitDialog
 * later replaces the tab texts with those of the current language.
 */
#include "shell/SetupSheet.h"

#include "afx/CommCtrl.h"
#include "lang/LangManager.h"
#include "shell/OemProfile.h"

IMPLEMENT_DYNAMIC(CSetupSheet, CPropertySheet)

CSetupSheet::CSetupSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
    AddPages();
}

CSetupSheet::CSetupSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
    AddPages();
}

// Delegates to the text caption constructor, which already adds the pages; adding them here too
// would double them.
CSetupSheet::CSetupSheet(CWnd* pParentWnd) : CSetupSheet(DEFAULT_CAPTION, pParentWnd, 0) {}

void CSetupSheet::AddPages()
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_modem.SetSheet(this);
    AddPage(&m_about);
    AddPage(&m_general);
    AddPage(&m_modem);
    AddPage(&m_others);
}

void CSetupSheet::SetReconnectLock(BOOL bLock)
{
    m_general.SetReconnectLock(bLock);
}

BOOL CSetupSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    if (CWnd* help = GetDlgItem(IDHELP))
        help->ShowWindow(SW_HIDE);
    CString about = CLangManager::LoadString("_IDS_ABOUTBOX_CAPTION");
    // The model name takes the place of "**"; without a profile the mark is just removed.
    about.Replace("**", g_pOemProfile ? g_pOemProfile->GetModelName() : CString());
    // Tabs are addressed by position, so this order must match the AddPage calls.
    const CString captions[] = {about, CLangManager::LoadString("_IDS_SETUP_QD2000_CAPTION"),
                                CLangManager::LoadString("_IDS_SETUP_MODEM_CAPTION"),
                                CLangManager::LoadString("_IDS_SETUP_OTHERS_CAPTION")};
    const HWND tabs = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
    for (int i = 0; i < int(std::size(captions)) && tabs; ++i)
    {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(captions[i]));
        ::SendMessage(tabs, TCM_SETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    return result;
}
