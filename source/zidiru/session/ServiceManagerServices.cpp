// Small services of CServiceManager: restart, screen division, clock, capabilities, text and
// result requests, backup size, the site's event log, and the local PTZ specification copy.
#include "session/ServiceManager.h"
#include "setup/BackupRecords.h"

#include "afx/Debug.h"
#include "afx/SingleLock.h"
#include "session/ProtocolTimeout.h"
#include "session/ProtocolTrace.h"
#include "session/SessionMessages.h"
#include "protocol/SiteCommands.h"
#include "session/SessionConsole.h"
#include "session/LogBatch.h"
#include "protocol/KeyValueText.h"
#include "session/SiteLogin.h"
#include "qdb/QUtilConfig.h"
#include "win/Message.h"
#include "win/Path.h"
#include "win/TextField.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <unistd.h>

// Sends one command on the control link with its data in part 2 and part 1 left empty. TRUE means
// only that the link took the packet (Send returned 0); an answer from the site comes later
// through DispatchServiceReply.
BOOL CServiceManager::SendControl(int nCommand, const void* pPart2, int nLength2)
{
    return m_controlLink.Send(nCommand, nullptr, 0, pPart2, nLength2, FALSE, nullptr) == 0;
}

BOOL CServiceManager::RestartSite()
{
    return SendControl(SITE_CMD_RESTART, nullptr, 0);
}

BOOL CServiceManager::ChangeScreenDivision(int nDivision)
{
    if (nDivision < 0 || nDivision > 99)
        return FALSE; // two characters are all the site reads
    char text[3];
    // The width of 2 pads a single digit with a blank, so 4 goes out as " 4" and 16 as "16". The
    // range check above keeps the text within the three bytes, and the closing NUL is sent too.
    snprintf(text, sizeof text, "%2d", nDivision);
    return SendControl(SITE_CMD_SCREEN_DIVISION, text, sizeof text);
}

// Only asks: nothing waits here. The answer comes in as SITE_CMD_CLOCK_DATA, which stores the time
// and raises the flag that TakeSiteTime looks at.
BOOL CServiceManager::RequestSiteTime()
{
    return SendControl(SITE_CMD_CLOCK_GET, nullptr, 0);
}

// Hands out a received site time once. The flag is cleared under the lock even when pTime is null,
// so a second call returns FALSE until the site sends its clock again.
BOOL CServiceManager::TakeSiteTime(SYSTEMTIME* pTime)
{
    CSingleLock resultLock(&m_csResult, TRUE);
    const BOOL bReceived = m_bSiteTimeReceived;
    if (bReceived && pTime)
        *pTime = m_stSiteTime;
    m_bSiteTimeReceived = FALSE;
    return bReceived;
}

BOOL CServiceManager::SetSiteTime(const SYSTEMTIME& time)
{
    // Counted before it leaves: the answer may arrive before the send returns.
    ++m_nClockSetsWaiting;
    // No answer will come for a setting that was not sent, so its count is taken back. Left
    // standing, it would let a later unasked clock notice pass as the answer to this one.
    if (!SendControl(SITE_CMD_CLOCK_SET, &time, sizeof time))
        TakeWaitingClockSet();
    return TRUE;
}

// Takes one waiting clock setting off the count; FALSE when none waits. The count is lowered only
// from a value seen above zero, so two threads taking the last one cannot bring it to -1.
BOOL CServiceManager::TakeWaitingClockSet()
{
    int waiting = m_nClockSetsWaiting;
    // A failed exchange reloads `waiting` with the present count, so the loop tests the new value
    // before it tries again.
    while (waiting > 0)
        if (m_nClockSetsWaiting.compare_exchange_weak(waiting, waiting - 1))
            return TRUE;
    return FALSE;
}

void CServiceManager::DropUnaskedNotice(int nCommand)
{
    // A site may repeat such a notice without end: one line says it does.
    if (!m_bUnaskedNoticeTraced.exchange(1))
        TraceProtocolError("site in slot %d: notice %d not asked for (or told already); "
                           "dropped, and the like after it",
                           m_nSiteIndex.load(), nCommand);
}

BOOL CServiceManager::ApplySetupFiles()
{
    SendControl(SITE_CMD_SETUP_APPLY, nullptr, 0);
    return TRUE;
}

// Sends a request answered on the result events and waits for it. One at a time per session.
BOOL CServiceManager::RequestResult(int nCommand, const void* pPart2, int nLength2)
{
    CSingleLock requestLock(m_fileTransfer.GetRequestLock(), TRUE);
    // Both events are cleared before the request leaves. A late answer to an earlier request that
    // timed out, or a cancel that nobody waited for, would otherwise end this wait at once.
    ResetEvent(m_hResultSuccess);
    ResetEvent(m_hResultFailure);
    BOOL bOk = FALSE;
    if (SendControl(nCommand, pPart2, nLength2))
        bOk = WaitResult();
    return bOk;
}

// Waits until DispatchServiceReply or CancelServiceWaits sets one of the two events, or the time
// runs out. Only the success event gives TRUE; a refusal, a cancel and a timeout all look the same
// to the caller.
BOOL CServiceManager::WaitResult()
{
    ASSERT(!IsRunThread()); // the session thread dispatches the result it waits for
    const HANDLE events[2] = {m_hResultSuccess, m_hResultFailure};
    // Either event ends the wait. If both are set, the lower index is reported, so success wins
    // over failure.
    const DWORD dwWait = WaitForMultipleObjects(2, events, FALSE, ProtocolTimeout(30000));
    ResetEvent(m_hResultSuccess);
    ResetEvent(m_hResultFailure);
    return dwWait == WAIT_OBJECT_0;
}

// Sends a 16-byte block and returns the first four bytes of the result data as an int.
// OnResultReply stores that data before it sets the success event, so it is there when
// RequestResult returns TRUE.
BOOL CServiceManager::RequestResultBlock(const BYTE* pBlock16, int* pnResult)
{
    if (!pBlock16 || !pnResult || !RequestResult(SITE_CMD_RESULT_REQUEST, pBlock16, 16))
        return FALSE;
    CSingleLock resultLock(&m_csResult, TRUE);
    // A site can report success with less than four bytes of data; that counts as a failure here
    // and leaves *pnResult untouched.
    const BOOL bOk = m_resultData.size() >= 4;
    if (bOk)
        memcpy(pnResult, m_resultData.data(), 4);
    m_resultData.clear();
    return bOk;
}

// TRUE means that a whole capability block has been stored, ready for GetCapability. A block that
// came too short sets the failure event and leaves the stored one as it was.
BOOL CServiceManager::RequestSiteCapabilities()
{
    return RequestResult(SITE_CMD_CAPABILITY_GET, nullptr, 0);
}

// Copies the last stored block, whether or not a request has just run. The caller's buffer must
// have room for the whole of m_abyCapability.
void CServiceManager::GetCapability(BYTE* pBlock84)
{
    CSingleLock resultLock(&m_csResult, TRUE);
    memcpy(pBlock84, m_abyCapability, sizeof m_abyCapability);
}

BOOL CServiceManager::SendTextRequest(LPCSTR pszText, std::string& reply)
{
    if (!IsConnected() || !pszText)
        return FALSE;
    // The length counts the closing NUL, so an empty text still sends one byte.
    if (!RequestResult(SITE_CMD_TEXT_REQUEST, pszText, static_cast<int>(strlen(pszText)) + 1))
        return FALSE;
    CSingleLock resultLock(&m_csResult, TRUE);
    reply = m_strReplyText;
    return TRUE;
}

// Returns the value the site answered with. A null request, a failed or timed-out one and an
// answer of less than four bytes all give 0. pRequest must point at a whole BACKUP_SCHEDULE3, even
// when only its older part is sent.
int CServiceManager::RequestNetImmediateBackup(const BYTE* pRequest)
{
    if (!pRequest)
        return 0;
    BACKUP_SCHEDULE3 schedule;
    memcpy(&schedule, pRequest, sizeof schedule);
    // The AVI options go out without the station's compressor state word, whatever it holds.
    SetBackupAviOption(schedule, GetBackupAviOption(schedule));
    // The AVI path decides the form of the request: with a path the whole structure goes out under
    // the extended command, without one only the first BACKUP_SCHEDULE_OLDER_SIZE bytes go out
    // under the older command.
    const bool bExtended = schedule.szAviPath[0] != 0;
    if (!RequestResult(bExtended ? SITE_CMD_NET_BACKUP_EX : SITE_CMD_NET_BACKUP, &schedule,
                       bExtended ? int(sizeof schedule) : int(BACKUP_SCHEDULE_OLDER_SIZE)))
        return 0;
    CSingleLock resultLock(&m_csResult, TRUE);
    int32_t value = 0;
    if (m_resultData.size() >= 4)
        memcpy(&value, m_resultData.data(), 4);
    return value;
}

// Asks for the backup size between two times. -1 stands for a site below the version tested here
// as well as for a failed request, so the caller cannot tell these apart.
int CServiceManager::RequestBackupSize(int32_t nStart, int32_t nEnd)
{
    if (!IsSiteVersionAtLeast("4.130 Patch5 Alpha1"))
        return -1;
    const int32_t times[2] = {nStart, nEnd};
    if (!RequestResult(SITE_CMD_BACKUP_SIZE_GET, times, sizeof times))
        return -1;
    // DispatchServiceReply writes the size before it sets the success event, so the value belongs
    // to an answer that has already arrived.
    return m_nBackupSize;
}

// The pages of the event log go to this window. While it is null or no longer a window,
// PostLogRecords drops them.
void CServiceManager::SetLogWindow(HWND hWnd)
{
    m_hLogWindow = hWnd;
}

BOOL CServiceManager::SendLogQuery(const tagLOGQUERY* pQuery)
{
    // nLength counts the bytes that follow the first 8 of the structure, so a query with nLength
    // 20 sends 28 bytes. The upper limit keeps the send from reading past the end of *pQuery.
    if (!IsConnected() || !pQuery || pQuery->nLength < 0 ||
        pQuery->nLength > static_cast<int>(sizeof *pQuery) - 8)
        return FALSE;
    return SendControl(SITE_CMD_LOG_QUERY, pQuery, pQuery->nLength + 8);
}

BOOL CServiceManager::SendLogRecord(const tagSITELOG* pRecord)
{
    if (!IsConnected() || !pRecord)
        return FALSE;
    return SendControl(SITE_CMD_LOG_WRITE, pRecord, sizeof *pRecord);
}

BOOL CServiceManager::WriteSiteLog(LPCSTR pszUser, LPCSTR pszSource, LPCSTR pszAddress,
                                   LPCSTR pszCategory, LPCSTR pszMessage)
{
    // Zeroed first because the record is sent at its full fixed size, so the bytes that no field
    // fills go out as zeros.
    tagSITELOG record{};
    record.nTime = static_cast<int32_t>(time(nullptr));
    win::SetTextField(record.szUser, sizeof record.szUser, pszUser);
    win::SetTextField(record.szSource, sizeof record.szSource, pszSource);
    win::SetTextField(record.szAddress, sizeof record.szAddress, pszAddress);
    win::SetTextField(record.szCategory, sizeof record.szCategory, pszCategory);
    win::SetTextField(record.szMessage, sizeof record.szMessage, pszMessage);
    return SendLogRecord(&record);
}

// Looks up this computer's own host name and returns the first IPv4 address found, or an empty
// text on failure. The address depends on name resolution, not on the link to the site;
// GetControlLocalAddress gives the one the control link uses.
std::string CServiceManager::GetLocalAddress()
{
    char host[256] = {};
    // One byte less than the buffer, so a name that fills it still ends with the zero set above.
    if (gethostname(host, sizeof host - 1) != 0)
        return std::string();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr, text,
              sizeof text);
    freeaddrinfo(result);
    return text;
}

// Reads the local end of the connected control socket, which is the address of the network
// interface that reaches the site. Empty when there is no socket or its address is not IPv4.
std::string CServiceManager::GetControlLocalAddress() const
{
    const SOCKET s = m_controlLink.GetSocket();
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (s == INVALID_SOCKET ||
        getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        local.sin_family != AF_INET)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

// Builds the name from the first three fields of the site's id, run together without separators.
// Data1 is printed as signed: 0xFFFFFFFE, 5 and 7 give "-257Ptzspec.dat". Download and delete both
// take the name from here, so a change of format would orphan copies already stored.
std::string CServiceManager::GetPtzSpecFileName() const
{
    const GUID siteId = GetSiteSUID();
    char name[64];
    snprintf(name, sizeof name, "%d%u%uPtzspec.dat", static_cast<int32_t>(siteId.Data1),
             siteId.Data2, siteId.Data3);
    return name;
}

BOOL CServiceManager::DownloadPtzSpecFile()
{
    return m_fileTransfer.DownloadPtzSpecs(GetPtzSpecFileName().c_str(), GetRemoteFolder().c_str(),
                                           SupportsLongCameraMask());
}

void CServiceManager::DeletePtzSpecFile()
{
    DeleteRemoteFile(GetPtzSpecFileName().c_str());
}

BOOL CServiceManager::DeleteRemoteFile(LPCSTR pszFileName)
{
    // The name is checked before it is joined to the folder, so that it can only mean a file
    // within it. The join adds no separator: the folder text has to end with its own.
    if (!pszFileName || !win::IsSafeName(pszFileName))
        return FALSE;
    return remove(win::NativePath(GetRemoteFolder() + pszFileName).c_str()) == 0;
}

// Frees a batch with its records; null is allowed, and so is a batch without records. The log
// window calls it for each batch it receives, and PostLogRecords for one it could not post.
void FreeLogBatch(tagLOGBATCH* pBatch)
{
    if (pBatch)
    {
        delete[] pBatch->pRecords;
        delete pBatch;
    }
}

// Sorts one packet from the site: file transfer replies first, then index replies, then the
// commands in the switch. TRUE means the packet was dealt with, even if it was dropped as too
// short; FALSE leaves the command to the caller. Data is stored before its event is set, because
// the waiting thread reads it as soon as it wakes.
BOOL CServiceManager::DispatchServiceReply(const tagPACKET_HEADER& header)
{
    const int nCommand = header.nCommand;
    // The site may put a reply's data in either part or split it over both: every reply but
    // the RESULT texts (652, 654) is read from the start of the whole body.
    const tagPACKET_BODY body = WholeBody(header, m_pPayload);
    if (CSiteFileTransfer::IsReply(nCommand))
    {
        m_fileTransfer.OnReply(nCommand, body.pData, body.nSize);
        return TRUE;
    }
    if (CRemoteIndexRequester::IsReply(nCommand))
    {
        m_pIndexRequester->StoreReply(nCommand, body.pData, body.nSize);
        return TRUE;
    }
    switch (nCommand)
    {
        case SITE_CMD_LOG_WRITE_ACK:
            return TRUE; // the site took a log entry; no request waits for it
        case SITE_CMD_INDEX_ABORT:
            m_pIndexRequester->StoreAbort();
            return TRUE;
        case SITE_CMD_CLOCK_DATA:
            // A short body is ignored and the flag stays as it was, so TakeSiteTime never hands
            // out a half-filled time.
            if (body.nSize >= static_cast<int>(sizeof(SYSTEMTIME)))
            {
                CSingleLock resultLock(&m_csResult, TRUE);
                memcpy(&m_stSiteTime, body.pData, sizeof(SYSTEMTIME));
                m_bSiteTimeReceived = TRUE;
            }
            return TRUE;
        case SITE_CMD_CAPABILITY_DATA:
        {
            const BOOL bWhole = body.nSize >= static_cast<int>(sizeof m_abyCapability);
            if (bWhole)
            {
                CSingleLock resultLock(&m_csResult, TRUE);
                memcpy(m_abyCapability, body.pData, sizeof m_abyCapability);
            }
            SetEvent(bWhole ? m_hResultSuccess : m_hResultFailure);
            return TRUE;
        }
        case SITE_CMD_TEXT_REPLY:
        {
            // An empty body is an empty text; the text ends at its NUL or with the body.
            const char* p = reinterpret_cast<const char*>(body.pData);
            // The search for the NUL stops at the end of the body, so a text without one is still
            // read safely within bounds: five bytes "OK", NUL, "xx" give a length of 2.
            const size_t length = body.nSize > 0 ? strnlen(p, size_t(body.nSize)) : 0;
            {
                CSingleLock resultLock(&m_csResult, TRUE);
                m_strReplyText.assign(length ? p : "", length);
            }
            SetEvent(m_hResultSuccess);
            return TRUE;
        }
        case SITE_CMD_BACKUP_SIZE:
            if (body.nSize < 4)
            {
                // Failure is signalled at once, so the waiting RequestBackupSize returns -1
                // without sitting out its timeout.
                SetEvent(m_hResultFailure);
                return TRUE;
            }
            memcpy(&m_nBackupSize, body.pData, 4);
            SetEvent(m_hResultSuccess);
            return TRUE;
        case SITE_CMD_RESULT_DATA:
        case SITE_CMD_RESULT_VALUE:
            OnResultReply(header);
            return TRUE;
        case SITE_CMD_LOG_DATA:
            PostLogRecords(body.pData, body.nSize);
            return TRUE;
        case SITE_CMD_CLOCK_SET_OK:
        case SITE_CMD_CLOCK_SET_FAILED:
            // Only the answer to a clock setting of this station is told to the operator.
            if (TakeWaitingClockSet())
                PostNotice(WM_SITE_CLOCK_SET_RESULT, nCommand == SITE_CMD_CLOCK_SET_OK);
            else
                DropUnaskedNotice(nCommand);
            return TRUE;
        case SITE_CMD_PORT_CHANGED:
            // It asks the operator to connect again: once per connection says it.
            if (!m_bPortChangeTold.exchange(1))
                PostNotice(WM_SITE_PORT_CHANGED, 0);
            else
                DropUnaskedNotice(nCommand);
            return TRUE;
        case SITE_CMD_RELAY_STATUS:
        case SITE_CMD_RELAY_STATUS_2:
        case SITE_CMD_SENSOR_ALARM:
        {
            int32_t value;
            if (body.nSize < 4)
                return TRUE;
            memcpy(&value, body.pData, 4);
            PostNotice(nCommand == SITE_CMD_SENSOR_ALARM ? WM_SITE_SENSOR_ALARM
                                                         : WM_SITE_RELAY_STATUS,
                       value);
            return TRUE;
        }
        case SITE_CMD_PTZ_AUX_STATUS:
        {
            BYTE byMask = 0;
            std::string camera;
            // The low byte carries the output mask and the next one the camera: mask 5 of camera 3
            // is posted as 0x305. Text that does not parse posts nothing.
            if (CSiteCommander::ParsePtzAuxStatus(body.pData, body.nSize, byMask, camera))
                PostNotice(WM_SITE_PTZ_AUX_STATUS, byMask | (atoi(camera.c_str()) & 0xFF) << 8);
            return TRUE;
        }
    }
    return FALSE;
}

void CServiceManager::OnResultReply(const tagPACKET_HEADER& header)
{
    // Part 1 is the text with "RESULT", part 2 the data that goes with it.
    const BYTE* pBody = m_pPayload;
    std::string text;
    CKeyValueText kv;
    int nResult = 0;
    // A reply without a readable RESULT still has to end the wait, so it counts as a refusal.
    if (!GetPart1Text(pBody, header.nPart1Length, text) || !kv.Parse(text) ||
        !kv.GetInt("RESULT", nResult))
    {
        SetEvent(m_hResultFailure);
        return;
    }
    {
        CSingleLock resultLock(&m_csResult, TRUE);
        // For SITE_CMD_RESULT_DATA the data is part 2. Otherwise the RESULT number itself is
        // stored as four bytes, so callers read both kinds alike: RESULT 7 leaves an int of 7 and
        // sets the success event.
        if (header.nCommand == SITE_CMD_RESULT_DATA)
            m_resultData.assign(pBody + header.nPart1Length,
                                pBody + header.nPart1Length + header.nPart2Length);
        else
            m_resultData.assign(reinterpret_cast<BYTE*>(&nResult),
                                reinterpret_cast<BYTE*>(&nResult) + 4);
    }
    SetEvent(nResult ? m_hResultSuccess : m_hResultFailure);
}

// Posts to the console with this session's slot in wParam, and drops the notice while there is no
// console or it has no window. Posting keeps the session thread from waiting on the window.
void CServiceManager::PostNotice(UINT nMessage, LPARAM lParam)
{
    if (g_pMainDlgLink && g_pMainDlgLink->GetSafeHwnd())
        PostMessage(g_pMainDlgLink->GetSafeHwnd(), nMessage, WPARAM(m_nSiteIndex), lParam);
}

// Ends the waits of the file transfer, the index requester and RequestResult, so that their
// threads can return. A failure event set while nobody waits does no harm: the next RequestResult
// clears it before sending.
void CServiceManager::CancelServiceWaits()
{
    m_fileTransfer.CancelWait();
    m_pIndexRequester->Abort();
    SetEvent(m_hResultFailure);
}

void CServiceManager::PostLogRecords(const BYTE* pData, int nSize)
{
    tagLOGREPLYHEADER head;
    if (nSize < static_cast<int>(sizeof head))
        return;
    memcpy(&head, pData, sizeof head);
    // The count is compared with the number of whole records that fit behind the header. Dividing
    // the size, rather than multiplying a count sent by the site, rules out an overflow.
    if (head.nCount < 0 || head.nCount > (nSize - static_cast<int>(sizeof head)) /
                                             static_cast<int>(sizeof(tagSITELOG)))
        return; // a count the reply does not hold
    const HWND hWnd = m_hLogWindow;
    if (!hWnd || !IsWindow(hWnd))
        return;
    auto* pBatch = new tagLOGBATCH{head.nReserved, head.nCount, head.nTotal, nullptr};
    // A page without records is posted as well, with a null pointer, so the window still learns
    // the total.
    if (head.nCount > 0)
    {
        pBatch->pRecords = new tagSITELOG[head.nCount];
        memcpy(pBatch->pRecords, pData + sizeof head, head.nCount * sizeof(tagSITELOG));
    }
    // Posted, not sent: the window may be waiting on this session (a disconnect), and the
    // session thread must never wait on the window.
    if (!PostMessage(hWnd, WM_LOG_RECORDS, reinterpret_cast<WPARAM>(pBatch), head.nCount))
        FreeLogBatch(pBatch);
}

// Remembers the cameras for ResumeLiveStream, opens the frame queue and clears the stopped mark
// before the request goes out, since frames may arrive as soon as the site has it. Returns -1 for
// an empty mask.
int CServiceManager::StartLiveStream(DWORD dwCameraMask)
{
    if (dwCameraMask == 0)
        return -1;
    m_dwLiveCameraMask = dwCameraMask;
    g_LiveFrameQueue.Enable();
    m_streamWorker.ClearStreamStopped();
    // Sites before the long camera mask read 16 cameras only.
    const uint32_t mask = dwCameraMask;
    // With a length of 2 only the first two bytes of the mask are sent, on a little-endian machine
    // bits 0 to 15: 0x00010003 goes out as 0x0003.
    SendControl(SITE_CMD_LIVE_START, &mask, SupportsLongCameraMask() ? 4 : 2);
    return 0;
}

int CServiceManager::RequestPtzSpec(DWORD dwCameraMask)
{
    if (dwCameraMask == 0)
        return -1;
    // The same field StartLiveStream sets, so a later ResumeLiveStream asks for these cameras.
    m_dwLiveCameraMask = dwCameraMask;
    const uint32_t mask = dwCameraMask;
    SendControl(SITE_CMD_PTZ_SPEC_GET, &mask, SupportsLongCameraMask() ? 4 : 2);
    return 0;
}

void CServiceManager::StartNowScreenStore()
{
    if (!g_pMainDlgLink || !g_pMainDlgLink->GetSaveNowScreen())
        return;
    m_streamWorker.OpenNowScreenStore();
    const GUID siteId = GetSiteSUID();
    const std::string folder =
        CVideoStreamWorker::NowScreenFolder(g_pMainDlgLink->GetSaveDrive(), siteId);
    const std::string path = folder + "\\qsInfo.qif";
    const std::shared_ptr<const CQIFManager> info = GetIFManager();
    // The site's full information is written if possible. When that fails, a smaller record with
    // the id, code and versions is written to the same folder instead.
    if (!info->WriteQIF(path.c_str(), info->GetSiteInformation()))
        CQUtilConfig::WriteQDBSiteInfo(folder.c_str(), siteId, GetSiteCode().c_str(),
                                       GetSiteVersion().c_str(), CSiteLogin::STATION_VERSION,
                                       nullptr, nullptr, 0);
}

void CServiceManager::StopNowScreenStore()
{
    m_streamWorker.CloseNowScreenStore();
}

// Disables the queue, tells the site to stop and marks the stream stopped. The camera mask is
// kept, so ResumeLiveStream can ask for the same cameras; bClearQueue also throws away the frames
// still queued.
int CServiceManager::StopLiveStream(BOOL bClearQueue)
{
    g_LiveFrameQueue.Disable();
    CKeyValueText request;
    request.SetString("Version", "1.0");
    std::string text;
    request.Build(text);
    m_controlLink.Send(SITE_CMD_LIVE_STOP, text.data(), int(text.size()), nullptr, 0, FALSE,
                       nullptr);
    m_streamWorker.SetStreamStopped();
    if (bClearQueue)
        g_LiveFrameQueue.Clear();
    return 0;
}

void CServiceManager::ResumeLiveStream()
{
    // Zero means that no cameras are remembered, so there is nothing to resume.
    DWORD mask = m_dwLiveCameraMask;
    if (mask == 0)
        return;
    m_streamWorker.ClearStreamStopped();
    StartLiveStream(mask);
}

BYTE* CServiceManager::RequestCameraImage(int nCamera, int* pnLength)
{
    return m_streamWorker.RequestCameraImage(nCamera, pnLength);
}
