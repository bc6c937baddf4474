/*
 * Builds the tabbed setup sheet for the site that is current when it opens and decides which pages
 * it offers. The constructors create the page objects and then add those that the site's version,
 * the station's mode and, on a user-managed site, the server's function rights permit.
 * OnInitDialog runs later, when the tabs exist: it greys tabs by the operator's level and the
 * site's version, sets the captions and opens the first enabled tab. The sheet owns its pages, and
 * from construction to destruction it is reachable through g_pRemoteSetupSheet. Closing it and
 * destroying it both delete the run's local password files.
 */
#include "remotesetup/RemoteSetupSheet.h"

#include "devicesetup/RemoteHardwareSetup.h"
#include "devicesetup/RemoteHardwareSetupEx.h"
#include "devicesetup/RemoteModemSetup.h"
#include "devicesetup/RemoteMotionSetup.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SessionSetupSite.h"
#include "lang/LangManager.h"
#include "protocol/SiteVersion.h"
#include "remotesetup/RemoteAudioSetup.h"
#include "remotesetup/RemoteControlTerminal.h"
#include "remotesetup/RemoteCopyright.h"
#include "remotesetup/RemoteCurrentScreen.h"
#include "remotesetup/RemoteDivideSetup.h"
#include "remotesetup/RemoteEtcSetup.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "remotesetup/RemoteScheduleSetup.h"
#include "remotesetup/RemoteSiteInfo.h"
#include "remotesetup/RemoteSystem.h"
#include "remotesetup/SetupPasswordFiles.h"
#include "remotesetup/UserManagementPage.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "tools/QProfile.h"

#include <algorithm>

namespace
{
// Site versions up to this one cannot take the recording page.
const char kLastVersionWithoutRecordingPage[] = "4.010 Patch 1";
const char kNewHardwarePageVersion[] = "4.120 Alpha4";
const char kAudioPageVersion[] = "4.030";
const char kDefaultCaption[] = "Setup";
// The miscellaneous tab of the Japanese variant: その他設定 in code page 932.
const char kJapaneseOthersCaption[] = "\x82\xBB\x82\xCC\x91\xBC\x90\xDD\x92\xE8";
// Cancel is hidden as well, but ShowCloseWithoutPages brings it back under another name when the
// sheet has no pages.
constexpr UINT kHiddenButtons[] = {IDOK, IDCANCEL, IDHELP};
// The Cancel button's name on a sheet without pages, where it is the only way out.
const char kCloseText[] = "Close";

CString Text(const char* key)
{
    return CLangManager::LoadString(key);
}

CRemoteSetupConsole* Console()
{
    return g_pRemoteSetupConsole;
}

// Puts a yes or no question to the console, given as a pointer to the member function. Without a
// console the answer is FALSE, so callers get the ordinary behaviour.
BOOL Ask(BOOL (CRemoteSetupConsole::*query)())
{
    return Console() && (Console()->*query)();
}
} // namespace

IMPLEMENT_DYNAMIC(CRemoteSetupSheet, CPropertySheet)

CRemoteSetupSheet::CRemoteSetupSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
    BuildPages();
}

CRemoteSetupSheet::CRemoteSetupSheet(CWnd* pParentWnd)
    : CRemoteSetupSheet(kDefaultCaption, pParentWnd, 0)
{
}

CRemoteSetupSheet::CRemoteSetupSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
    BuildPages();
}

CRemoteSetupSheet::~CRemoteSetupSheet()
{
    // However the sheet ended, no copy of the site's passwords or rights stays behind.
    if (!m_strRemoteFolder.empty())
        DeleteLocalPasswordFiles(m_strRemoteFolder);
    // Done here because the page members are destroyed before the base class's destructor runs,
    // and the window must not outlive them.
    if (m_hWnd)
        DestroyWindow();
    // Cleared only if it still points here, so that destroying this sheet does not cut off another
    // that has taken its place.
    if (g_pRemoteSetupSheet == this)
        g_pRemoteSetupSheet = nullptr;
}

// Just one of the two hardware pages is ever created, and the flag says which. It is valid only
// after CreatePages has run.
CPropertyPage* CRemoteSetupSheet::HardwarePage() const
{
    return m_bNewHardwarePage ? static_cast<CPropertyPage*>(m_pHardwareEx.get())
                              : static_cast<CPropertyPage*>(m_pHardware.get());
}

void CRemoteSetupSheet::BuildPages()
{
    // Set before the pages are created, so code that runs during their construction already finds
    // the sheet.
    g_pRemoteSetupSheet = this;
    m_pSetupSite = std::make_unique<CSessionSetupSite>(g_pServiceManager, this);
    if (g_pServiceManager)
        m_strRemoteFolder = g_pServiceManager->GetRemoteFolder();
    CreatePages();
    const int slot = g_nCurrentSite;
    // Both the flag and the client are required, because AddUserManagedPages uses the client
    // without a further check. A slot that has the flag but no client gets the ordinary pages.
    const bool userManaged =
        slot >= 0 && slot < MAX_SITE_SLOTS && g_abUserMgmtSite[slot] && g_apUserMgmtClient[slot];
    if (userManaged)
        AddUserManagedPages();
    else
        AddPages();
    if (!g_bLanMode)
        AddPage(m_pTerminal.get()); // keeps its template's caption
    if (m_pCopyright)
        AddPage(m_pCopyright.get());
    // Must be set before the sheet's window is created; it leaves out the Apply button.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

// Creates the pages without adding them. A member left null means that this site or console does
// not have the page, and the code that adds pages relies on that.
void CRemoteSetupSheet::CreatePages()
{
    BOOL overlay = FALSE;
    {
        // The lock covers just the reading of the site context; it is released before any page is
        // built.
        CSessionPoolLock pool;
        overlay = g_pSiteContext && g_pSiteContext->m_bOverlaySite;
    }
    m_pSiteInfo = std::make_unique<CRemoteSiteInfo>();
    m_bNewHardwarePage =
        g_pServiceManager && g_pServiceManager->IsSiteVersionAtLeast(kNewHardwarePageVersion);
    if (m_bNewHardwarePage)
        m_pHardwareEx = std::make_unique<CRemoteHardwareSetupEx>();
    else
        m_pHardware = std::make_unique<CRemoteHardwareSetup>();
    // The page asks the user-management server of the slot the sheet opened on.
    const int slot = g_nCurrentSite;
    // Outside the valid slots the page is given no client, which keeps the array from being read
    // out of range.
    m_pUserManagement = std::make_unique<CUserManagementPage>(
        slot >= 0 && slot < MAX_SITE_SLOTS ? g_apUserMgmtClient[slot] : nullptr);
    if (!overlay)
        m_pDivide = std::make_unique<CRemoteDivideSetup>();
    m_pModem = std::make_unique<CRemoteModemSetup>();
    // Without a session the version is unknown, and the page is left out just as for an older
    // site.
    m_bAudioPage = g_pServiceManager && g_pServiceManager->IsSiteVersionAtLeast(kAudioPageVersion);
    if (m_bAudioPage)
        m_pAudio = std::make_unique<CRemoteAudioSetup>();
    m_pMotion = std::make_unique<CRemoteMotionSetup>();
    m_pTerminal = std::make_unique<CRemoteControlTerminal>();
    m_pEtc = std::make_unique<CRemoteEtcSetup>();
    m_pSystem = std::make_unique<CRemoteSystem>();
    m_pCurrentScreen = std::make_unique<CRemoteCurrentScreen>();
    m_pSchedule = std::make_unique<CRemoteScheduleSetup>();
    if (Ask(&CRemoteSetupConsole::HasProductInfoPage) || Ask(&CRemoteSetupConsole::IsBrandVariant))
        m_pCopyright = std::make_unique<CRemoteCopyright>();
    m_pRecording = std::make_unique<CRemoteRecordingSetup>();
}

// Adds the pages that the server allows this user. The caller must have checked that the current
// slot is valid and has a client.
void CRemoteSetupSheet::AddUserManagedPages()
{
    CUserManagementClient* client = g_apUserMgmtClient[g_nCurrentSite];
    // Has to come before the table below, whose user administration entry reads the result.
    m_bUserManagementPage = client->CheckVersion() ? 1 : 0;
    const struct
    {
        int function;
        CPropertyPage* page;
        bool condition;
    } table[] = {
        {FN_HARDWARE, HardwarePage(), true},
        {FN_MOTION, m_pMotion.get(), true},
        {FN_RECORDING, m_pRecording.get(), true},
        {FN_SCHEDULE, m_pSchedule.get(), true},
        {FN_SCREEN_DIVISION, m_pDivide.get(), m_pDivide != nullptr},
        {FN_NETWORK, m_pModem.get(), true},
        {FN_SITE_INFORMATION, m_pSiteInfo.get(), true},
        {FN_USER_ADMINISTRATION, m_pUserManagement.get(), m_bUserManagementPage != 0},
        {FN_AUDIO, m_pAudio.get(), m_pAudio != nullptr},
    };
    // The table's order is the order of the tabs. A page needs both the user's right and its own
    // condition, and for the optional pages the condition keeps a null pointer from reaching
    // AddPage.
    for (const auto& entry : table)
        if (client->IsFunctionAllowed(entry.function) && entry.condition)
            AddPage(entry.page);
    // One function for both the system and the miscellaneous page.
    if (client->IsFunctionAllowed(FN_SYSTEM))
    {
        AddPage(m_pSystem.get());
        AddPage(m_pEtc.get());
    }
}

void CRemoteSetupSheet::AddPages()
{
    // The casts give the list a single element type, without which the compiler cannot deduce it.
    // Null entries, such as the division page of an overlay site, are skipped, and the user
    // management page is not offered here at all.
    for (CPropertyPage* page :
         {HardwarePage(), static_cast<CPropertyPage*>(m_pMotion.get()),
          static_cast<CPropertyPage*>(m_pRecording.get()),
          static_cast<CPropertyPage*>(m_pSchedule.get()),
          static_cast<CPropertyPage*>(m_pDivide.get()), static_cast<CPropertyPage*>(m_pModem.get()),
          static_cast<CPropertyPage*>(m_pSiteInfo.get()),
          static_cast<CPropertyPage*>(m_pAudio.get()), static_cast<CPropertyPage*>(m_pSystem.get()),
          static_cast<CPropertyPage*>(m_pEtc.get())})
        if (page)
            AddPage(page);
    m_bUserManagementPage = 0;
}

// Finds the caption by comparing the page with each member. Null is turned away first, since it
// would otherwise match a page that was not created. An empty result means that the tab keeps the
// caption it has.
CString CRemoteSetupSheet::CaptionOf(CPropertyPage* pPage) const
{
    if (!pPage)
        return CString();
    if (pPage == HardwarePage())
        return Text("_IDS_REMOTE_HARDWARE_SETUP_CAPTION");
    if (pPage == m_pMotion.get())
        return Text("_IDS_REMOTE_MOTION_CAPTION");
    if (pPage == m_pRecording.get())
        return Text("_IDS_REMOTE_RECORDING_CAPTION");
    if (pPage == m_pSchedule.get())
        return Text("_IDS_SETUP_SC_CAPTION");
    if (pPage == m_pDivide.get())
        return Text("_IDS_DIVIDE_SET_CAPTION");
    if (pPage == m_pModem.get())
        return Text(Ask(&CRemoteSetupConsole::UsesNetworkSetupCaption)
                        ? "_IDS_NETWORK_CONFIG_DLG_CAPTION"
                        : "_IDS_MODEM_CONFIG_DLG_CAPTION");
    if (pPage == m_pSiteInfo.get())
        return Text("_IDS_REMOTE_SITE_INFO_CAPTION");
    if (pPage == m_pUserManagement.get())
        return Text("_IDD_USER_MANAGEMENT_DIALOG_CAPTION");
    if (pPage == m_pAudio.get())
        return Text("_IDS_AUDIO_DLG_CAPTION");
    if (pPage == m_pSystem.get())
        return Text("_IDS_REMOTE_SYSTEM_CAPTION");
    if (pPage == m_pEtc.get())
        return Ask(&CRemoteSetupConsole::IsJapaneseVariant) ? CString(kJapaneseOthersCaption)
                                                            : Text("_IDS_REMOTE_OTHERS_CAPTION");
    if (pPage == m_pCopyright.get())
        return Text("_IDS_SETUP_COPYRIGHT_CAPTION");
    return CString();
}

void CRemoteSetupSheet::SetTabCaptions()
{
    // The tab control belongs to the sheet, so it has to be asked for, and it exists only once the
    // sheet's window does. Without one, the loop does not run.
    const HWND tabs = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
    for (int i = 0; tabs && i < GetPageCount(); ++i)
    {
        CString caption = CaptionOf(GetPage(i));
        if (caption.IsEmpty())
            continue; // the remote control page keeps its template's caption
        TCITEM item{};
        item.mask = TCIF_TEXT;
        // TCITEM wants a writable pointer, hence GetBuffer; the buffer must stay held until the
        // message has been handled.
        item.pszText = caption.GetBuffer();
        ::SendMessage(tabs, TCM_SETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        caption.ReleaseBuffer();
    }
}

int CRemoteSetupSheet::RightOf(CPropertyPage* pPage) const
{
    if (pPage && pPage == HardwarePage())
        return RIGHT_HARDWARE;
    if (pPage == m_pMotion.get() || pPage == m_pRecording.get())
        return RIGHT_MOTION;
    if (pPage == m_pSchedule.get())
        return RIGHT_SCHEDULE;
    if (pPage == m_pDivide.get())
        return RIGHT_SCREEN_DIVISION;
    if (pPage == m_pModem.get())
        return RIGHT_MODEM;
    if (pPage == m_pSiteInfo.get())
        return RIGHT_SITE_INFORMATION;
    if (pPage == m_pAudio.get())
        return RIGHT_AUDIO;
    if (pPage == m_pSystem.get())
        return RIGHT_SYSTEM;
    return RIGHT_ALWAYS;
}

// Ignores a page that was created but not added, for instance a recording page the user has no
// right to. The tab control is taken over only when first needed, so m_bTabCtrlInstalled stays
// false on a sheet where no tab was ever switched.
void CRemoteSetupSheet::EnableTab(CPropertyPage* pPage, BOOL bEnable)
{
    const int index = GetPageIndex(pPage);
    if (index < 0)
        return;
    if (!m_bTabCtrlInstalled)
        m_bTabCtrlInstalled = m_tabCtrl.Install(this) != FALSE;
    if (m_bTabCtrlInstalled)
        m_tabCtrl.EnableItem(index, bEnable);
}

// Only levels 2 and 3 have a rights file. For any other level text the result is null and the
// caller greys nothing.
const BYTE* CRemoteSetupSheet::LoadLevelRights(const CString& strLevel)
{
    const bool level2 = strLevel == SETUP_LEVEL2_TEXT;
    if (!level2 && strLevel != SETUP_LEVEL3_TEXT)
        return nullptr;
    // Mind the shift in numbers: level 2 goes to the User1 array and level 3 to User2.
    // GetLevelRights uses the same pairing. The returned pointer refers to the sheet's own member
    // and lives as long as the sheet.
    BYTE(&rights)[RIGHTS_SIZE] = level2 ? m_abUser1Rights : m_abUser2Rights;
    FetchRightsFile(*m_pSetupSite, this, level2 ? SITE_LEVEL2_RIGHTS : SITE_LEVEL3_RIGHTS, rights);
    return rights;
}

// A zero byte denies the page. RIGHT_ALWAYS is tested first because it is not an index into the
// array.
void CRemoteSetupSheet::GreyPages(const BYTE* pRights)
{
    for (int i = 0; i < GetPageCount(); ++i)
    {
        const int right = RightOf(GetPage(i));
        if (right != RIGHT_ALWAYS && !pRights[right])
            EnableTab(GetPage(i), FALSE);
    }
}

BOOL CRemoteSetupSheet::OnInitDialog()
{
    // The base class creates the buttons and tabs that all the following steps work on, so it goes
    // first.
    const BOOL result = CPropertySheet::OnInitDialog();
    for (UINT id : kHiddenButtons)
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    if (GetPageCount() == 0)
        ShowCloseWithoutPages();
    if (const BYTE* rights = LoadLevelRights(ReadSetupLevel()))
        GreyPages(rights);
    SetTitle(Text("_IDS_SZ_SITE_SETUP"));
    SetTabCaptions();
    // Byte by byte, as sites have always been told apart here: "4.010 Patch 1" and every text
    // sorting at or before it ("10.0" too) have no recording page to offer.
    if (g_pServiceManager &&
        !IsVersionTextBelow(kLastVersionWithoutRecordingPage, g_pServiceManager->GetSiteVersion()))
        EnableTab(m_pRecording.get(), FALSE);
    // Skips the tabs greyed above: with tabs 0 and 1 disabled, tab 2 opens. If nothing was greyed
    // the loop does not run and tab 0 opens; if all were, tab 0 opens too. Either way this
    // replaces the start page given to the constructor.
    int first = 0;
    while (m_bTabCtrlInstalled && first < GetPageCount() && !m_tabCtrl.IsItemEnabled(first))
        ++first;
    SetActivePage(first < GetPageCount() ? first : 0);
    return result;
}

// Deletes the password files at once instead of waiting for the destructor, which runs only after
// the modal loop has returned.
void CRemoteSetupSheet::CloseSheet()
{
    if (!m_strRemoteFolder.empty())
        DeleteLocalPasswordFiles(m_strRemoteFolder);
    EndSheet();
}

// Ends the dialogs that pages have open, then the sheet. Without the first step, a page dialog's
// modal loop would keep running on top of a sheet that is meant to be gone.
void CRemoteSetupSheet::EndSheet()
{
    // Innermost first: each dialog's loop returns before the one it runs over.
    for (auto it = m_pageDialogs.rbegin(); it != m_pageDialogs.rend(); ++it)
        (*it)->EndDialog(IDCANCEL);
    EndDialog(IDOK);
}

// Dialogs must be added in the order they open, because EndSheet walks the list backwards to reach
// the innermost first. The list does not own them, so each has to be removed before it is
// destroyed.
void CRemoteSetupSheet::AddPageDialog(CDialog* pDialog)
{
    if (pDialog)
        m_pageDialogs.push_back(pDialog);
}

void CRemoteSetupSheet::RemovePageDialog(CDialog* pDialog)
{
    // Removes every entry for the dialog, and changes nothing if it is not in the list.
    m_pageDialogs.erase(std::remove(m_pageDialogs.begin(), m_pageDialogs.end(), pDialog),
                        m_pageDialogs.end());
}

// With no pages there is no tab to work in, and OnInitDialog has just hidden all the buttons.
// Cancel is shown again as Close, and OnCommand turns its click into CloseSheet.
void CRemoteSetupSheet::ShowCloseWithoutPages()
{
    if (CWnd* button = GetDlgItem(IDCANCEL))
    {
        button->SetWindowText(kCloseText);
        button->ShowWindow(SW_SHOW);
    }
}

BOOL CRemoteSetupSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Reached from the button and from the Escape key, which sends the same command even while the
    // button is hidden.
    if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED)
    {
        CloseSheet();
        return TRUE;
    }
    // The OK button is hidden: its command comes only from Enter in a page's field, which must
    // not end the sheet and lose every page's unsent edits.
    if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED)
        return TRUE;
    return CPropertySheet::OnCommand(wParam, lParam);
}

CSetupSite* CRemoteSetupSheet::GetSetupSite()
{
    return m_pSetupSite.get();
}

// Hands out the sheet's own array, not a copy, so what the caller writes there changes the rights
// the sheet holds. Levels other than 2 and 3 give null.
BYTE* CRemoteSetupSheet::GetLevelRights(int nLevel)
{
    constexpr int kLevel2 = 2, kLevel3 = 3;
    return nLevel == kLevel2 ? m_abUser1Rights : nLevel == kLevel3 ? m_abUser2Rights : nullptr;
}
