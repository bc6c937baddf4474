/*
 * Joins the backup thread, its progress window and the Backup dialog for the console. The
 * constructor makes the thread; Create makes the window, hands it the thread and tells the thread
 * the window's handle. RunBackupDialog returns the operator's choices, which the console passes on
 * to StartStationBackup, while the camera titles and compressor state wait in members between the
 * two calls. A started time backup leaves a pending mark that RunCdFormatTool uses up once the
 * thread is no longer busy.
 */
#include "backup/StationBackupLink.h"

#include "backup/BackupDlg.h"
#include "backup/BackupProgressDlg.h"
#include "backup/BackupThread.h"
#include "backup/CdWriteTool.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/WaitWithMessagePump.h"
#include "win/Sync.h"
#include "win/TextField.h"

#include <algorithm>
#include <cstring>

namespace
{
// How long one look at the ending thread waits before the windows' messages are answered.
constexpr DWORD kExitPumpMs = 10;
} // namespace

// Members are initialised in the order of their declaration, so the name is already moved into
// m_strModelName when the thread is made from it; the parameter itself is empty or unspecified by
// then.
CStationBackupLink::CStationBackupLink(std::string strModelName,
                                       std::function<BOOL(tagPLAYDATAINFO*)> playData)
    : m_strModelName(std::move(strModelName)), m_playData(std::move(playData)),
      m_pBackupThread(std::make_unique<CBackupThread>(m_strModelName))
{
}

// The thread is brought to its end before the window goes, as it may still be sending messages
// there. The progress window object, declared after the thread it points to, is then destroyed
// first.
CStationBackupLink::~CStationBackupLink()
{
    ExitBackupThread();
    if (m_pBackupProgressDlg && m_pBackupProgressDlg->m_hWnd)
        m_pBackupProgressDlg->DestroyWindow();
}

BOOL CStationBackupLink::Create(CWnd* pConsole)
{
    m_pBackupProgressDlg = std::make_unique<CBackupProgressDlg>(pConsole);
    if (!m_pBackupProgressDlg->Create(m_pBackupThread.get(), pConsole))
    {
        // Dropping the object lets the null tests in the other methods treat a failed window as
        // none.
        m_pBackupProgressDlg.reset();
        return FALSE;
    }
    m_pBackupThread->SetProgressWindow(m_pBackupProgressDlg->m_hWnd);
    m_pBackupProgressDlg->SetMessageCaption(m_strModelName);
    return TRUE;
}

// Looks at the end event without waiting, then handles messages for a moment, and repeats with no
// time limit. A direct call can be followed by the destructor's, and a backup may never have run,
// so the event must read as signalled after StopBackup in those cases too, or this never returns.
void CStationBackupLink::ExitBackupThread()
{
    if (!m_pBackupThread)
        return;
    m_pBackupThread->StopBackup();
    // The thread may still post its end to the windows or wait on one of them.
    while (WaitForSingleObject(m_pBackupThread->GetEndEvent(), 0) != WAIT_OBJECT_0)
        WaitWithMessagePump(kExitPumpMs);
}

BOOL CStationBackupLink::GetPlayDataInfo(tagPLAYDATAINFO* pInfo)
{
    // Calling an empty std::function throws, so a link made without one answers FALSE.
    return m_playData ? m_playData(pInfo) : FALSE;
}

INT_PTR CStationBackupLink::RunBackupDialog(const tagDIALOGSETUP& setup, tagCHOICE* pChoice)
{
    CBackupDlg dlg(0, 0, &setup.zone, &setup.playPosition, nullptr);
    // Holds pointers into the strings of setup, not copies, so setup must stay unchanged while the
    // dialog uses them.
    std::vector<const char*> titles;
    for (const std::string& title : setup.astrTitles)
        titles.push_back(title.c_str());
    // A camera count of 0 becomes 1, and one above the number of titles is cut to that number.
    // clamp needs its lower bound not above the upper, so there has to be at least one title.
    dlg.SetCameraTitles(titles.data(), std::clamp(setup.nCameras, 1, int(titles.size())));
    dlg.SetRemoteSite(setup.bRemoteSite);
    dlg.SetAviToDrive(FALSE);
    dlg.SetConsole(this);
    dlg.SetSession(setup.bRemoteSite ? g_pServiceManager : nullptr);
    // The dialog lives on this stack frame. The pointer lets CancelBackupDialog reach it from a
    // message handled while the dialog runs, and it must be cleared as soon as RunModal returns.
    m_pOpenBackupDlg = &dlg;
    const INT_PTR result = dlg.RunModal(setup.nAllowedKinds);
    m_pOpenBackupDlg = nullptr;
    if (result != IDOK || !pChoice)
        return result;
    pChoice->nKind = dlg.GetBackupKind();
    pChoice->request = dlg.GetSchedule();
    // The AVI choices travel in the fields the console keeps for them.
    pChoice->nAviWidth = dlg.GetCaptionOffset().first;
    pChoice->nAviHeight = dlg.GetCaptionOffset().second;
    pChoice->nAviSize = dlg.GetCaptionPlace();
    pChoice->strCompressor = dlg.GetCaptionPattern();
    pChoice->nCompressor = dlg.GetCaptionFormat();
    // Kept for a later StartStationBackup, which receives no titles of its own. A cancelled dialog
    // leaves the previous ones in place.
    m_titles.assign(std::begin(setup.astrTitles), std::end(setup.astrTitles));
    m_compressorState = dlg.GetCompressorState();
    return result;
}

void CStationBackupLink::CancelBackupDialog()
{
    if (m_pOpenBackupDlg)
        m_pOpenBackupDlg->CancelDialog();
}

CString CStationBackupLink::ReadClientInfo()
{
    // Starts zeroed, so bytes the read does not fill end the text; strnlen covers text that fills
    // the whole array.
    BYTE bytes[BACKUP_CLIENT_INFO_SIZE] = {};
    CBackupDlg::ReadClientInfoFile(bytes);
    const char* text = reinterpret_cast<const char*>(bytes);
    return CString(std::string(text, strnlen(text, sizeof bytes)).c_str());
}

BOOL CStationBackupLink::IsBackupProcess()
{
    return m_pBackupThread->IsBackupProcess();
}

void CStationBackupLink::StopBackup()
{
    m_pBackupThread->StopBackup();
}

int CStationBackupLink::GetBackupType()
{
    return m_pBackupThread->GetBackupType();
}

void CStationBackupLink::ShowBackupProgress()
{
    if (m_pBackupProgressDlg && m_pBackupProgressDlg->m_hWnd)
        m_pBackupProgressDlg->ShowWindow(SW_SHOW);
}

tagBACKUP_DATA_EX CStationBackupLink::MakeDataEx(const tagCHOICE& avi,
                                                 const std::vector<std::string>& titles)
{
    // Starts zeroed, so camera names without a title stay empty; titles beyond the array are
    // dropped. The AVI width and height go back into the caption offsets RunBackupDialog took them
    // from, narrowed to 16 bits, so they must not exceed 32767.
    tagBACKUP_DATA_EX ex{};
    ex.nVersion = 1;
    ex.nCaptionX = int16_t(avi.nAviWidth);
    ex.nCaptionY = int16_t(avi.nAviHeight);
    ex.nCaptionPlace = avi.nAviSize;
    win::SetTextField(ex.szCaptionPattern, sizeof ex.szCaptionPattern, avi.strCompressor.c_str());
    for (size_t i = 0; i < titles.size() && i < std::size(ex.szCameraName); ++i)
        win::SetTextField(ex.szCameraName[i], sizeof ex.szCameraName[i], titles[i].c_str());
    return ex;
}

BOOL CStationBackupLink::StartStationBackup(HWND hConsole, const tagPLAYDATAINFO& data,
                                            CQIFManager* pSiteInfo, BOOL bPlainText,
                                            const BACKUP_SCHEDULE3& request, const tagCHOICE* pAvi)
{
    const std::string path(data.szDataPath, strnlen(data.szDataPath, sizeof data.szDataPath));
    if (!m_pBackupThread->Init(hConsole, nullptr, data.pConstitution, data.pIndexManager,
                               path.c_str(), data.siteSUID, data.nSourceKind, pSiteInfo,
                               bPlainText ? 1 : 0))
        return FALSE;
    if (!pAvi)
    {
        // The mark takes the result of the start, so a time backup that fails to start leaves
        // nothing pending for RunCdFormatTool.
        m_bCdWritePending = m_pBackupThread->StartBackup(request, nullptr);
        return m_bCdWritePending;
    }
    const tagBACKUP_DATA_EX ex = MakeDataEx(*pAvi, m_titles);
    return m_pBackupThread->StartBackup(request, &ex, m_compressorState);
}

void CStationBackupLink::WatchCdTool(HANDLE hProcess, int nJob)
{
    // The process handle passes to the progress window; without a window it is closed here so that
    // it does not leak.
    if (m_pBackupProgressDlg && m_pBackupProgressDlg->m_hWnd)
        m_pBackupProgressDlg->WatchCdTool(hProcess, nJob, 0);
    else if (hProcess)
        CloseHandle(hProcess);
}

void CStationBackupLink::RunCdFormatTool(HWND hWnd)
{
    // Only a time backup that ended done is on its way to a disc, and only once.
    if (!m_bCdWritePending || m_pBackupThread->IsBackupProcess())
        return;
    // Cleared before the tests below, so a backup that failed or did not go to a CD is not looked
    // at again. While the thread is still busy, the return above keeps the mark for a later call.
    m_bCdWritePending = FALSE;
    if (m_pBackupThread->GetBackupType() != BACKUP_TYPE_MEDIA ||
        m_pBackupThread->GetLastState() != BACKUP_STATE_DONE)
        return;
    const BACKUP_SCHEDULE3 schedule = *m_pBackupThread->ReferBackupSchedule();
    if (!IsCdBackup(KIND_BACKUP, schedule))
        return;
    const char cDrive = schedule.media[0].szDrive[0];
    // The leading :: picks the free function; without it the name would find this method.
    const CdToolStart start =
        ::RunCdFormatTool(CWnd::FromHandle(hWnd), cDrive, m_pBackupThread->GetSyncedFiles());
    switch (start.result)
    {
        case CdToolStart::STARTED:
            if (m_pBackupProgressDlg && m_pBackupProgressDlg->m_hWnd)
                m_pBackupProgressDlg->WatchCdTool(start.hProcess, CD_JOB_WRITE, cDrive);
            else
                CloseHandle(start.hProcess);
            break;
        // No process exists to watch in these two cases, so the failure is reported at once.
        case CdToolStart::MISSING:
        case CdToolStart::FAILED:
            ReportCdJob(hWnd, m_strModelName, CD_JOB_WRITE, cDrive,
                        start.result == CdToolStart::MISSING ? CdJobEnd::MISSING
                                                             : CdJobEnd::FAILED);
            break;
        case CdToolStart::PACKET_TOOL:
            break;
    }
}
