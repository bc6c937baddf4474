// The station's backups behind the console's Save command: the Backup dialog, the backup thread
// and its progress window. The console creates one link and its window once; the thread lives
// until the link ends. User-interface thread unless a method says otherwise.
#pragma once

#include "backup/BackupConsole.h"
#include "backup/SaveBackupLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBackupDlg;
class CBackupProgressDlg;
class CBackupThread;
class CWnd;

class CStationBackupLink : public CSaveBackupLink, private CBackupConsole
{
public:
    // The model name captions the messages; playData tells what the current play thread plays
    // (FALSE: nothing).
    CStationBackupLink(std::string strModelName, std::function<BOOL(tagPLAYDATAINFO*)> playData);
    // Stops a running backup and waits for its end.
    ~CStationBackupLink() override;

    // Creates the progress window over the console; FALSE when it could not be made.
    BOOL Create(CWnd* pConsole);
    // Asks a running backup to stop and waits for the thread's end, answering the windows'
    // messages meanwhile (the thread may be telling them of its end).
    void ExitBackupThread();

    INT_PTR RunBackupDialog(const tagDIALOGSETUP& setup, tagCHOICE* pChoice) override;
    void CancelBackupDialog() override;
    CString ReadClientInfo() override;
    BOOL IsBackupProcess() override;
    void StopBackup() override;
    int GetBackupType() override;
    void ShowBackupProgress() override;
    BOOL StartStationBackup(HWND hConsole, const tagPLAYDATAINFO& data, CQIFManager* pSiteInfo,
                            BOOL bPlainText, const BACKUP_SCHEDULE3& request,
                            const tagCHOICE* pAvi) override;
    // The end of a time backup onto a CD drive: its files go onto the disc (or the station's
    // packet-writing program is raised); a writer that is missing or fails is told.
    void RunCdFormatTool(HWND hWnd) override;

    CBackupThread* GetThread() const { return m_pBackupThread.get(); }
    CBackupProgressDlg* GetProgressWindow() const { return m_pBackupProgressDlg.get(); }
    // The caption and camera names an AVI backup burns into its pictures.
    static tagBACKUP_DATA_EX MakeDataEx(const tagCHOICE& avi,
                                        const std::vector<std::string>& titles);

private:
    // What the Backup dialog asks of the console.
    std::string GetModelName() override { return m_strModelName; }
    BOOL GetPlayDataInfo(tagPLAYDATAINFO* pInfo) override;
    void SetLastBackupKind(int nKind) override { m_nLastKind = nKind; }
    void WatchCdTool(HANDLE hProcess, int nJob) override;

    std::string m_strModelName;
    std::function<BOOL(tagPLAYDATAINFO*)> m_playData;
    std::unique_ptr<CBackupThread> m_pBackupThread;
    std::unique_ptr<CBackupProgressDlg> m_pBackupProgressDlg;
    CBackupDlg* m_pOpenBackupDlg = nullptr;
    // Of the last dialog's OK: the camera names and the chosen compressor's state.
    std::vector<std::string> m_titles;
    std::vector<BYTE> m_compressorState;
    int m_nLastKind = -1;
    // A time backup was started whose end has not run the CD writing tool yet.
    BOOL m_bCdWritePending = FALSE;
};
