// "Progress": how far the backup thread has come with a backup: a bar, a percentage, the time
// elapsed and the time left. The console keeps one, modeless and hidden until asked for; the
// backup thread tells it of each backup's start and end (WM_BACKUP_PROGRESS). Closing it only
// hides it. It also follows the CD writing tool the station started after a backup or from the
// Backup dialog, and tells the operator when it failed. UI thread only.
#pragma once

#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "tools/QTime.h"

#include <memory>
#include <string>

class CCdToolWatch;
class CQThreadBackup;

class CBackupProgressDlg : public CDialog
{
public:
    enum
    {
        IDD = 286,
        IDC_BAR = 1695,
        IDC_PERCENT = 1753,
        IDC_ELAPSED_LABEL = 1763,
        IDC_ELAPSED = 1752,
        IDC_LEFT_LABEL = 1764,
        IDC_LEFT = 1460,
    };
    static constexpr UINT_PTR TIMER_PROGRESS = 16;
    static constexpr UINT PROGRESS_INTERVAL_MS = 500;
    static constexpr int BAR_RANGE = 256;

    // What one look at the thread shows; the texts are empty where the previous ones stay.
    struct Figures
    {
        BOOL bUpdate;        // FALSE: the period is empty, nothing changes
        int nBar;            // 0 to BAR_RANGE
        std::string percent; // "0.0%" or "%3.1f%%"
        std::string elapsed; // "%02d:%02d:%02d.%03d", empty when no time has passed
        std::string left;    // the same form, empty when nothing is left to tell
    };
    // The figures for a backup of the period [start, end] at the frame time current, in pass
    // nPass of nPasses (each at least 1), dwElapsedMs after it started.
    static Figures Compute(const CQTime& start, const CQTime& end, const CQTime& current,
                           int nPasses, int nPass, DWORD dwElapsedMs);
    // "%02d:%02d:%02d.%03d" of milliseconds; the hours are not wrapped.
    static std::string FormatDuration(DWORD dwMs);

    explicit CBackupProgressDlg(CWnd* pParent);
    ~CBackupProgressDlg() override;
    // Keeps the thread, takes its schedule and creates the window (hidden).
    BOOL Create(CQThreadBackup* pThread, CWnd* pParent);
    // The caption of its messages (the model name).
    void SetMessageCaption(std::string strCaption) { m_strCaption = std::move(strCaption); }
    // Takes the process handle of a started CD writing job (CD_JOB_..., the CD drive of a
    // backup's write) and tells of its end.
    void WatchCdTool(HANDLE hProcess, int nJob, char cDrive);
    // Started CD writing jobs whose end has not been told yet.
    int GetCdToolsRunning() const { return m_nCdToolsRunning; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    LRESULT OnBackupProgress(WPARAM wParam, LPARAM lParam);
    // WM_CD_TOOL_DONE: wparam the job and the drive, lparam the tool's exit code.
    LRESULT OnCdToolDone(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    void OnStarted();
    void OnDone();
    void Refresh();
    void ShowTexts();

    CQThreadBackup* m_pThread = nullptr;
    DWORD m_dwStartTick = 0;
    std::string m_strPercent = "0.0%";
    std::string m_strElapsed = "00:00:00.000";
    std::string m_strLeft = "00:00:00.000";
    CProgressCtrl m_bar;
    std::string m_strCaption;
    std::unique_ptr<CCdToolWatch> m_pCdWatch;
    int m_nCdToolsRunning = 0;
};
