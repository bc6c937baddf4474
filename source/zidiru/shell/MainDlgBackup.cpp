// The console's backups: the station's backup link (the Backup dialog, the backup thread and its
// progress window) made once at start, asked before the program ends, and ended with it.
#include "shell/MainDlg.h"

#include "backup/StationBackupLink.h"
#include "lang/LangManager.h"
#include "playthreads/PlayThreadZidiruRemote.h"

void CMainDlg::CreateBackupLink()
{
    auto link =
        std::make_unique<CStationBackupLink>(std::string(GetModelName()),
                                             [this](tagPLAYDATAINFO* pInfo)
                                             {
                                                 if (!m_pPlayThread)
                                                     return FALSE;
                                                 *pInfo = m_pPlayThread->GetCurrentPlayDataInfo();
                                                 return TRUE;
                                             });
    if (link->Create(this))
        m_pBackupLink = std::move(link);
}

BOOL CMainDlg::AskToStopBackup()
{
    if (!m_pBackupLink || !m_pBackupLink->IsBackupProcess())
        return TRUE;
    const CString caption = GetModelName();
    ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_OTHER_BACKUP_WORKING"), caption,
                 MB_OK | MB_TOPMOST);
    if (::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_STOP_BACKUP_WORKING"), caption,
                     MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return FALSE;
    m_pBackupLink->StopBackup();
    return TRUE;
}

void CMainDlg::ExitBackupThread()
{
    // The link's end stops a running backup and waits for the thread.
    m_pBackupLink.reset();
}
