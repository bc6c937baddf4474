/*
 * A backup thread that warns the operator of a failed copy and copies the site's qsinfo.qif next
 * to the backup.
 */
#include "playback/BackupThread.h"

#include "afx/AfxWin.h"
#include "lang/LangManager.h"

CBackupThread::CBackupThread(std::string strCaption)
    : CQThreadBackup(nullptr), m_strCaption(std::move(strCaption))
{
}

CBackupThread::~CBackupThread()
{
    // Stopped here, while m_strCaption and this class's overrides still exist; by the time the
    // base destructor runs, both are gone.
    StopAndWait();
}

int CBackupThread::OnStateChange(int nState)
{
    if (m_bExit)
        return 0;
    if (nState == BACKUP_STATE_COPY_FAIL)
    {
        // A stop while the warning is up closes it, so a stop never waits for the operator.
        MessageBoxUntil(m_hOwner, CLangManager::LoadString("_IDS_MSG_COPY_FAIL"),
                        m_strCaption.c_str(), MB_TOPMOST | MB_ICONWARNING, GetBackupStopEvent());
    }
    return 0;
}

int CBackupThread::OnBackupHook(void* /*pArg*/)
{
    return 0;
}

BOOL CBackupThread::CopySiteInfoFile(char** ppszDestination)
{
    if (!ppszDestination || !*ppszDestination)
        return FALSE;
    const std::string source = m_strSourceFolder + "\\qsinfo.qif";
    const std::string target = std::string(*ppszDestination) + "\\qsinfo.qif";
    // The last FALSE lets CopyFileA overwrite a qsinfo.qif already in the destination.
    return CopyFileA(source.c_str(), target.c_str(), FALSE);
}
