/*
 * Drives one serial port and the modem on it through the Cdrv library: it opens a channel, dials,
 * sends texts and moves files by ZMODEM. OpenPort has to succeed first, because it sets m_nChannel
 * and fills the shared transfer block; Dial or SetOnline then marks the line on-line, without
 * which a transfer gives up after its first unfinished step. A transfer loops on the caller's
 * thread, with one library step and at most one window message per round, and reports through the
 * hooks. Other threads steer it through the atomic flags and the locked text queue.
 */
#include "session/CommDrv.h"

#include "cdrv/Cdrv.h"
#include "cdrv/CdrvXfer.h"
#include "win/Message.h"

#include <atomic>
#include <cstdio>
#include <cstring>

using namespace cdrv;

CCommDrv* g_pCommDrv = nullptr;

namespace
{

// One driver in the program: the dial flag, the transfer block and the hooks are shared.
std::atomic<bool> g_bDialling{false};
// Its pBuffer points into the CCommDrv that opened the port, so a transfer needs a successful
// OpenPort and that object must outlive it.
CDRVXFERBLOCK g_XferBlock;
PFN_COMMDRV_MESSAGE g_pfnMessage = nullptr;
PFN_COMMDRV_PROGRESS g_pfnProgress = nullptr;
PFN_COMMDRV_ABORT g_pfnAbort = nullptr;
PFN_COMMDRV_CANCELLED g_pfnCancelled = nullptr;

// Dial registers this for its wait. It returns 1 while the dial flag is set; once HangUp,
// ClosePort or SetOnline has cleared the flag, it takes itself off the channel and returns 0.
int ConnectTimeout(int nChannel)
{
    if (g_bDialling)
        return 1;
    CdrvSetTimeoutFunction(nChannel, nullptr);
    return 0;
}

// Keeps the calling thread's windows alive during a transfer. PeekMessage does not wait, so an
// empty queue costs no time, and a handler run from here may itself cancel the transfer or hang
// up.
void PumpOneMessage()
{
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void Progress(long lTotal, long lDone)
{
    if (g_pfnProgress)
        g_pfnProgress(lTotal, lDone);
}

// Cuts what does not fit and still ends the text with a zero: a name of 300 characters leaves 255
// in the 256 bytes of m_szReceiveName. A null source gives an empty text.
void CopyText(char* pszTarget, size_t nSize, const char* pszSource)
{
    std::snprintf(pszTarget, nSize, "%s", pszSource ? pszSource : "");
}

} // namespace

// -1 in m_nChannel means no port is held; -1 in m_nDialMode makes Dial refuse.
CCommDrv::CCommDrv() : m_nDialMode(-1), m_nChannel(-1)
{
    std::memset(m_abTransfer, 0, sizeof(m_abTransfer));
    ResetState();
}

CCommDrv::~CCommDrv()
{
    if (m_nChannel != -1)
        CdrvReleasePort(m_nChannel);
}

// Clearing the two transfer flags also ends a loop running on another thread at its next check.
// m_bOnline goes first, so a receive stopped by these lines finds the line down and reports a
// drop, not a cancel.
void CCommDrv::ResetState()
{
    m_bOnline = FALSE;
    g_bDialling = false;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        m_szPending[0] = 0;
        m_szReceiveName[0] = 0;
    }
    m_bReceiving = FALSE;
    m_bSending = FALSE;
    m_lReceiveSize = 0;
    m_lSendSize = 0;
}

// Takes the first free channel of the library. m_nChannel is set only after both set-up calls have
// succeeded, so IsPortOpen never reports a half-configured port. A port still open must be closed
// before, since its channel number is overwritten here.
BOOL CCommDrv::OpenPort(int nDialMode, int nPort, int nIrq, int nSpeed)
{
    m_nDialMode = nDialMode;
    const int nChannels = CdrvChannelCount();
    int h = 0;
    while (h < nChannels && !CdrvIsChannelFree(h))
        ++h;
    if (h >= nChannels)
    {
        m_nChannel = -1;
        return FALSE;
    }

    static const struct
    {
        int nIndex;
        WORD wBase;
    } ports[] = {{0, 0x3F8}, {1, 0x2F8}, {2, 0x3E8}, {3, 0x2E8}, {4, 0x110}};
    // Port 2, for example, gives index 1 and base 0x2F8. A number outside 1 to 5 leaves both at 0.
    int nIndex = 0;
    WORD wBase = 0;
    if (nPort >= 1 && nPort <= 5)
    {
        nIndex = ports[nPort - 1].nIndex;
        wBase = ports[nPort - 1].wBase;
    }

    int nCode;
    // The codes do not rise with the speed: 14400 is 12 but 19200 is 8. A new rate needs its own
    // case and cannot be worked out from its neighbours.
    switch (nSpeed)
    {
        case 9600:
            nCode = 7;
            break;
        case 14400:
            nCode = 12;
            break;
        case 19200:
            nCode = 8;
            break;
        case 28800:
            nCode = 13;
            break;
        case 38400:
            nCode = 9;
            break;
        case 57600:
            nCode = 10;
            break;
        case 115200:
            nCode = 11;
            break;
        default:
            nCode = nSpeed; // 2400 and rates the table does not name go as they are
    }

    if (InitializePort(h, nIndex, wBase, static_cast<WORD>(nIrq), 9, 0, 1024, 1024, 0) != 0)
    {
        m_nChannel = -1;
        return FALSE;
    }
    if (SetPortCharacteristics(h, nCode, 0, 3, 0, 4) != 0)
    {
        // The channel was already taken by InitializePort, so it has to be given back before this
        // failure is reported.
        CdrvReleasePort(h);
        m_nChannel = -1;
        return FALSE;
    }
    m_nChannel = h;
    g_XferBlock.nChannel = h;
    g_XferBlock.pBuffer = m_abTransfer;
    g_XferBlock.nBufferSize = BUFFER_SIZE;
    // In ticks of 1/18 s, 90 is 5 seconds and 10 a little over half a second.
    g_XferBlock.nRetryTicks = 10;
    g_XferBlock.nHeaderTimeoutTicks = 90;
    g_XferBlock.nDataTimeoutTicks = 90;
    return TRUE;
}

// When the library refuses the release, nothing is changed and the call can be repeated. Closing a
// port that is not open succeeds and just resets the state.
BOOL CCommDrv::ClosePort()
{
    if (m_nChannel != -1 && CdrvReleasePort(m_nChannel) != 0)
        return FALSE;
    m_nChannel = -1;
    m_nDialMode = -1;
    ResetState();
    return TRUE;
}

void CCommDrv::SetOnline()
{
    m_bOnline = TRUE;
    g_bDialling = false;
}

BOOL CCommDrv::IsDialling() const
{
    return g_bDialling ? TRUE : FALSE;
}

// Returns 0 when connected, 1 to 4 for the modem's refusal, counted by its place in the reply
// table (BUSY is 2), and -1 otherwise. A direct line also returns -1 although it is now on-line,
// so callers have to look at IsConnected for that mode.
int CCommDrv::Dial(const char* pszNumber, int nTimeoutTicks)
{
    m_bOnline = FALSE;
    g_bDialling = true;
    char szDial[128];
    // The number 123 becomes "ATDT123" in mode 0 and "ATD123" in mode 1, each closed by a carriage
    // return.
    if (m_nDialMode == 0)
        std::snprintf(szDial, sizeof(szDial), "ATDT%s\r", pszNumber ? pszNumber : "");
    else if (m_nDialMode == 1)
        std::snprintf(szDial, sizeof(szDial), "ATD%s\r", pszNumber ? pszNumber : "");
    else
    {
        // A direct line has nothing to dial.
        if (m_nDialMode == 2)
            m_bOnline = TRUE;
        g_bDialling = false;
        return -1;
    }
    // Has to be in place before the wait starts, because SendAndWait blocks this thread and
    // another one may clear the dial flag meanwhile.
    if (CdrvSetTimeoutFunction(m_nChannel, ConnectTimeout) == -1)
    {
        g_bDialling = false;
        return -1;
    }
    static const char* const replies[] = {"CONNECT",    "NO DIALTONE", "BUSY",
                                          "NO CARRIER", "ERROR",       nullptr};
    int r = SendAndWait(szDial, replies, nTimeoutTicks);
    g_bDialling = false;
    CdrvSetTimeoutFunction(m_nChannel, nullptr);
    // No reply came in time: the modem may still be dialling, so it is hung up before the caller
    // can try again.
    if (r == -1)
    {
        HangUpModem();
        return -1;
    }
    if (r >= 1 && r <= 4)
        return r;
    m_bOnline = TRUE;
    return 0;
}

// The transfer flags are cleared before the modem is touched, so that a running loop stops using
// the line. Only modes 0 and 1 have a modem to hang up. If that fails the on-line state stays, and
// the caller can try again.
BOOL CCommDrv::HangUp()
{
    m_bReceiving = FALSE;
    m_bSending = FALSE;
    g_bDialling = false;
    if ((m_nDialMode == 0 || m_nDialMode == 1) && !HangUpModem())
        return FALSE;
    ResetState();
    return TRUE;
}

BOOL CCommDrv::HangUpModem()
{
    return CdrvHangUpModem(m_nChannel) == 0;
}

BOOL CCommDrv::SendText(const char* pszText, int)
{
    if (m_nChannel == -1)
        return FALSE;
    // For this library call -1 is counted as success, unlike CdrvReleasePort or CdrvSetLineMode,
    // where 0 is.
    return CdrvSendText(m_nChannel, pszText) == -1;
}

BOOL CCommDrv::QueueText(const char* pszText)
{
    if (!pszText)
        return FALSE;
    std::lock_guard<std::mutex> guard(m_textLock);
    size_t nHave = std::strlen(m_szPending);
    size_t nAdd = std::strlen(pszText);
    // A text that does not fit whole is refused rather than cut: half a request would reach the
    // site as a different one.
    if (nHave + nAdd > PENDING_SIZE - 1)
        return FALSE;
    // The extra byte copies the closing zero of the new text over the end of the queue.
    std::memcpy(m_szPending + nHave, pszText, nAdd + 1);
    return TRUE;
}

int CCommDrv::SendAndWait(const char* pszCommand, const char* const* ppszReplies, int nTimeoutTicks)
{
    return CdrvSendAndWait(m_nChannel, nTimeoutTicks, pszCommand, ppszReplies);
}

int CCommDrv::ReadByte()
{
    return CdrvReadByte(m_nChannel);
}

BOOL CCommDrv::SetLineMode(int nMode)
{
    return CdrvSetLineMode(m_nChannel, nMode) == 0;
}

void CCommDrv::ResetTransferCounters()
{
    g_XferBlock.nErrorCount = 0;
    g_XferBlock.nTotalErrors = 0;
}

// The hooks are plain globals read without a lock, so they should be set while no transfer runs.
// Each may be null and is then skipped.
void CCommDrv::SetCallbacks(PFN_COMMDRV_MESSAGE pfnMessage, PFN_COMMDRV_PROGRESS pfnProgress,
                            PFN_COMMDRV_ABORT pfnAbort, PFN_COMMDRV_CANCELLED pfnCancelled)
{
    g_pfnMessage = pfnMessage;
    g_pfnProgress = pfnProgress;
    g_pfnAbort = pfnAbort;
    g_pfnCancelled = pfnCancelled;
}

// Repeats library steps until one returns something other than CDRVXFER_CONTINUE, or CancelSend,
// HangUp or ResetState clears m_bSending. TRUE means the library itself ended with
// CDRVXFER_ERR_OK.
BOOL CCommDrv::SendFile(const char* pszPath)
{
    m_bSending = TRUE;
    m_lSendSize = 0;
    g_XferBlock.szMessage[0] = 0;
    CopyText(g_XferBlock.szPath, sizeof(g_XferBlock.szPath), pszPath);
    g_XferBlock.nOption = 40;
    g_XferBlock.dwFlags = 0;
    ResetTransferCounters();

    int r = CDRVXFER_CONTINUE;
    while (m_bSending)
    {
        r = CdrvXferSend(CDRVXFER_ZMODEM, &g_XferBlock);
        if (r != CDRVXFER_CONTINUE)
            break;
        PumpOneMessage();
        // Ten errors are put up with; the eleventh ends the send, as does a lost line.
        if (!m_bOnline || g_XferBlock.nErrorCount > 10)
        {
            CdrvXferEnd(&g_XferBlock);
            m_bSending = FALSE;
            return FALSE;
        }
        g_XferBlock.dwFlags &= ~CDRVXFER_ACTIVITY;
        if (g_XferBlock.lSendSize != 0 && g_XferBlock.lSendSize != m_lSendSize)
            m_lSendSize = g_XferBlock.lSendSize;
    }
    // A send stopped from outside ends unfinished: the library then cancels it towards the site.
    CdrvXferEnd(&g_XferBlock);
    m_bSending = FALSE;
    return r == CDRVXFER_ERR_OK;
}

BOOL CCommDrv::ReceiveFile(const char* pszTarget, BOOL bOption)
{
    m_bReceiving = TRUE;
    m_lReceiveSize = 0;
    g_XferBlock.szMessage[0] = 0;
    SetReceiveFileName("");
    CopyText(g_XferBlock.szPath, sizeof(g_XferBlock.szPath), pszTarget);
    g_XferBlock.nOption = 0;
    g_XferBlock.dwFlags = bOption ? CDRVXFER_RX_REPLACE : CDRVXFER_RX_KEEP;
    ResetTransferCounters();

    int r = CDRVXFER_CONTINUE;
    // Stays true when the loop ends through m_bReceiving and is cleared when the library ends the
    // transfer, with or without an error. This tells a cancel from a finished receive below.
    bool bCancelled = true;
    while (m_bReceiving)
    {
        r = CdrvXferReceive(CDRVXFER_ZMODEM, &g_XferBlock);
        if (r != CDRVXFER_CONTINUE)
        {
            bCancelled = false;
            break;
        }
        PumpOneMessage();
        // The hook runs after every unfinished step, also with an empty text, and so can stop the
        // receive at any round by returning 0.
        if (g_pfnMessage && g_pfnMessage(g_XferBlock.szMessage) == 0)
        {
            CdrvXferEnd(&g_XferBlock);
            Progress(0, 0);
            m_bReceiving = FALSE;
            return FALSE;
        }
        // Each text of the site is handed over once.
        g_XferBlock.szMessage[0] = 0;
        if (!m_bOnline || g_XferBlock.nErrorCount > 10)
        {
            CdrvXferEnd(&g_XferBlock);
            if (g_pfnAbort)
                g_pfnAbort();
            Progress(0, 0);
            m_bReceiving = FALSE;
            return FALSE;
        }
        g_XferBlock.dwFlags &= ~CDRVXFER_ACTIVITY;
        // A new announced size marks the start of a file. Size and name are stored before the
        // progress hook runs, so the hook can already read both.
        if (g_XferBlock.lAnnouncedSize != 0 && g_XferBlock.lAnnouncedSize != m_lReceiveSize)
        {
            m_lReceiveSize = g_XferBlock.lAnnouncedSize;
            SetReceiveFileName(g_XferBlock.szAnnouncedName);
            Progress(m_lReceiveSize, 0);
        }
        else
            Progress(m_lReceiveSize, g_XferBlock.lBytesDone);
    }
    Progress(0, 0);
    // Ending a receive that has not finished cancels it and drops the partial file.
    CdrvXferEnd(&g_XferBlock);
    // Stopped from outside because the line went off-line (its state was reset): a dropped line,
    // the same as when the loop sees it first.
    if (bCancelled && !m_bOnline)
    {
        if (g_pfnAbort)
            g_pfnAbort();
        return FALSE;
    }
    std::string pending;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        // Taken out under the lock but sent after it is released: a slow line would otherwise hold
        // up QueueText and GetPendingText for the whole send.
        pending = m_szPending;
        m_szPending[0] = 0;
    }
    if (!pending.empty())
        SendText(pending.c_str());
    if (bCancelled)
    {
        // Cancelled from outside: no file arrived.
        if (g_pfnCancelled)
            g_pfnCancelled();
        return FALSE;
    }
    // Cleared after the queued text has gone out, so IsReceivingFile stays TRUE while that text is
    // being sent.
    m_bReceiving = FALSE;
    return r == CDRVXFER_ERR_OK;
}

// The caller's buffer must hold NAME_SIZE bytes, as no length is passed in.
void CCommDrv::GetReceiveFileName(char* pszBuffer) const
{
    if (!pszBuffer)
        return;
    std::lock_guard<std::mutex> guard(m_textLock);
    std::memcpy(pszBuffer, m_szReceiveName, std::strlen(m_szReceiveName) + 1);
}

void CCommDrv::SetReceiveFileName(const char* pszName)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    CopyText(m_szReceiveName, sizeof(m_szReceiveName), pszName);
}

std::string CCommDrv::GetPendingText() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_szPending;
}

int CCommDrv::QueryPort()
{
    return CdrvQueryPort(m_nChannel);
}

BOOL CCommDrv::WriteBytes(const BYTE* pBytes, int nLength, int* pnWritten)
{
    int n = CdrvWriteBytes(m_nChannel, nLength, pBytes);
    // The library's raw result is handed over even when it is zero or negative and the call
    // returns FALSE.
    if (pnWritten)
        *pnWritten = n;
    return n > 0;
}

int CCommDrv::OnlineCall7(BYTE* pBuffer, int nLength)
{
    if (!m_bOnline)
        return -1;
    return CdrvReadBlock(m_nChannel, nLength, pBuffer);
}

int CCommDrv::OnlineCall20(int nTicks, int nCount)
{
    if (!m_bOnline)
        return -1;
    // The library wants the count before the ticks, the reverse of this method's own order.
    return CdrvWaitReceived(m_nChannel, nCount, nTicks);
}
