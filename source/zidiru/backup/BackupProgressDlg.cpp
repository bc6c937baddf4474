/*
 * Shows the progress of a backup that runs on another thread, in a window without a modal loop. A
 * started message notes the tick count and starts a timer; on each tick Refresh reads the thread's
 * period, current frame and pass, Compute turns them into figures, and the member strings carry
 * them to the controls. A done message stops the timer, fills in the final figures and hides the
 * window. CD tool processes take a separate path: they are watched through this window and
 * reported when they end.
 */
#include "backup/BackupProgressDlg.h"

#include "afx/Controls.h"
#include "backup/CdToolWatch.h"
#include "backup/CdWriteTool.h"
#include "lang/LangManager.h"
#include "qdb/QThreadBackup.h"
#include "win/System.h"
#include "win/Time.h"

#include <cstdio>

namespace
{
constexpr LONGLONG kCSecPerSecond = 100;
constexpr DWORD kMsPerHour = 3600000;
constexpr DWORD kMsPerMinute = 60000;
constexpr DWORD kMsPerSecond = 1000;

AFX_DLGTEMPLATE MakeTemplate()
{
    using D = CBackupProgressDlg;
    AFX_DLGTEMPLATE t{D::IDD, "Progress", 360, 130, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      0,      nullptr,    0,   {}};
    // Each call appends one control to t.items: position and size are given in the order x, y, cx,
    // cy.
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add(PROGRESS_CLASS, "", D::IDC_BAR, 12, 12, 270, 22, 0);
    add("STATIC", "0.0%", D::IDC_PERCENT, 290, 14, 60, 20, SS_RIGHT);
    add("STATIC", "Time elapsed", D::IDC_ELAPSED_LABEL, 12, 50, 140, 20, SS_LEFT);
    add("STATIC", "00:00:00.000", D::IDC_ELAPSED, 200, 50, 150, 20, SS_RIGHT);
    add("STATIC", "Time left", D::IDC_LEFT_LABEL, 12, 80, 140, 20, SS_LEFT);
    add("STATIC", "00:00:00.000", D::IDC_LEFT, 200, 80, 150, 20, SS_RIGHT);
    return t;
}
// Must stay above kRegistrar, which takes it as its argument: objects at namespace scope in one
// file are constructed from top to bottom.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CBackupProgressDlg, CDialog)
ON_MESSAGE(WM_BACKUP_PROGRESS, OnBackupProgress)
ON_MESSAGE(WM_CD_TOOL_DONE, OnCdToolDone)
ON_WM_TIMER()
END_MESSAGE_MAP()

std::string CBackupProgressDlg::FormatDuration(DWORD dwMs)
{
    // Hours are not wrapped into days. For example, 3725042 ms gives "01:02:05.042".
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", unsigned(dwMs / kMsPerHour),
                  unsigned(dwMs / kMsPerMinute % 60), unsigned(dwMs / kMsPerSecond % 60),
                  unsigned(dwMs % kMsPerSecond));
    return text;
}

// Works out the figures from its arguments alone. With a period of 600 s, two passes, the second
// pass 150 s in and 300000 ms elapsed, done is 750 of 1200: "62.5%" and "00:03:00.000" left. An
// empty string in the result means that the text on show should stay.
CBackupProgressDlg::Figures CBackupProgressDlg::Compute(const CQTime& start, const CQTime& end,
                                                        const CQTime& current, int nPasses,
                                                        int nPass, DWORD dwElapsedMs)
{
    Figures f{FALSE, 0, {}, {}, {}};
    const LONGLONG passes = nPasses < 1 ? 1 : nPasses;
    const LONGLONG pass = nPass < 1 ? 1 : nPass;
    const LONGLONG range = CQTime::GetDiffCSec(end, start) / kCSecPerSecond;
    if (range <= 0)
        return f; // an empty (or reversed) period has no progress to show
    LONGLONG done = CQTime::GetDiffCSec(current, start) / kCSecPerSecond;
    // Clamped before the earlier passes are added, so a frame ahead of the start cannot eat into
    // their share.
    if (done < 0)
        done = 0;
    done += (pass - 1) * range;
    const LONGLONG total = range * passes;
    f.bUpdate = TRUE;
    // Counted in whole seconds: MulDiv's 32 bits hold a period of over 60 years.
    f.nBar = done > total ? BAR_RANGE : MulDiv(int(done), BAR_RANGE, int(total));
    if (done == 0)
        f.percent = "0.0%";
    else
    {
        char text[32];
        std::snprintf(text, sizeof text, "%3.1f%%", double(done) * 100.0 / double(total));
        f.percent = text;
    }
    if (dwElapsedMs != 0)
        f.elapsed = FormatDuration(dwElapsedMs);
    if (done > total)
    {
        // A frame past the end (the last pass running over) leaves nothing, never less.
        f.left = FormatDuration(0);
        return f;
    }
    // Time left is elapsed * remaining / done, with 1 as divisor until a whole second is done.
    // MulDiv returns -1 on overflow, which the test below turns into "keep the old text".
    const int left = MulDiv(int(dwElapsedMs), int(total - done), done == 0 ? 1 : int(done));
    if (left > 0)
        f.left = FormatDuration(DWORD(left));
    return f;
}

CBackupProgressDlg::CBackupProgressDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CBackupProgressDlg::~CBackupProgressDlg() = default;

// Only the pointer is kept, and Refresh follows it on every tick, so the thread object must
// outlive the running timer.
BOOL CBackupProgressDlg::Create(CQThreadBackup* pThread, CWnd* pParent)
{
    m_pThread = pThread;
    return CDialog::Create(IDD, pParent);
}

BOOL CBackupProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Has to come before m_bar is used: OnStarted and Refresh reach the control through it.
    m_bar.SubclassDlgItem(IDC_BAR, this);
    SetDlgItemText(IDC_ELAPSED_LABEL, CLangManager::LoadString("_IDS_BK_PG_TIME_ELAPSED"));
    SetDlgItemText(IDC_LEFT_LABEL, CLangManager::LoadString("_IDS_BK_PG_TIME_LEFT"));
    ShowTexts();
    return TRUE;
}

void CBackupProgressDlg::OnCancel()
{
    // The base class is deliberately not called, since it would end the dialog; hidden, it still
    // gets the timer and messages.
    ShowWindow(SW_HIDE); // the backup goes on
}

LRESULT CBackupProgressDlg::OnBackupProgress(WPARAM wParam, LPARAM)
{
    if (wParam == BACKUP_PROGRESS_STARTED)
        OnStarted();
    else if (wParam == BACKUP_PROGRESS_DONE)
        OnDone();
    return 0;
}

// Job and drive travel in one WPARAM, job in the low word: job 2 on drive E is 0x00450002.
// OnCdToolDone unpacks them in the same way. The window must already exist, because the watcher is
// given its handle.
void CBackupProgressDlg::WatchCdTool(HANDLE hProcess, int nJob, char cDrive)
{
    if (!hProcess)
        return;
    if (!m_pCdWatch)
        m_pCdWatch = std::make_unique<CCdToolWatch>(m_hWnd);
    ++m_nCdToolsRunning;
    m_pCdWatch->Watch(hProcess, MAKEWPARAM(nJob, BYTE(cDrive)));
}

LRESULT CBackupProgressDlg::OnCdToolDone(WPARAM wParam, LPARAM lParam)
{
    --m_nCdToolsRunning;
    CWnd* pOwner = GetParent();
    // lParam 0 means that the tool succeeded. The report belongs to the parent window if there is
    // one, as this window may be hidden.
    ReportCdJob(pOwner ? pOwner->m_hWnd : m_hWnd, m_strCaption, LOWORD(wParam),
                char(HIWORD(wParam)), lParam == 0 ? CdJobEnd::DONE : CdJobEnd::FAILED);
    return 0;
}

void CBackupProgressDlg::OnStarted()
{
    SetWindowText(CLangManager::LoadString("_IDS_SZ_START"));
    m_dwStartTick = GetTickCount();
    m_bar.SetRange32(0, BAR_RANGE);
    SetTimer(TIMER_PROGRESS, PROGRESS_INTERVAL_MS, nullptr);
}

void CBackupProgressDlg::OnDone()
{
    // Stopped first, so that no further tick replaces the final figures set below.
    KillTimer(TIMER_PROGRESS);
    m_bar.SetPos(BAR_RANGE);
    m_strPercent = "100%";
    m_strLeft = "00:00:00.000";
    ShowTexts();
    SetWindowText(CLangManager::LoadString("_IDS_SZ_DONE"));
    ShowWindow(SW_HIDE);
}

void CBackupProgressDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_PROGRESS)
        Refresh();
}

void CBackupProgressDlg::Refresh()
{
    if (!m_pThread)
        return;
    // The thread changes these while it copies; each is read once, whole.
    const BACKUP_SCHEDULE3* schedule = m_pThread->ReferBackupSchedule();
    const CQTime start(schedule->nStartDay, schedule->nStartCSec);
    const CQTime end(schedule->nEndDay, schedule->nEndCSec);
    CQTime current;
    m_pThread->GetTimeFrameCurrent(&current);
    // The tick difference is unsigned, so it stays right when GetTickCount wraps during the
    // backup.
    const Figures f = Compute(start, end, current, m_pThread->m_nPassCount,
                              m_pThread->m_nPassCurrent, GetTickCount() - m_dwStartTick);
    if (!f.bUpdate)
        return;
    m_bar.SetPos(f.nBar);
    m_strPercent = f.percent;
    if (!f.elapsed.empty())
        m_strElapsed = f.elapsed;
    if (!f.left.empty())
        m_strLeft = f.left;
    ShowTexts();
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CBackupProgressDlg::ShowTexts()
{
    SetDlgItemText(IDC_PERCENT, m_strPercent.c_str());
    SetDlgItemText(IDC_ELAPSED, m_strElapsed.c_str());
    SetDlgItemText(IDC_LEFT, m_strLeft.c_str());
}
