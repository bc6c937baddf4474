// The console's small commands: the backup animation while a backup runs (and its double click
// showing the backup's progress), the two-way audio program of the current site, the console's
// own minimise and maximise buttons and its size handling. User-interface thread.
#include "shell/MainDlg.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/ProcessManager.h"
#include "ctrl/QAnimateCtrl.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "qdb/QThreadBackup.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "shell/MainApp.h"

namespace
{
constexpr UINT kMinimizeButton = 1191;
// Where the animation plays, in console client pixels.
constexpr RECT kAnimationRect{433, 5, 433 + 37, 5 + 19};
constexpr DWORD kAnimationStyle = WS_CHILD | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY;
// The two-way audio program runs above the others: its sound must not break up.
constexpr DWORD kHighPriorityClass = 0x80;
// The backup kind whose progress window the animation's double click shows.
constexpr int kRecordedDataBackup = 1;
// The console's backup thread starts and stops the animation as its source A.
static_assert(CMainDlg::WM_BACKUP_ANIMATION == WM_BACKUP_NOTICE &&
              CMainDlg::BACKUP_SOURCE_A == BACKUP_NOTICE_SOURCE &&
              CMainDlg::BACKUP_STARTS == BACKUP_NOTICE_STARTS &&
              CMainDlg::BACKUP_STOPS == BACKUP_NOTICE_STOPS);

// An address the program's command line would split or quote differently: no host name or
// address holds one of these.
bool IsPlainAddress(const std::string& strAddress)
{
    return strAddress.find_first_of(" \t\"\\") == std::string::npos;
}

// A command line's program name ends at its first quote, whatever stands before it: a path
// holding one would be read as a shorter name and arguments of the folder's words.
bool CanQuoteProgramPath(const CString& path)
{
    return path.Find('"') < 0;
}
} // namespace

LRESULT CMainDlg::OnBackupAnimation(WPARAM wParam, LPARAM lParam)
{
    if (wParam != BACKUP_SOURCE_A && wParam != BACKUP_SOURCE_B)
        return 0;
    int& mine = wParam == BACKUP_SOURCE_A ? m_bBackupAnimation101 : m_bBackupAnimation102;
    const int other = wParam == BACKUP_SOURCE_A ? m_bBackupAnimation102 : m_bBackupAnimation101;
    if (lParam == BACKUP_STARTS)
    {
        ShowBackupAnimation();
        mine = 1;
    }
    else if (lParam == BACKUP_STOPS)
    {
        if (!other)
            HideBackupAnimation();
        mine = 0;
    }
    return 0;
}

void CMainDlg::ShowBackupAnimation()
{
    if (!m_hWnd)
        return;
    if (!m_pBackupAnimation)
        m_pBackupAnimation = std::make_unique<CQAnimateCtrl>();
    if (!m_pBackupAnimation->m_hWnd &&
        !m_pBackupAnimation->Create(kAnimationStyle, kAnimationRect, this, IDC_BACKUP_ANIMATION))
        return;
    // Without its clip the control is shown empty.
    if (m_pBackupAnimation->Open(g_strImageFolder + "\\Backup.avi"))
        InvalidateRect(&kAnimationRect, TRUE);
    m_pBackupAnimation->ShowWindow(SW_SHOW);
}

void CMainDlg::HideBackupAnimation()
{
    if (m_nCdToolOption == 1 && m_pBackupLink)
        m_pBackupLink->RunCdFormatTool(m_hWnd);
    if (m_pBackupAnimation && m_pBackupAnimation->m_hWnd)
    {
        m_pBackupAnimation->ShowWindow(SW_HIDE);
        m_pBackupAnimation->Close();
    }
    if (m_hWnd)
        InvalidateRect(&kAnimationRect, TRUE);
}

BOOL CMainDlg::IsBackupAnimationShown() const
{
    return m_pBackupAnimation && m_pBackupAnimation->m_hWnd &&
           m_pBackupAnimation->IsWindowVisible();
}

LRESULT CMainDlg::OnCtrlNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDC_BACKUP_ANIMATION && lParam == WM_LBUTTONDBLCLK && m_pBackupLink &&
        m_pBackupLink->GetBackupType() == kRecordedDataBackup)
        m_pBackupLink->ShowBackupProgress();
    return 0;
}

void CMainDlg::OnTwoWayAudio()
{
    m_pProcessManager->KillProcess();
    const CString folder = GetWorkingFolder().c_str();
    CString program;
    program.Format("%s\\p2p.exe", folder.GetString());
    std::string address;
    {
        CSessionPoolLock pool;
        if (g_pServiceManager)
            address = g_pServiceManager->GetSiteAddress();
    }
    CString commandLine;
    commandLine.Format("\"%s\" CLIENT %s", program.GetString(), address.c_str());
    if (IsPlainAddress(address) && CanQuoteProgramPath(program) &&
        m_pProcessManager->CreateProcessA(program, folder, commandLine, 1, kHighPriorityClass,
                                          m_hWnd))
        return;
    ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_CALL_FAIL"), GetModelName(), MB_OK);
}

BOOL CMainDlg::IsChildProgramRunning() const
{
    return m_pProcessManager && m_pProcessManager->IsRun();
}

void CMainDlg::StopChildProgram()
{
    if (IsChildProgramRunning())
        m_pProcessManager->KillProcess();
}

void CMainDlg::OnMinimize()
{
    if (CSkinButton* button = ConsoleButton(kMinimizeButton))
        button->ReleasePress();
    CDisplayManager* display = m_pDisplayManager;
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    if (view && view->m_hWnd && view->IsWindowVisible())
        return;
    ShowWindow(SW_SHOWMINIMIZED);
}

void CMainDlg::OnMaximize()
{
    if (IsIconic())
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, CONSOLE_WIDTH, CONSOLE_HEIGHT, 0);
}

void CMainDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Minimised (1) and maximise-show (3) bring the console back into view.
    if (nType & 1)
        ShowWindow(SW_SHOW);
}
