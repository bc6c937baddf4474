/*
 * Drives the text protocol with a site over a modem line: requests go out through the shared
 * driver g_pCommDrv, replies are awaited there, and files arrive by ZMODEM. Two paths read the
 * driver's bytes: callers waiting in WaitString, and a receive thread that polls for calls,
 * dropped lines and site messages. Because they compete for the same bytes, exchanges that expect
 * a file are bracketed by PauseReceive. Both paths leave their text in m_szReceive, which is
 * guarded by m_csReceive. OpenPort must come first, since the thread's loop lasts only while the
 * port is open, and HangUp closes the port before joining the thread.
 */
#include "session/CommM.h"

#include "session/CommDrv.h"
#include "afx/SingleLock.h"
#include "session/OlderSiteMessages.h"
#include "session/OlderSiteConsole.h"

#include "lang/LangManager.h"
#include "session/WaitWithMessagePump.h"
#include "win/Message.h"
#include "win/Path.h"
#include "win/Sync.h"
#include "win/Time.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The static transfer hooks receive no object, so they reach the link through this pointer; while
// it is null they send no kill text.
CCommM* g_pCommM = nullptr;
// May be null: progress, site version and disconnect notices are then dropped.
COlderSiteConsole* g_pOlderSiteConsole = nullptr;

IMPLEMENT_DYNCREATE(CCommM, CObject)

const char CCommM::ZMODEM_START[] = "**\x18"
                                    "B00";

namespace
{

// The driver's waits are given in ticks, so a 3 second wait is passed as 54.
constexpr int TICKS_PER_SECOND = 18;

bool Contains(const char* pszText, const char* pszKey)
{
    return std::strstr(pszText, pszKey) != nullptr;
}

void ProgressToConsole(long lTotal, long lDone)
{
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->UpdateTransferProgress(lTotal, lDone);
}

} // namespace

CCommM::CCommM() : CCommM(nullptr) {}

// A null window is allowed and simply means no notices are posted. The dial mode stays -1 until
// OpenPort stores the real one.
CCommM::CCommM(HWND hNotifyWnd)
    : m_pReceiveThread(nullptr), m_nDialMode(-1), m_bFileStart(FALSE), m_hNotifyWnd(hNotifyWnd),
      m_hTerminalWnd(nullptr), m_bProcessing(FALSE)
{
    m_szReceive[0] = 0;
    m_szModemCommand[0] = 0;
}

// Closing the port is what ends the thread's loop, so it has to precede the wait, which has no
// timeout. The thread object is deleted here because OpenPort turned its auto-delete off.
CCommM::~CCommM()
{
    if (m_pReceiveThread)
    {
        m_bProcessing = FALSE;
        if (g_pCommDrv)
            g_pCommDrv->ClosePort();
        WaitForSingleObject(m_pReceiveThread->m_hThread, INFINITE);
        delete m_pReceiveThread;
        m_pReceiveThread = nullptr;
    }
}

// The port is opened before the thread is started, because the thread leaves its loop as soon as
// it finds the port closed. The result tells whether the thread object exists; a failed line mode
// is tried once more but does not fail the call.
BOOL CCommM::OpenPort(int nDialMode, int nPort, int nIrq, int nSpeed)
{
    m_nDialMode = nDialMode;
    if (!g_pCommDrv || !g_pCommDrv->OpenPort(nDialMode, nPort, nIrq, nSpeed))
        return FALSE;
    if (!g_pCommDrv->SetLineMode(0))
        g_pCommDrv->SetLineMode(0);
    if (!m_pReceiveThread)
    {
        // Kept after it ends, so the destructor can wait for it.
        m_pReceiveThread =
            AfxBeginThread(ReceiveThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        // The thread is created suspended so that auto-delete is off before it can run. Otherwise
        // it could end and free its own object while this pointer is still used for waiting and
        // deleting.
        if (m_pReceiveThread)
        {
            m_pReceiveThread->m_bAutoDelete = FALSE;
            m_pReceiveThread->ResumeThread();
        }
    }
    m_bProcessing = TRUE;
    return m_pReceiveThread != nullptr;
}

BOOL CCommM::IsPortOpen() const
{
    return g_pCommDrv && g_pCommDrv->IsPortOpen();
}

BOOL CCommM::IsOnline() const
{
    return g_pCommDrv && g_pCommDrv->IsConnected();
}

// Waits without a timeout, so the port must already be closed, and the caller must not be the
// receive thread, which would be waiting for itself.
void CCommM::DeleteReceiveThread()
{
    if (m_pReceiveThread)
    {
        WaitForSingleObject(m_pReceiveThread->m_hThread, INFINITE);
        delete m_pReceiveThread;
        m_pReceiveThread = nullptr;
    }
    m_bProcessing = FALSE;
}

// With a window set, incoming text goes to the terminal instead of being read as site messages,
// and the driver runs in line mode 2; a null window returns it to mode 0.
void CCommM::SetTerminalWindow(HWND hWnd)
{
    m_hTerminalWnd = hWnd;
    if (g_pCommDrv)
        g_pCommDrv->SetLineMode(hWnd ? 2 : 0);
}

// While a file moves in either direction the text is queued in the driver rather than sent at
// once. Code that must get through during a transfer calls the driver's own SendText instead, as
// SendKill does.
BOOL CCommM::SendText(const char* pszText, int)
{
    if (!g_pCommDrv)
        return FALSE;
    if (g_pCommDrv->IsReceivingFile() || g_pCommDrv->IsSendingFile())
        return g_pCommDrv->QueueText(pszText);
    return g_pCommDrv->SendText(pszText);
}

// Sends a command and returns the index of the reply that matched: 0 is the expected text, 1 to 8
// are the other known replies, and -1 means a closed port, a file transfer in progress or no match
// in time. Callers therefore test for 0, not for non-zero.
int CCommM::WaitString(const char* pszCommand, const char* pszExpected, int nSeconds)
{
    if (!IsPortOpen() || g_pCommDrv->IsReceivingFile() || g_pCommDrv->IsSendingFile())
        return -1;
    // The switch below works on positions in this table, so inserting or reordering an entry means
    // renumbering its cases. The null entry ends the list.
    const char* apszReplies[] = {pszExpected, "SITECALL", "OK",    "CONNECT",    "NO CARRIER",
                                 "ERROR",     "NO_CAP",   "SITE_", "ZIDIRU-DIS", nullptr};
    int r = g_pCommDrv->SendAndWait(pszCommand, apszReplies, nSeconds * TICKS_PER_SECOND);
    switch (r)
    {
        case -1:
            return -1;
        case 0:
            return 0;
        case 1:
            m_bSiteCall = TRUE;
            return 1;
        case 2:
        case 3:
        case 6:
            return r;
        case 4:
        case 5:
            // This does nothing unless the line is online, so an "ERROR" answering a modem command
            // before a connection is just returned to the caller.
            OnLineDropped();
            return r;
        case 7:
        {
            // The matched "SITE_" is put back in front of what the driver still holds, so that the
            // handlers see the complete message. The size limit leaves room for the terminating
            // zero in m_szReceive.
            std::string strText = "SITE_";
            for (int c; strText.size() < RECEIVE_SIZE - 1 && (c = g_pCommDrv->ReadByte()) >= 0;)
                strText.push_back(static_cast<char>(c));
            SetReceiveBuffer(strText);
            ProcessSiteMessage();
            // The message is handled first, whatever the caller wanted. If it also holds the
            // expected text the wait has succeeded; otherwise the site is sent the kill text and
            // the caller gets 7.
            if (pszExpected && Contains(strText.c_str(), pszExpected))
                return 0;
            SendKill();
            return 7;
        }
        case 8:
            OnSiteEndedConnection();
            return 8;
        default:
            return -1;
    }
}

BOOL CCommM::CheckModemReady()
{
    if (!IsPortOpen())
        return FALSE;
    // With no command of its own the modem is asked with a bare "AT": an empty command would
    // only wait for an "OK" that never comes.
    return WaitString(m_szModemCommand[0] ? m_szModemCommand : "AT\r", "OK", 1) == 0;
}

// The buffer must hold RECEIVE_SIZE bytes. Bytes beyond that are still read and counted but
// dropped, so the result can exceed the stored length. When the port is closed or a file is moving
// it returns 0 without touching the buffer, so callers must check the result before using the
// text.
int CCommM::ReadAvailable(char* pszBuffer)
{
    if (!IsPortOpen() || g_pCommDrv->IsReceivingFile() || g_pCommDrv->IsSendingFile())
        return 0;
    int n = 0;
    int nRead = 0;
    for (int c; (c = g_pCommDrv->ReadByte()) >= 0;)
    {
        ++nRead;
        if (n < RECEIVE_SIZE - 1)
            pszBuffer[n++] = static_cast<char>(c);
    }
    pszBuffer[n] = 0;
    return nRead;
}

// Replaces the previous text entirely; longer text is cut to the buffer size and always ends with
// a zero.
void CCommM::SetReceiveBuffer(const std::string& strText)
{
    CSingleLock lock(&m_csReceive, TRUE);
    std::snprintf(m_szReceive, sizeof(m_szReceive), "%s", strText.c_str());
}

// Returns a copy, so the caller can work on the text after the lock is released while the other
// thread stores new text.
std::string CCommM::GetReceiveBuffer() const
{
    CSingleLock lock(&m_csReceive, TRUE);
    return m_szReceive;
}

std::string CCommM::GetReceivedText() const
{
    CSingleLock lock(&m_csReceive, TRUE);
    return std::string(m_szReceive, strnlen(m_szReceive, sizeof m_szReceive));
}

bool CCommM::ReceivedContains(const char* pszPattern) const
{
    CSingleLock lock(&m_csReceive, TRUE);
    return Contains(m_szReceive, pszPattern);
}

// ---------------------------------------------------------------------------------------------
// Requests

BOOL CCommM::RestartSite()
{
    return SendText("PMS_SITERESTART\r", 3);
}

// The same text is sent at most twice, with 5 seconds for each reply, so a silent site holds the
// caller for about 10 seconds. Any reply other than "PASSIN" counts as a failed try.
BOOL CCommM::Login(const char* pszPassword, const char* pszNumber)
{
    char szText[128];
    std::snprintf(szText, sizeof(szText), "PMS_PWORD%s%c",
                  LoginText(pszPassword, pszNumber).c_str(), 13);
    if (WaitString(szText, "PASSIN", 5) == 0)
        return TRUE;
    return WaitString(szText, "PASSIN", 5) == 0;
}

BOOL CCommM::GetSiteVersion(int* pnVersion)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "PMS_VERSION%c", 13);
    if (WaitString(szText, "VERSION", 3) != 0 && WaitString(szText, "VERSION", 3) != 0)
        return FALSE;
    // The wait ended at the word "VERSION", so the next bytes in the driver are the number: up to
    // four are taken, fewer if the driver runs out.
    std::string strDigits;
    for (int c; strDigits.size() < 4 && (c = g_pCommDrv->ReadByte()) >= 0;)
        strDigits.push_back(static_cast<char>(c));
    SetReceiveBuffer(strDigits);
    if (pnVersion)
        *pnVersion = COlderSiteMessages::DecimalOf(strDigits);
    return TRUE;
}

BOOL CCommM::RequestVersion()
{
    return SendText("PMS_VERSION\r", 0);
}

BOOL CCommM::GetSearchDates(std::string* pstrDates)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "PMS_SEARCHDATE%c", 13);
    if (WaitString(szText, "SEARCHDATE", 3) != 0 && WaitString(szText, "SEARCHDATE", 3) != 0)
        return FALSE;
    // Collects what follows "SEARCHDATE" up to the carriage return, which is consumed but not
    // stored. Running out of bytes or room also ends the text and still counts as success.
    std::string strText;
    for (int c; strText.size() < RECEIVE_SIZE - 1 && (c = g_pCommDrv->ReadByte()) >= 0;)
    {
        if (c == 13)
            break;
        strText.push_back(static_cast<char>(c));
    }
    SetReceiveBuffer(strText);
    if (pstrDates)
        *pstrDates = strText;
    return TRUE;
}

BOOL CCommM::SendFile(const char* pszPath, int nAttempts)
{
    if (!IsOnline() || g_pCommDrv->IsSendingFile())
        return FALSE;
    BOOL bResult = FALSE;
    for (int i = 0; i < nAttempts; ++i)
        if ((bResult = g_pCommDrv->SendFile(pszPath)))
            break;
    return bResult;
}

// Shared by the fetch methods. Each attempt sends the whole request again and starts receiving
// only after the site's ZMODEM opening header, "**", 0x18, "B00", has been seen. The carriage
// return is added here, so requests are passed without one: FetchFile with "a.dat" sends
// "PMS_FSENDa.dat" and the return.
BOOL CCommM::RequestAndReceive(const std::string& strRequest, const char* pszPath, int nSeconds,
                               int nAttempts)
{
    // The receive thread would otherwise read the reply from the driver before WaitString could
    // match it. Both the success and failure paths leave through the matching call below.
    PauseReceive(TRUE);
    BOOL bResult = FALSE;
    std::string strCommand = strRequest + "\r";
    for (int i = 0; i < nAttempts; ++i)
    {
        bResult = FALSE;
        if (IsOnline() && !g_pCommDrv->IsSendingFile() &&
            WaitString(strCommand.c_str(), ZMODEM_START, nSeconds) == 0)
            bResult = g_pCommDrv->ReceiveFile(pszPath, TRUE);
        if (bResult)
            break;
    }
    PauseReceive(FALSE);
    return bResult;
}

BOOL CCommM::ReceiveRemoteFile(const char* pszName, int nAttempts)
{
    // The name goes to the site as asked; the file lands only in the site's own folder.
    std::string strPath;
    if (!win::JoinSafeName(GetSiteRemoteFolder(), pszName, strPath))
        return FALSE;
    return RequestAndReceive(std::string("PMS_FSEND") + pszName, strPath.c_str(), 3, nAttempts);
}

// Unlike RequestAndReceive this makes a single attempt, hands the caller's option on to the
// driver, and refuses before pausing anything when the line is offline or a file is being sent.
BOOL CCommM::RequestFile(const char* pszText, const char* pszPath, BOOL bOption)
{
    if (!IsOnline() || g_pCommDrv->IsSendingFile())
        return FALSE;
    PauseReceive(TRUE);
    std::string strCommand = std::string("PMS_FSEND") + (pszText ? pszText : "") + "\r";
    BOOL bResult = FALSE;
    if (WaitString(strCommand.c_str(), ZMODEM_START, 3) == 0)
        bResult = g_pCommDrv->ReceiveFile(pszPath, bOption);
    PauseReceive(FALSE);
    return bResult;
}

BOOL CCommM::FetchFile(const char* pszName, const char* pszPath, int nAttempts)
{
    return RequestAndReceive(std::string("PMS_FSEND") + (pszName ? pszName : ""), pszPath, 3,
                             nAttempts);
}

BOOL CCommM::FetchImage(const char* pszName, const char* pszPath, int nAttempts)
{
    return RequestAndReceive(std::string("PMS_JSEND") + (pszName ? pszName : ""), pszPath, 3,
                             nAttempts);
}

BOOL CCommM::FetchNowScreen(const char* pszText, const char* pszPath)
{
    return RequestAndReceive(std::string("PMS_NOWSC") + (pszText ? pszText : ""), pszPath, 3, 1);
}

// Only asks and reports WaitString's code: 0 means the ZMODEM header has been seen, and starting
// the receive is left to the caller.
int CCommM::RequestNowScreen(const char* pszText)
{
    std::string strCommand = std::string("PMS_NOWSC") + (pszText ? pszText : "") + "\r";
    return WaitString(strCommand.c_str(), ZMODEM_START, 3);
}

// The number is padded to five digits, so 3 is sent as "PMS_NOWSC00003". The result is TRUE even
// when there is no driver to send with.
BOOL CCommM::SendNowScreen(short nNumber)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "PMS_NOWSC%.5d%c", nNumber, 13);
    if (g_pCommDrv)
        g_pCommDrv->SendText(szText);
    return TRUE;
}

// The three values are padded to 4, 1 and 2 digits without separators: 1, 2, 5 becomes
// "PMS_PTILT0001205". The widths are minimums, so a larger value would shift the fields after it.
BOOL CCommM::PanTilt(short a, int b, int c)
{
    char szText[64];
    std::snprintf(szText, sizeof(szText), "PMS_PTILT%.4d%.1d%.2d%c", a, b, c, 13);
    // When b is 9 the command may be queued behind a running transfer; with other values it goes
    // directly to the driver, even during one.
    if (b == 9)
        SendText(szText, 0);
    else if (g_pCommDrv)
        g_pCommDrv->SendText(szText);
    if (g_pCommDrv)
        g_pCommDrv->ResetTransferCounters();
    return TRUE;
}

BOOL CCommM::PanTiltWithImage(short a, int b, int c, const char* pszPath, int nSeconds)
{
    char szText[64];
    // No carriage return here, because RequestAndReceive appends it.
    std::snprintf(szText, sizeof(szText), "PMS_PTILT%.4d%.1d%.2d", a, b, c);
    return RequestAndReceive(szText, pszPath, nSeconds, 1);
}

void CCommM::RequestPanTiltStatus(int nCamera)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "PMS_PTCON%.2d\r", nCamera);
    SendText(szText, 1);
}

BOOL CCommM::RequestAlarmData()
{
    return SendText("PMS_ADATA\r", 0);
}

// Relay 3 switched on is sent as "PMS_MNUAL03ON".
BOOL CCommM::ManualControl(int nRelay, BOOL bOn)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), bOn ? "PMS_MNUAL%.2dON%c" : "PMS_MNUAL%.2dOFF%c", nRelay,
                  13);
    // Receiving is resumed afterwards only if it was active before, so a pause set by someone else
    // is left in place.
    BOOL bWasProcessing = m_bProcessing;
    if (bWasProcessing)
        PauseReceive(TRUE);
    BOOL bSent = SendText(szText, 3);
    if (bWasProcessing)
        PauseReceive(FALSE);
    return bSent;
}

BOOL CCommM::SendJccls()
{
    char szText[16];
    std::snprintf(szText, sizeof(szText), "PMS_JCCLS%c", 13);
    return SendText(szText, 0);
}

// Succeeds only when the site confirms with "MSGIN" within 2 seconds. A transfer in progress is
// refused before the receive thread is paused.
BOOL CCommM::SetAlarmMode(BOOL bOn)
{
    if (g_pCommDrv && (g_pCommDrv->IsReceivingFile() || g_pCommDrv->IsSendingFile()))
        return FALSE;
    PauseReceive(TRUE);
    int r = WaitString(bOn ? "PMS_BSANG\r" : "PMS_NOMAL\r", "MSGIN", 2);
    PauseReceive(FALSE);
    return r == 0;
}

BOOL CCommM::SendPmCommand(const char* pszText)
{
    std::string strText = std::string("PM_") + (pszText ? pszText : "") + "\r";
    return SendText(strText.c_str(), 3);
}

// Mode 2 skips the modem check; the other modes give the modem two chances to answer. The driver's
// Dial reports success as 0, and the first success ends the attempts.
BOOL CCommM::Dial(char* pszNumber, int nAttempts, int nSeconds)
{
    if (m_nDialMode != 2 && !CheckModemReady() && !CheckModemReady())
        return FALSE;
    if (m_nDialMode == 1 && pszNumber)
    {
        // In mode 1 the caller's buffer is reduced to its digits in place, so "02-123 4567"
        // becomes "021234567". Writing never overtakes reading, since at most one character is
        // kept for each one read. At most the first 80 characters are looked at, and the rest is
        // cut off.
        char* pOut = pszNumber;
        for (const char* p = pszNumber; *p && p - pszNumber < 80; ++p)
            if (*p >= '0' && *p <= '9')
                *pOut++ = *p;
        *pOut = 0;
    }
    for (int i = 0; i < nAttempts; ++i)
        if (g_pCommDrv->Dial(pszNumber, nSeconds * TICKS_PER_SECOND) == 0)
            return TRUE;
    return FALSE;
}

// Transfers are cancelled first, because while one runs SendText only queues and WaitString
// refuses, and ResetLine needs both. FALSE means the port was not open, although the line state
// has been reset by then.
BOOL CCommM::HangUp()
{
    if (g_pCommDrv)
    {
        g_pCommDrv->CancelReceive();
        g_pCommDrv->CancelSend();
    }
    if (m_pReceiveThread)
        PauseReceive(TRUE);
    ResetLine();
    if (!IsPortOpen())
        return FALSE;
    if (g_pCommDrv->ClosePort())
    {
        // The thread's loop ends now that the port is closed.
        DeleteReceiveThread();
        ForgetSiteCall();
        m_bFileStart = FALSE;
        SetReceiveBuffer(std::string());
        m_szModemCommand[0] = 0;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Receive thread and site messages

UINT CCommM::ReceiveThreadProc(LPVOID pParam)
{
    CObject* pObject = static_cast<CObject*>(pParam);
    if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CCommM)))
        return 0;
    CCommM* pLink = static_cast<CCommM*>(pObject);
    while (pLink->IsPortOpen())
    {
        if (pLink->m_bProcessing)
            pLink->PMSReceiveStringProcess();
        WaitWithMessagePump(0);
    }
    return 1;
}

// Handles one poll's text, and the first matching key decides what happens. "NO CARRIER" is tested
// before the terminal window so that a lost line is noticed in terminal mode too. TRUE means that
// something was recognised or passed to the terminal.
BOOL CCommM::PMSReceiveStringProcess()
{
    // Read aside first: a poll that finds nothing leaves the text a caller's wait may have set.
    char szText[RECEIVE_SIZE];
    if (ReadAvailable(szText) == 0)
        return FALSE;
    SetReceiveBuffer(szText);
    if (Contains(szText, "NO CARRIER"))
    {
        if (ResetLine())
            NotifyMainWindow(SITE_CONNECTING_DROPPED);
        return TRUE;
    }
    // In terminal mode nothing below is interpreted, apart from a file start, which CheckFileStart
    // looks for and which puts the driver back in line mode 0. The posted message carries no text;
    // the text waits in m_szReceive.
    if (m_hTerminalWnd)
    {
        if (CheckFileStart())
            g_pCommDrv->SetLineMode(0);
        else
            PostMessage(m_hTerminalWnd, WM_TERMINAL_TEXT, 0, 0);
        return TRUE;
    }
    if (Contains(szText, "SITE_"))
    {
        ProcessSiteMessage();
        return TRUE;
    }
    // An incoming call is answered with "ATA" after the modem has been asked whether it responds.
    // The connection itself shows up in a later poll as "CONNECT".
    if (Contains(szText, "RING"))
    {
        CheckModemReady();
        Sleep(50);
        SendText("ATA\r", 3);
        Sleep(50);
        return TRUE;
    }
    if (Contains(szText, "CONNECT"))
    {
        g_pCommDrv->SetOnline();
        NotifyMainWindow(SITE_CONNECTING_ANSWERED);
        return TRUE;
    }
    if (Contains(szText, "SNDFIN"))
        return TRUE;
    if (Contains(szText, "ZIDIRU-DIS"))
    {
        OnSiteEndedConnection();
        return TRUE;
    }
    return CheckFileStart();
}

// Looks in m_szReceive, so the new text must be stored before the call. It only marks the start
// and notifies the main window; it does not receive the file.
BOOL CCommM::CheckFileStart()
{
    if (!g_pCommDrv || g_pCommDrv->IsReceivingFile() || g_pCommDrv->IsSendingFile() ||
        !ReceivedContains(ZMODEM_START))
        return FALSE;
    m_bFileStart = TRUE;
    m_bSiteCall = TRUE;
    NotifyMainWindow(SITE_CONNECTING_FILE);
    return TRUE;
}

void CCommM::ProcessSiteMessage()
{
    // Dispatched from a copy: the handlers may wait on other threads, never under the lock.
    DispatchSiteMessage(GetReceiveBuffer().c_str());
}

void CCommM::OnContinueAsked()
{
    SendText(m_bEmergency ? "PMSOK\r" : "PMSNO\r", 3);
}

void CCommM::AnswerEmergency()
{
    SendText("PMSOK\r", 3);
}

void CCommM::OnSiteVersion(const char* pszAt)
{
    int nVersion = COlderSiteMessages::DecimalOf(COlderSiteMessages::Field(pszAt, 7, 4));
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->SetSiteVersion(nVersion);
}

bool CCommM::TakeFileStart()
{
    return CheckFileStart();
}

// Cancels transfers before sending, since text sent during one would only be queued. The "NO
// CARRIER" text is skipped in mode 2. The stored receive text is cleared, so anything needed from
// it must be copied beforehand.
BOOL CCommM::ResetLine()
{
    ForgetSiteCall();
    m_bFileStart = FALSE;
    SetReceiveBuffer(std::string());
    if (g_pCommDrv)
    {
        g_pCommDrv->CancelReceive();
        g_pCommDrv->CancelSend();
        if (g_pCommDrv->IsConnected())
        {
            if (m_nDialMode != 2)
                SendText("NO CARRIER", 1);
            g_pCommDrv->HangUp();
        }
    }
    CheckModemReady();
    return TRUE;
}

// The online test also ends a recursion: ResetLine asks the modem through WaitString, and an
// "ERROR" there leads back here, where it returns once the line is no longer online.
void CCommM::OnLineDropped()
{
    if (!IsOnline())
        return;
    PauseReceive(TRUE);
    ResetLine();
    NotifyMainWindow(SITE_CONNECTING_DROPPED);
    PauseReceive(FALSE);
}

// The notice is posted, not sent, so the receive thread does not wait for the window to handle it.
void CCommM::NotifyMainWindow(LPARAM lCode)
{
    if (m_hNotifyWnd)
        PostMessage(m_hNotifyWnd, WM_SITE_CONNECTING, 0, lCode);
}

// Goes directly to the driver because SendText would queue it behind the very transfer it is meant
// to stop.
void CCommM::SendKill()
{
    if (IsOnline())
        g_pCommDrv->SendText("SNDKIL");
}

void CCommM::OnSiteEndedConnection()
{
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->OnSiteDisconnected(
            CLangManager::LoadString("_IDS_SITEDISCONNECT").GetString());
}

// ---------------------------------------------------------------------------------------------
// Transfer hooks

void CCommM::OnTransferAborted()
{
    if (g_pCommM)
        g_pCommM->SendKill();
}

void CCommM::OnReceiveCancelled()
{
    if (g_pCommM)
        g_pCommM->SendKill();
    // The driver never gives a partial file its announced name (it is dropped when the receive
    // ends), so nothing is deleted by that name: it may be an older, complete copy.
    if (g_pCommDrv)
        g_pCommDrv->SetReceiveFileName("");
}

std::string GetRamDataFolder()
{
    // The station has no RAM drives; pictures go to the working folder's drive.
    std::string strWork = COlderSiteMessages::WorkingFolder();
    // Only a drive prefix is taken from the working folder: "D:\Work" gives "D:\RamDrv", and a
    // path without a drive letter gives "\RamDrv" on the current drive.
    std::string strDrive = strWork.size() >= 2 && strWork[1] == ':' ? strWork.substr(0, 2) : "";
    return strDrive + "\\RamDrv";
}

// Has no effect while g_pCommDrv is null, so the driver must exist before this is called.
void RegisterTransferCallbacks()
{
    if (g_pCommDrv)
        g_pCommDrv->SetCallbacks(COlderSiteMessages::cbRecvMsg, ProgressToConsole,
                                 CCommM::OnTransferAborted, CCommM::OnReceiveCancelled);
}

void InstallCommCallbacks()
{
    RegisterTransferCallbacks();
}
