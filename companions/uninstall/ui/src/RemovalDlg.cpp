/*
 * Asks for confirmation, then runs the removal on a second thread behind a modal progress dialog
 * and reports the outcome. The worker and the dialog share one status object: the worker writes
 * its text and count there and posts a message, and the dialog's handler reads them back on the UI
 * thread. In the other direction the dialog only raises the stop flag. A done, error or stopped
 * message leads to the join and closes the dialog, whose result chooses the final text.
 */
#include "uninstallui/RemovalDlg.h"

#include "uninstall/RemovalTexts.h"
#include "uninstall/RemovalWorker.h"

namespace
{
// Dialog 129 is 235 x 37 dialog units in "MS Sans Serif" 8, whose units are 1.5 pixels across
// and 1.625 down.
constexpr int DluX(int units)
{
    return units * 3 / 2;
}
// Both conversions multiply before dividing and drop the fraction: 37 units down give 481 / 8 = 60
// pixels, 235 across give 705 / 2 = 352.
constexpr int DluY(int units)
{
    return units * 13 / 8;
}

const AFX_DLGTEMPLATE g_removalTemplate = {
    IDD_REMOVAL,
    "Uninstall",
    DluX(235),
    DluY(37),
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
    0,
    "MS Sans Serif",
    8,
    {
        {PROGRESS_CLASS, "", IDC_REMOVAL_PROGRESS, DluX(7), DluY(19), DluX(221), DluY(11), 0},
        {"STATIC", "filelist", IDC_REMOVAL_TEXT, DluX(7), DluY(7), DluX(221), DluY(8), SS_LEFT},
    }};
const AFX_DLGTEMPLATE_REGISTRAR g_removalRegistrar(g_removalTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CRemovalDlg, CDialog)
ON_MESSAGE(WM_REMOVAL_STATUS, OnRemovalStatus)
END_MESSAGE_MAP()

CRemovalDlg::CRemovalDlg(std::string installDir, std::string productName, CWnd* pParent)
    : CDialog(IDD_REMOVAL, pParent), m_strInstallDir(std::move(installDir)),
      m_strProductName(std::move(productName))
{
}

CRemovalDlg::~CRemovalDlg()
{
    // Destroying a std::thread that is still joinable ends the process, and the worker uses
    // m_status, so it must be over before the members go. After Finish there is nothing left to
    // join.
    if (m_worker.joinable())
    {
        m_status.bStopRequested = true;
        m_worker.join();
    }
}

void CRemovalDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REMOVAL_PROGRESS, m_progress);
}

BOOL CRemovalDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The worker posts to this handle, so it has to be set before the thread starts.
    m_status.hDlg = m_hWnd;
    StartRemovalThread();
    return TRUE;
}

void CRemovalDlg::StartRemovalThread()
{
    // The delay goes along as a copy, so the thread never reads the dialog's public member.
    m_worker = std::thread(&CRemovalDlg::RemovalThreadProc, this, m_dwLineDelayMs);
}

void CRemovalDlg::RemovalThreadProc(DWORD dwLineDelayMs)
{
    CRemovalWorker worker(m_status, m_strInstallDir, m_strProductName);
    worker.m_dwLineDelayMs = dwLineDelayMs;
    // The line delay caps the other pauses too: with 0 the worker does not pause at all.
    worker.m_dwPostDelayMs = std::min<DWORD>(dwLineDelayMs, worker.m_dwPostDelayMs);
    worker.m_dwRangeDelayMs = std::min<DWORD>(dwLineDelayMs * 10, worker.m_dwRangeDelayMs);
    worker.Run();
}

void CRemovalDlg::OnOK()
{
    // Enter must not close the window over a removal in progress, nor call it done.
    if (!Running())
        CDialog::OnOK();
}

void CRemovalDlg::OnCancel()
{
    if (Running())
    {
        // The worker stops after the entry in hand and says so; the dialog closes then.
        m_status.bStopRequested = true;
        SetDlgItemText(IDC_REMOVAL_TEXT, "Stopping...");
        return;
    }
    CDialog::OnCancel();
}

void CRemovalDlg::Finish(int nResult)
{
    // Set first, so that Running() is false and any status message still queued is ignored. The
    // join cannot deadlock, because the worker posts its messages and does not wait for the UI
    // thread.
    m_bFinished = true;
    m_worker.join(); // it has posted its last message and is ending
    EndDialog(nResult);
}

LRESULT CRemovalDlg::OnRemovalStatus(WPARAM wParam, LPARAM lParam)
{
    if (m_bFinished)
        return 0;
    switch (wParam)
    {
        case kRemovalDone:
        {
            int lower = 0, upper = 0;
            m_progress.SendMessage(PBM_GETRANGE, FALSE, 0);
            upper = static_cast<int>(m_progress.SendMessage(PBM_GETRANGE, FALSE, 0));
            (void)lower;
            // The range counts lines, but nProcessed leaves out lines that are not entries, so the
            // bar may still be short of its end here.
            m_progress.SetPos(upper);
            if (m_dwCloseDelayMs)
                Sleep(m_dwCloseDelayMs);
            Finish(IDOK);
            break;
        }
        case kRemovalError:
            MessageBox(m_status.Text().c_str(),
                       RemovalText(IDS_REMOVE_ERROR, m_strProductName).c_str(),
                       MB_ICONEXCLAMATION | MB_OK);
            Finish(IDCANCEL);
            break;
        case kRemovalStopped:
            // An error also ends with IDCANCEL; this flag tells the two apart.
            m_bStopped = true;
            Finish(IDCANCEL);
            break;
        case kRemovalStep:
            SetDlgItemText(IDC_REMOVAL_TEXT, m_status.Text().c_str());
            // The position is the running total, not one step per message, so messages handled
            // late still show the current count.
            m_progress.SetPos(static_cast<int>(m_status.nProcessed.load()));
            break;
        case kRemovalRange:
            // The whole count: a list may have more lines than a 16-bit range holds.
            m_nLines = static_cast<DWORD>(lParam);
            m_progress.SetRange32(0, static_cast<int>(std::min<LPARAM>(lParam, INT_MAX)));
            break;
        default:
            break;
    }
    return 0;
}

bool RunUninstall(const std::string& installDir, const std::string& productName,
                  DWORD dwLineDelayMs, DWORD dwCloseDelayMs)
{
    std::string caption = RemovalText(IDS_REMOVE_CAPTION, productName);
    if (MessageBox(nullptr, RemovalText(IDS_REMOVE_QUESTION, productName).c_str(), caption.c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    CRemovalDlg dialog(installDir, productName);
    dialog.m_dwLineDelayMs = dwLineDelayMs;
    dialog.m_dwCloseDelayMs = dwCloseDelayMs;
    // A stop requested during the last entry still ends as done, since the worker looks at the
    // flag only after reading a further line.
    bool ok = dialog.DoModal() == IDOK;
    std::string result = RemovalText(ok ? IDS_REMOVE_DONE : IDS_REMOVE_FAILED, productName);
    if (dialog.WasStopped())
        result += "\nThe removal was stopped after " + std::to_string(dialog.Processed()) +
                  " entries of a list of " + std::to_string(dialog.Lines()) +
                  " lines; run the uninstaller again to remove the rest.";
    MessageBox(nullptr, result.c_str(), caption.c_str(), MB_OK);
    return ok;
}
