/*
 * Turns the outcome of a page's loads and sends into what the operator sees: enabled or disabled
 * controls and message boxes. Both load reports end in ReportSetupLoadFailedText, so they share
 * one caption and style.
 */
#include "devicesetup/SetupPageUi.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "lang/LangManager.h"

#include <cstring>

const char* const SETUP_LOAD_FAILED_KEY = "_IDS_SETUP_LOAD_FAILED";
const char* const SETUP_SEND_FAILED_KEY = "_IDS_SETUP_SEND_FAILED";
const char* const SETUP_SEND_UNCONFIRMED_KEY = "_IDS_SETUP_SEND_UNCONFIRMED";

void EnableSetupControls(CWnd& page, std::initializer_list<UINT> ids, BOOL bEnable)
{
    if (!page.m_hWnd)
        return;
    for (UINT id : ids)
        if (CWnd* control = page.GetDlgItem(int(id)))
            control->EnableWindow(bEnable);
}

void ShowSiteText(CWnd& page, UINT nID, size_t nMaxBytes)
{
    // A page whose window does not exist yet is treated like a missing control, and nothing is
    // set.
    CWnd* control = page.m_hWnd ? page.GetDlgItem(int(nID)) : nullptr;
    if (!control)
        return;
    AfxSetAnsiText(control->m_hWnd, TRUE);
    char name[16] = {};
    ::GetClassName(control->m_hWnd, name, sizeof name);
    const bool combo = std::strcmp(name, "COMBOBOX") == 0;
    control->SendMessage(combo ? CB_LIMITTEXT : EM_LIMITTEXT, WPARAM(nMaxBytes));
}

void ReportSetupLoadFailed(CWnd& page, LPCSTR pszKey)
{
    ReportSetupLoadFailedText(page, CLangManager::LoadString(pszKey));
}

void ReportSetupLoadFailedText(CWnd& page, const CString& strText)
{
    // Without a console the caption is an empty string.
    const CString caption =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString();
    page.MessageBox(strText, caption, MB_OK | MB_ICONWARNING);
}

BOOL ReportSetupSendResult(const CSetupPageModel::tagSENDRESULT& result, LPCSTR pszFailedKey)
{
    // Items that never loaded are no failure here. With 1 refused and 2 unanswered the
    // pszFailedKey text is shown; with 0 and 2, the unconfirmed one.
    if (!result.Failed())
        return TRUE;
    // A refusal is certain; a store that went unanswered may have been made after all.
    const LPCSTR key = result.nFailed > 0 ? pszFailedKey : SETUP_SEND_UNCONFIRMED_KEY;
    AfxMessageBox(CLangManager::LoadString(key), MB_OK | MB_ICONWARNING);
    return FALSE;
}
