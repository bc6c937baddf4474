/*
 * Carries one setup run from the password to the "Exit" record. Run blocks in modal loops, so
 * CloseSheet is called while Run is still on the stack: it only marks the run as ended, deletes
 * the password files and ends the open dialogs, and Run cleans up as its loops return. The sheet
 * and password dialog pointers show which stage is active and keep a second run from starting.
 */
#include "remotesetup/RemoteSetupLauncher.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupAudit.h"
#include "remotesetup/RemoteSetupSheet.h"
#include "remotesetup/SetupPasswordDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"

#include <sched.h>

BOOL g_bRemoteSetupRunning = FALSE;

namespace
{
const char kSheetCaption[] = "Setup Site";

// The range is checked before the slot is used as an index, as there may be no current site.
bool IsUserManagedSlot()
{
    return g_nCurrentSite >= 0 && g_nCurrentSite < MAX_SITE_SLOTS &&
           g_abUserMgmtSite[g_nCurrentSite];
}
} // namespace

CRemoteSetupLauncher::CRemoteSetupLauncher() = default;

// Defined here, where CRemoteSetupSheet is a complete type, as the unique_ptr member needs it to
// delete the sheet.
CRemoteSetupLauncher::~CRemoteSetupLauncher() = default;

CServiceManager* CRemoteSetupLauncher::SessionStillOpen(CServiceManager* pSession,
                                                        int nConnectionId)
{
    if (!pSession)
        return nullptr;
    // Compares pointers only: the session may have been destroyed during the modal run, so it must
    // not be read until it is found.
    const bool open = g_pServiceManager == pSession || FindSessionSlot(pSession) >= 0;
    // Only a live session is asked; a new one at the same address has another connection.
    return open && pSession->GetConnectionId() == nConnectionId ? pSession : nullptr;
}

BOOL CRemoteSetupLauncher::AskPassword()
{
    CSetupPasswordDlg dialog(nullptr);
    m_pPasswordDlg = &dialog;
    const BOOL accepted = dialog.DoModal() == IDOK;
    m_pPasswordDlg = nullptr;
    // A close from outside wins even over a password that was accepted.
    return accepted && !m_bClosed;
}

void CRemoteSetupLauncher::Run(CDibEx* pButtonSkin)
{
    if (m_pSheet || m_pPasswordDlg)
        return;
    m_bClosed = false;
    m_strRemoteFolder = g_pServiceManager ? g_pServiceManager->GetRemoteFolder() : std::string();
    if (!IsUserManagedSlot() && !AskPassword())
    {
        // No sheet is created on this path, so its destructor cannot delete the files.
        if (!m_strRemoteFolder.empty())
            DeleteLocalPasswordFiles(m_strRemoteFolder);
        return;
    }
    // The run belongs to the site it started on, whatever becomes current meanwhile.
    CServiceManager* const session = g_pServiceManager;
    const int connectionId = session ? session->GetConnectionId() : 0;
    WriteSetupAudit(session, "Enter");
    const UINT startPage = g_bLanMode ? START_PAGE_LAN : START_PAGE_PHONE;
    CWnd* parent = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetSetupParent() : nullptr;
    m_pSheet = std::make_unique<CRemoteSetupSheet>(kSheetCaption, parent, startPage);
    m_pSheet->m_pButtonSkin = pButtonSkin;
    g_bRemoteSetupRunning = TRUE;
    m_pSheet->DoModal();
    m_pSheet.reset();
    g_bRemoteSetupRunning = FALSE;
    WriteSetupAudit(SessionStillOpen(session, connectionId), "Exit");
}

void CRemoteSetupLauncher::CloseSheet()
{
    if (m_pSheet || m_pPasswordDlg)
    {
        m_bClosed = true;
        // The caller may hold its own box open before the modal loops return: no copy of the
        // site's passwords waits for that.
        if (!m_strRemoteFolder.empty())
            DeleteLocalPasswordFiles(m_strRemoteFolder);
    }
    if (m_pPasswordDlg)
        m_pPasswordDlg->EndDialog(IDCANCEL);
    if (m_pSheet)
    {
        // Takes no more input while its loop is ending. The sheet object itself is destroyed by
        // Run.
        if (m_pSheet->m_hWnd)
            m_pSheet->EnableWindow(FALSE);
        m_pSheet->EndSheet();
    }
    sched_yield();
}
