/*
 * Talks to a site over TCP, with one lasting command connection and a short-lived data connection
 * for each file. A request fills m_commandHeader and sends it with its text; short answers return
 * as acknowledgements on the same connection, while files pass over a port opened on this side,
 * whose number is the command's sequence number. Current-screen pictures are different: they
 * follow their acknowledgement on the command connection itself. ReceiveCommandAck has to run
 * before ProcessAck, which works on the header and body it left behind.
 */
#include "session/CommLAN.h"

#include "session/CommM.h"
#include "session/CommandLink.h"
#include "session/FileSendSocket.h"
#include "session/ListenSocket.h"
#include "session/OlderSiteConsole.h"
#include "session/OlderSiteMessages.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include "session/SessionConsole.h"
#include "session/WaitWithMessagePump.h"
#include "win/AtomicFileWriter.h"
#include "win/Message.h"
#include "win/Path.h"
#include "win/Sync.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// Kind of data transfer under way, one value for the whole program. RequestDataFile sets it just
// before GetDataFile, which reads it to choose the waiting time and the direction.
int g_nLanDataMode = 0;
std::atomic<BOOL> g_bMotionNowScreen{FALSE};

IMPLEMENT_DYNCREATE(CCommLAN, CWinThread)

namespace
{

// Now-screen files whose creation failed, over the program's life.
int g_nNowScreenFailures = 0;

// Largest file taken on a data connection or in a now-screen set.
constexpr int32_t MAX_FILE_SIZE = 256 * 1024 * 1024;

// The name fields in the site's headers have a fixed size and may be filled to the last byte
// without a closing zero, so the length is limited by the field.
std::string Bounded(const char* pszName, size_t nSize)
{
    return std::string(pszName, strnlen(pszName, nSize));
}

} // namespace

CCommLAN::CCommLAN()
{
    Init();
}

CCommLAN::CCommLAN(int)
{
    Init();
}

CCommLAN::~CCommLAN()
{
    // Closes the data side; the command link goes with its unique_ptr.
    CloseDataSockets();
}

void CCommLAN::Init()
{
    m_pCommandLink = std::make_unique<CCommandLink>(this);
    // Kept over a reset: the pool gives it when it attaches the link to a slot.
    m_nSessionSlot = 0;
    Reset();
    m_nUnasked16 = 0;
    m_hTimerWnd = nullptr;
}

// Puts flags, counters and buffers back to their start values. The command link object, the
// session slot and the waiting times are left as they are.
void CCommLAN::Reset()
{
    ForgetSiteCall();
    m_bListenSocket = FALSE;
    m_bAccepted = m_bDataSocket = m_bCommandLink = FALSE;
    m_nListenTimeouts = 0;
    m_nSequence = 20002;
    std::memset(m_szAckBody, 0, sizeof(m_szAckBody));
    std::memset(m_szMessage, 0, sizeof(m_szMessage));
    std::memset(&m_fileHeader, 0, sizeof(m_fileHeader));
    std::memset(&m_nowScreenHeader, 0, sizeof(m_nowScreenHeader));
    std::memset(&m_commandHeader, 0, sizeof(m_commandHeader));
    std::memset(&m_ackHeader, 0, sizeof(m_ackHeader));
}

void CCommLAN::SetWaitSeconds(int nSeconds, int nUploadSeconds)
{
    m_nWaitSeconds = nSeconds;
    m_nUploadWaitSeconds = nUploadSeconds;
}

// Unlike ConnectCommandLink, this also records the outcome in m_bCommandLink.
BOOL CCommLAN::Connect(int nPort, const char* pszAddress)
{
    m_bCommandLink = m_pCommandLink->ConnectTo(nPort, pszAddress);
    return m_bCommandLink;
}

BOOL CCommLAN::ConnectCommandLink(int nPort, const char* pszAddress)
{
    return m_pCommandLink->ConnectTo(nPort, pszAddress);
}

BOOL CCommLAN::Disconnect()
{
    m_pCommandLink->Reset();
    CloseDataSockets();
    return TRUE;
}

BOOL CCommLAN::IsLinkUp()
{
    // A connected socket may still be stuck with a full send buffer, so it must also become
    // writable within one second. The check can therefore block the caller for that long.
    return m_pCommandLink->IsConnected() && WaitWritable(m_pCommandLink->m_hSocket, 1);
}

void CCommLAN::CheckLink()
{
    if (!IsLinkUp())
        NotifyMainWindow(SITE_CONNECTING_DROPPED);
}

// Posted and not sent, so the caller does not wait for the window. Without a main window the
// notice is dropped.
void CCommLAN::NotifyMainWindow(LPARAM lCode)
{
    if (g_pMainDlgLink && g_pMainDlgLink->GetSafeHwnd())
        PostMessage(g_pMainDlgLink->GetSafeHwnd(), WM_SITE_CONNECTING, 0, lCode);
}

// The number doubles as the listening port of the next data connection, so it has to stay between
// LAN_FIRST_SEQUENCE and LAN_LAST_SEQUENCE. It is raised before use: after the last number comes
// the first again.
UINT CCommLAN::NextSequence()
{
    if (++m_nSequence > LAN_LAST_SEQUENCE)
        m_nSequence = LAN_FIRST_SEQUENCE;
    return m_nSequence;
}

// ---------------------------------------------------------------------------------------------
// Commands and acknowledgements

void CCommLAN::SetCommand(int nCommand, int nSequence, const char* pszText)
{
    // Only listed numbers are taken; 17 is missing here because it exists as a short command. Any
    // other number leaves the header as it was.
    if (!((nCommand >= 1 && nCommand <= 16) || nCommand == 18 || nCommand == 100 ||
          nCommand == 101))
        return;
    m_commandHeader.command = static_cast<uint16_t>(nCommand);
    m_commandHeader.sequence = static_cast<uint16_t>(nSequence);
    // SendCommand later takes exactly this many bytes from its text, so both calls must get the
    // same one. Longer texts are cut at LAN_MAX_TEXT.
    m_commandHeader.length = static_cast<uint16_t>(strnlen(pszText ? pszText : "", LAN_MAX_TEXT));
    m_commandHeader.parameter = 0;
}

void CCommLAN::SetShortCommand(int nCommand, WORD wParameter)
{
    // Short commands carry their value in the parameter field and have no text, hence length 0.
    // Here 17 is allowed and 18 is not.
    if (!((nCommand >= 1 && nCommand <= 17) || nCommand == 100 || nCommand == 101))
        return;
    m_commandHeader.command = static_cast<uint16_t>(nCommand);
    m_commandHeader.sequence = 0;
    m_commandHeader.length = 0;
    m_commandHeader.parameter = wParameter;
}

// send may take only part of the data, so the loop goes on from where it stopped. The time limit
// holds for each wait and not for the whole block, so a slow but living connection is not cut off.
bool CCommLAN::SendAll(SOCKET s, const void* pData, size_t nSize)
{
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        if (!WaitWritable(s, m_nWaitSeconds))
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it the
        // signal could end the program.
        int n = static_cast<int>(send(s, p, nSize, MSG_NOSIGNAL));
        if (n <= 0)
        {
            // The buffer filled up between the wait and the send: no bytes were lost, so it waits
            // again.
            if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            return false;
        }
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

BOOL CCommLAN::SendCommand(const char* pszText)
{
    if (!IsLinkUp())
        return FALSE;
    // Header and text are joined and go out as one block, the text directly behind its header.
    std::string strPacket(reinterpret_cast<const char*>(&m_commandHeader), sizeof(m_commandHeader));
    strPacket.append(pszText ? pszText : "", m_commandHeader.length);
    if (!SendAll(m_pCommandLink->m_hSocket, strPacket.data(), strPacket.size()))
    {
        // A failed send tells the main window that the socket is gone. A link found down before
        // sending only returns FALSE.
        if (g_pMainDlgLink && g_pMainDlgLink->GetSafeHwnd())
            PostMessage(g_pMainDlgLink->GetSafeHwnd(), WM_SITE_SOCKET_CLOSED, 0, 0);
        return FALSE;
    }
    return TRUE;
}

// Sends the bare header, so SetShortCommand has to run first. The parameter given here replaces
// the one set there.
BOOL CCommLAN::SendShortCommand(WORD wParameter)
{
    m_commandHeader.parameter = wParameter;
    if (!IsLinkUp() || !WaitWritable(m_pCommandLink->m_hSocket, m_nWaitSeconds))
        return FALSE;
    return SendAll(m_pCommandLink->m_hSocket, &m_commandHeader, sizeof(m_commandHeader));
}

// Fills the whole buffer or fails; a partly filled buffer is not usable. Each wait gets nSeconds
// anew. Zero bytes from Receive means that the other side closed, which counts as failure. A size
// of 0 succeeds at once, as for an acknowledgement without a body.
bool CCommLAN::ReadExact(CAsyncSocket& socket, void* pBuffer, size_t nSize, int nSeconds)
{
    char* p = static_cast<char*>(pBuffer);
    while (nSize > 0)
    {
        if (!WaitReadable(socket.m_hSocket, nSeconds))
            return false;
        int n = socket.Receive(p, static_cast<int>(nSize));
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

BOOL CCommLAN::ReceiveCommandAck(int)
{
    // Cleared first so that a body shorter than the buffer ends in zeros and can be read as text,
    // and nothing of the last reply remains.
    std::memset(m_szAckBody, 0, sizeof(m_szAckBody));
    std::memset(&m_ackHeader, 0, sizeof(m_ackHeader));
    CAsyncSocket& link = *m_pCommandLink;
    if (link.m_hSocket == INVALID_SOCKET ||
        !ReadExact(link, &m_ackHeader, sizeof(m_ackHeader), m_nWaitSeconds))
        return FALSE;
    // A body longer than ours would overrun it: such a reply ends the exchange.
    if (m_ackHeader.length > LAN_MAX_ACK_BODY ||
        !ReadExact(link, m_szAckBody, m_ackHeader.length, m_nWaitSeconds))
        return FALSE;
    // By now the body has been read too, so even a reply with another number leaves the connection
    // at the start of the next one.
    switch (m_ackHeader.command)
    {
        case 3:
        case 4:
        case 7:
        case 8:
        case 16:
        case 100:
        case 101:
            return TRUE;
        default:
            return FALSE;
    }
}

// Acts on the acknowledgement that ReceiveCommandAck has just read. TRUE means it was understood.
BOOL CCommLAN::ProcessAck()
{
    size_t nLen = std::strlen(m_szAckBody);
    switch (m_ackHeader.command)
    {
        case 3:
            // The pictures come directly behind this acknowledgement on the same connection and
            // must be read before anything else is. The result is FALSE however that went.
            NowScreenProcess();
            return FALSE;
        case 4:
        case 100:
        case 101:
            return TRUE;
        case 7:
        {
            // Two characters of text for the console come first, then four that make up the mask.
            if (nLen != 6)
                return FALSE;
            const DWORD dwMask = COlderSiteMessages::MaskOf(m_szAckBody + 2, 4);
            if (g_pOlderSiteConsole)
                g_pOlderSiteConsole->OnPtzAuxStatus(dwMask, std::string(m_szAckBody, 2).c_str());
            return TRUE;
        }
        case 8:
        {
            // Here all eight characters belong to the mask.
            if (nLen != 8)
                return FALSE;
            const DWORD dwMask = COlderSiteMessages::MaskOf(m_szAckBody, 8);
            if (g_pOlderSiteConsole)
                g_pOlderSiteConsole->OnControlOutputStatus(dwMask, "");
            return TRUE;
        }
        case 16:
            // Only noted here, as nothing else is done with the reply at this point.
            m_nUnasked16 = 1;
            return TRUE;
        default:
            return FALSE;
    }
}

// FALSE stands for a time-out as well as for an error of select, so callers cannot tell the two
// apart.
BOOL CCommLAN::WaitFor(SOCKET s, bool bWrite, int nMilliseconds)
{
    if (s == INVALID_SOCKET)
        return FALSE;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // The time is split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
    timeval tv{nMilliseconds / 1000, (nMilliseconds % 1000) * 1000};
    return select(static_cast<int>(s) + 1, bWrite ? nullptr : &set, bWrite ? &set : nullptr,
                  nullptr, &tv) > 0;
}

BOOL CCommLAN::WaitReadable(SOCKET s, int nSeconds)
{
    return WaitFor(s, false, nSeconds * 1000);
}

BOOL CCommLAN::WaitWritable(SOCKET s, int nSeconds)
{
    return WaitFor(s, true, nSeconds * 1000);
}

// ---------------------------------------------------------------------------------------------
// Requests

BOOL CCommLAN::SimpleCommand(int nCommand, int nSequence, const char* pszText)
{
    // Checked before SetCommand so that a dead link leaves the header of the last command
    // untouched.
    if (!IsLinkUp())
        return FALSE;
    SetCommand(nCommand, nSequence, pszText);
    return SendCommand(pszText);
}

// The site accepts by answering with exactly "PASSIN"; another body, or no reply in time, is a
// failed login.
BOOL CCommLAN::Login(const char* pszPassword, const char* pszNumber)
{
    char szText[LAN_MAX_TEXT + 1];
    std::snprintf(szText, sizeof(szText), "%s", LoginText(pszPassword, pszNumber).c_str());
    if (!SimpleCommand(4, 0, szText) || !ReceiveCommandAck(4))
        return FALSE;
    return std::strcmp(m_szAckBody, "PASSIN") == 0;
}

// The version has to come as exactly four characters: "0312" gives 312. The pointer may be null
// when only the answer matters.
BOOL CCommLAN::GetSiteVersion(int* pnVersion)
{
    if (!SimpleCommand(100, 0, " ") || !ReceiveCommandAck(100) || std::strlen(m_szAckBody) != 4)
        return FALSE;
    if (pnVersion)
        *pnVersion = std::atoi(m_szAckBody);
    return TRUE;
}

BOOL CCommLAN::GetSearchDates(std::string* pstrDates)
{
    if (!SimpleCommand(101, 0, " ") || !ReceiveCommandAck(101))
        return FALSE;
    // The first ten characters are skipped. A body with no more than ten gives an empty text and
    // still returns TRUE, since the site did answer.
    if (pstrDates)
        *pstrDates = std::strlen(m_szAckBody) > 10 ? std::string(m_szAckBody + 10) : std::string();
    return TRUE;
}

// The order matters: the new sequence number must be in the command header before GetDataFile
// listens on that same number, or the site would connect to a port nobody has open.
BOOL CCommLAN::RequestDataFile(int nCommand, const char* pszText, int nMode,
                               const char* pszLocalPath, const char* pszRemoteName)
{
    if (!IsLinkUp())
        return FALSE;
    SetCommand(nCommand, static_cast<int>(NextSequence()), pszText);
    g_nLanDataMode = nMode;
    return GetDataFile(pszText, pszLocalPath, pszRemoteName);
}

BOOL CCommLAN::ReceiveConfigFile(const char* pszName)
{
    return RequestDataFile(1, pszName, MODE_CONFIG, nullptr, nullptr);
}

BOOL CCommLAN::ReceiveIndexFile(const char* pszName, const char* pszLocalPath)
{
    return RequestDataFile(1, pszName, MODE_INDEX, pszLocalPath, nullptr);
}

// Uses the same command as the configuration and index files but opens no data connection and
// waits for no answer. The link is checked first so that a dead one does not use up a sequence
// number.
BOOL CCommLAN::ReceiveJpegFile(const char* pszName)
{
    if (!IsLinkUp())
        return FALSE;
    return SimpleCommand(1, static_cast<int>(NextSequence()), pszName);
}

BOOL CCommLAN::ReceiveCodecFile(const char* pszName, const char* pszLocalPath)
{
    return RequestDataFile(2, pszName, MODE_CODEC, pszLocalPath, nullptr);
}

BOOL CCommLAN::ReceiveFileCS(const char* pszFirst, const char* pszSecond)
{
    if (!IsLinkUp())
        return FALSE;
    // Both parts go out as one text without a separator; a null part counts as empty.
    std::string strText = std::string(pszFirst ? pszFirst : "") + (pszSecond ? pszSecond : "");
    return SimpleCommand(3, static_cast<int>(NextSequence()), strText.c_str());
}

BOOL CCommLAN::SendFile(const char* pszLocalPath, const char* pszRemoteName)
{
    return RequestDataFile(5, pszRemoteName, MODE_UPLOAD, pszLocalPath, pszRemoteName);
}

BOOL CCommLAN::SendCommand6()
{
    // Sends the current sequence number without raising it.
    return SimpleCommand(6, static_cast<int>(m_nSequence), " ");
}

BOOL CCommLAN::RequestPantiltContolStatus(int nCamera)
{
    char szText[16];
    // Camera numbers are padded to two digits: 3 is sent as "03".
    std::snprintf(szText, sizeof(szText), "%.2d", nCamera);
    return SimpleCommand(7, 0, szText);
}

BOOL CCommLAN::RequestControlStatus()
{
    return SimpleCommand(8, 0, " ");
}

BOOL CCommLAN::ManualControl(int nRelay, BOOL bOn)
{
    char szText[16];
    // Relay 5 is sent as "05ON" or "05OFF".
    std::snprintf(szText, sizeof(szText), bOn ? "%.2dON" : "%.2dOFF", nRelay);
    return SimpleCommand(9, 0, szText);
}

BOOL CCommLAN::SendCommand10()
{
    return SimpleCommand(10, static_cast<int>(m_nSequence), " ");
}

BOOL CCommLAN::SendPantiltControl(short a, int b, int c)
{
    if (!IsLinkUp())
        return FALSE;
    char szText[32];
    // Fixed widths of four, one and two digits without separators: 12, 1 and 5 become "0012105".
    std::snprintf(szText, sizeof(szText), "%.4d%.1d%.2d", a, b, c);
    return SimpleCommand(14, static_cast<int>(NextSequence()), szText);
}

BOOL CCommLAN::ReceiveFilePC(short a, int b, int c)
{
    return SendPantiltControl(a, b, c);
}

BOOL CCommLAN::SendCommand15(const char* pszText)
{
    return SimpleCommand(15, 0, pszText ? pszText : "");
}

BOOL CCommLAN::ReceiveCapture(const char* pszText)
{
    return RequestDataFile(18, pszText, MODE_CAPTURE, nullptr, nullptr);
}

// Cameras count from 0 to 15 because the request is a 16-bit mask with one bit each: camera 3
// gives 8.
BOOL CCommLAN::RequestCurrentScreen(int nCamera)
{
    if (!IsLinkUp() || nCamera < 0 || nCamera > 15)
        return FALSE;
    SetShortCommand(3, static_cast<WORD>(1u << nCamera));
    return SendShortCommand(static_cast<WORD>(1u << nCamera));
}

BOOL CCommLAN::RequestNowScreenAll()
{
    // The mask stays 0 when the slot is out of range or has no context, and the request is sent
    // all the same. Only the lower 16 bits of the shown cameras fit into the command.
    WORD wCameraMask = 0;
    {
        CSessionPoolLock lock;
        if (m_nSessionSlot >= 0 && m_nSessionSlot < MAX_SITE_SLOTS &&
            g_apSiteContext[m_nSessionSlot])
            wCameraMask = static_cast<WORD>(g_apSiteContext[m_nSessionSlot]->m_dwShownCameras);
    }
    g_nLanDataMode = MODE_CAPTURE;
    SetShortCommand(3, wCameraMask);
    // Sent after the pool lock has been released, since it may wait for the network. The result is
    // not passed on.
    SendShortCommand(wCameraMask);
    return TRUE;
}

BOOL CCommLAN::SendCommand10ToAll()
{
    // The pool changes only on the user-interface thread, which runs this too: the links found
    // stay while they are used.
    int nTop = -1;
    {
        CSessionPoolLock lock;
        // Finds the highest slot whose site has tiles set. With tiles in slots 0 and 3, the loop
        // below visits slots 0 to 3, including those without tiles.
        for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
            if (g_apSiteContext[i] && g_apSiteContext[i]->m_tileSet.CountSet() > 0)
                nTop = i;
    }
    for (int i = 0; i <= nTop; ++i)
    {
        if (CCommLAN* pLink = g_apCommandLink[i])
            pLink->SendCommand10();
        Sleep(10);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Data connections

BOOL CCommLAN::IsExpectedDataPeer(const char* pszPeerAddress, const char* pszSiteAddress)
{
    // Compares the addresses as text, so both have to be written the same way. An unknown site
    // address matches nobody: then no connection is accepted and the wait runs out.
    return pszPeerAddress && pszSiteAddress && *pszSiteAddress &&
           std::strcmp(pszPeerAddress, pszSiteAddress) == 0;
}

// May be called at any time and more than once, because missing sockets are skipped. It serves as
// the clean-up on each way out of GetDataFile.
void CCommLAN::CloseDataSockets()
{
    if (m_pDataSocket && m_bAccepted)
        m_pDataSocket->Close();
    if (m_pListenSocket)
        m_pListenSocket->Close();
    m_pDataSocket.reset();
    m_pListenSocket.reset();
    m_bAccepted = m_bDataSocket = m_bListenSocket = FALSE;
}

// Opens the port, sends the command already prepared in the header, waits for the site to connect
// and then moves the file. Both sockets live only for this one call.
BOOL CCommLAN::GetDataFile(const char* pszCommand, const char* pszLocalPath,
                           const char* pszRemoteName)
{
    m_pListenSocket = std::make_unique<ListenSocket>();
    m_pDataSocket = std::make_unique<CFileSendSocket>();
    m_bListenSocket = m_bDataSocket = TRUE;
    m_bAccepted = FALSE;

    // The site connects from the address the command connection reaches; listening only on
    // the local address that connection uses keeps the port off other networks.
    CString strLocal;
    UINT nLocalPort = 0;
    m_pCommandLink->GetSockName(strLocal, nLocalPort);
    CString strSite;
    UINT nSitePort = 0;
    m_pCommandLink->GetPeerName(strSite, nSitePort);
    // Listening has to start before the command is sent, as the site may connect the moment it
    // reads it. The port is the sequence number that the command carries.
    if (!m_pListenSocket->Create(m_nSequence, SOCK_STREAM, FD_ALL_EVENTS,
                                 strLocal.IsEmpty() ? nullptr : strLocal.GetString()) ||
        !m_pListenSocket->Listen(5))
    {
        CloseDataSockets();
        return FALSE;
    }
    if (!SendCommand(pszCommand))
    {
        CloseDataSockets();
        return FALSE;
    }

    const int nWait = g_nLanDataMode == MODE_UPLOAD ? m_nUploadWaitSeconds : m_nWaitSeconds;
    // One end time for the whole wait: connections turned away below use it up and cannot lengthen
    // it.
    std::time_t deadline = std::time(nullptr) + nWait;
    for (;;)
    {
        int nLeft = static_cast<int>(deadline - std::time(nullptr));
        if (nLeft < 0 || !WaitReadable(m_pListenSocket->m_hSocket, nLeft))
        {
            // Time-outs are counted over several requests; the tenth tells the main window and
            // starts the count again.
            if (++m_nListenTimeouts >= 10)
            {
                NotifyMainWindow(SITE_CONNECTING_FILE);
                m_nListenTimeouts = 0;
            }
            CloseDataSockets();
            return FALSE;
        }
        SOCKADDR_IN peer{};
        socklen_t nPeerLen = sizeof(peer);
        if (!m_pListenSocket->Accept(*m_pDataSocket, reinterpret_cast<SOCKADDR*>(&peer), &nPeerLen))
        {
            CloseDataSockets();
            return FALSE;
        }
        char szPeer[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, szPeer, sizeof(szPeer));
        // The accepted address is checked before any byte is read or sent on the connection.
        if (IsExpectedDataPeer(szPeer, strSite.GetString()))
            break;
        // Someone else found the port: turned away, the wait goes on.
        m_pDataSocket->Close();
    }
    m_bAccepted = TRUE;
    BOOL bResult = g_nLanDataMode == MODE_UPLOAD ? SendDataFile(pszLocalPath, pszRemoteName)
                                                 : ReceiveData(g_nLanDataMode, pszLocalPath);
    CloseDataSockets();
    return bResult;
}

// Reads nSize bytes in short waits and reports why it stopped. nRetries belongs to the caller and
// is not set back when bytes arrive, so one limit can cover many calls, such as all the pieces of
// a file. With bWaitEnds the first empty wait ends the read; without it an empty wait only uses up
// one retry.
CCommLAN::ReadResult CCommLAN::ReadWithRetries(CAsyncSocket& socket, void* pBuffer, size_t nSize,
                                               int& nRetries, int nWaitMs, bool bWaitEnds)
{
    char* p = static_cast<char*>(pBuffer);
    while (nSize > 0)
    {
        if (nRetries >= MAX_RETRIES)
            return READ_TIMEOUT;
        if (!WaitFor(socket.m_hSocket, false, nWaitMs))
        {
            if (bWaitEnds)
                return READ_TIMEOUT;
            ++nRetries;
            continue;
        }
        int n = socket.Receive(p, static_cast<int>(nSize));
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
        {
            ++nRetries;
            // The socket was reported readable but had nothing: a short pause keeps the loop from
            // spinning through its retries.
            Sleep(5);
            continue;
        }
        if (n == 0)
            return READ_CLOSED;
        if (n < 0)
            return READ_ERROR;
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return READ_OK;
}

// Reads the file header, picks the target by mode and writes the content there. The site also uses
// the name field to say that it has no file, so that is looked at before a path is made.
BOOL CCommLAN::ReceiveData(int nMode, const char* pszLocalPath)
{
    CAsyncSocket& data = *m_pDataSocket;
    int nRetries = 0;
    // The site connects when it has the file: its bytes follow at once, with 5 ms waits.
    if (ReadWithRetries(data, &m_fileHeader, sizeof(m_fileHeader), nRetries, 5, false) != READ_OK)
        return FALSE;
    std::string strName = Bounded(m_fileHeader.name, sizeof(m_fileHeader.name));
    std::string strTarget;
    switch (nMode)
    {
        case MODE_CONFIG:
            if (strName.find("NO_FILE") != std::string::npos)
                return FALSE;
            // The site's name must stay a plain name inside the site's folder.
            if (!win::JoinSafeName(GetSiteRemoteFolder(), strName.c_str(), strTarget))
                return FALSE;
            win::MakeFolders(win::NativePath(GetSiteRemoteFolder()));
            break;
        case MODE_CAPTURE:
            // An answer without a picture is still a valid one in this mode, so it returns TRUE
            // and writes nothing.
            if (strName.find("NO_CAP") != std::string::npos ||
                strName.find("OK") != std::string::npos)
                return TRUE;
            if (!win::JoinSafeName(GetRamDataFolder(), strName.c_str(), strTarget))
                return FALSE;
            win::MakeFolders(win::NativePath(GetRamDataFolder()));
            break;
        case MODE_INDEX:
            if (strName.find("NO_INDEX") != std::string::npos)
                return FALSE;
            // The path comes from the caller and not from the site; without one the empty target
            // is refused below.
            strTarget = pszLocalPath ? pszLocalPath : "";
            break;
        case MODE_CODEC:
            if (strName.find("NO_FILE") != std::string::npos)
                return FALSE;
            strTarget = pszLocalPath ? pszLocalPath : "";
            break;
        default:
            return FALSE;
    }
    // The size comes from the site and drives the loop below, so it has to be within bounds before
    // the file is opened. Size 0 is allowed and gives an empty file.
    if (m_fileHeader.size < 0 || m_fileHeader.size > MAX_FILE_SIZE || strTarget.empty())
        return FALSE;
    win::AtomicFileWriter file;
    if (!file.Open(strTarget))
        return FALSE;
    char buffer[4096];
    int32_t nLeft = m_fileHeader.size;
    bool bOk = true;
    while (nLeft > 0 && bOk)
    {
        // A file of 10000 bytes is read as 4096, 4096 and 1808. Asking for more than is left would
        // wait for bytes that never come.
        size_t nPiece = std::min<size_t>(sizeof(buffer), static_cast<size_t>(nLeft));
        bOk = ReadWithRetries(data, buffer, nPiece, nRetries, 5, false) == READ_OK &&
              file.Write(buffer, nPiece);
        if (bOk)
            nLeft -= static_cast<int32_t>(nPiece);
    }
    // A file that did not arrive whole never takes the place of the one we had.
    return bOk && nLeft == 0 && file.Commit();
}

// OpenWithHeader opens the file and fills in the header, whose size tells how much has to follow.
// The file is closed here on every way out.
BOOL CCommLAN::SendDataFile(const char* pszLocalPath, const char* pszRemoteName)
{
    LAN_FILE_HEADER header;
    FILE* pFile = CFileSendSocket::OpenWithHeader(pszLocalPath, pszRemoteName, header);
    if (!pFile)
        return FALSE;
    const long lSize = header.size;
    SOCKET s = m_pDataSocket->m_hSocket;
    if (!SendAll(s, &header, sizeof(header)))
    {
        std::fclose(pFile);
        return FALSE;
    }
    char buffer[4096];
    long lSent = 0;
    while (lSent < lSize)
    {
        size_t n = std::fread(buffer, 1, sizeof(buffer), pFile);
        // Nothing read although bytes are still owed means that the file is shorter than announced
        // or cannot be read. The site has then received only a part, and the send counts as
        // failed.
        if (n == 0 || !SendAll(s, buffer, n))
        {
            std::fclose(pFile);
            return FALSE;
        }
        lSent += static_cast<long>(n);
    }
    std::fclose(pFile);
    return TRUE;
}

// Shuts down only the reading side, so a new request can still be written to the same connection.
void CCommLAN::DropNowScreen(SOCKET s, bool bRequestAgain)
{
    // The images follow on the command connection: after a broken set its bytes cannot be told
    // from acknowledgements, so nothing more is read from it.
    if (shutdown(s, SHUT_RD) != 0)
    {
        Sleep(1);
        // If the shutdown fails, the pictures are asked for again whatever the caller wanted.
        bRequestAgain = true;
    }
    if (bRequestAgain)
        RequestNowScreenAll();
}

// Reads a whole set of pictures from the command connection, saves them and hands them to the
// console. All files are read before the first is shown, because the bytes of the set come without
// a break.
BOOL CCommLAN::NowScreenProcess()
{
    CAsyncSocket& link = *m_pCommandLink;
    const SOCKET s = link.m_hSocket;
    int nRetries = 0;
    // The first wait may last the full waiting time, but a single empty one ends it. Later reads
    // go by the retry limit, which the whole set shares.
    switch (ReadWithRetries(link, &m_nowScreenHeader, sizeof(m_nowScreenHeader), nRetries,
                            m_nWaitSeconds * 1000, true))
    {
        case READ_OK:
            break;
        case READ_ERROR:
            DropNowScreen(s, false);
            return FALSE;
        case READ_TIMEOUT:
            Sleep(5);
            return FALSE;
        default:
            return FALSE;
    }
    const LAN_NOWSCREEN_HEADER header = m_nowScreenHeader;
    // The names and sizes in the header are walked up to this count, so it is checked before the
    // loop uses it.
    if (header.count < 0 || header.count > 16)
    {
        DropNowScreen(s, false);
        return FALSE;
    }
    const std::string strFolder = GetRamDataFolder() + "\\" + GetSiteCode();
    win::MakeFolders(win::NativePath(strFolder));
    std::vector<std::string> paths;
    for (int j = 0; j < header.count; ++j)
    {
        std::string strName = Bounded(header.names[j], sizeof(header.names[j]));
        int32_t nSize = header.sizes[j];
        std::string strPath;
        win::AtomicFileWriter file;
        // Names from the site stay plain names inside the site's folder.
        if (!(nSize >= 0 && nSize <= MAX_FILE_SIZE &&
              win::JoinSafeName(strFolder, strName.c_str(), strPath) && file.Open(strPath)))
        {
            ++g_nNowScreenFailures;
            // The first ten failures ask for a new set and later ones do not, so a lasting fault
            // such as a full disc does not cause endless requests.
            DropNowScreen(s, g_nNowScreenFailures <= 10);
            return FALSE;
        }
        char buffer[4096];
        ReadResult result = READ_OK;
        bool bWritten = true;
        while (nSize > 0 && result == READ_OK && bWritten)
        {
            size_t nPiece = std::min<size_t>(sizeof(buffer), static_cast<size_t>(nSize));
            result = ReadWithRetries(link, buffer, nPiece, nRetries, 1000, false);
            bWritten = result == READ_OK && file.Write(buffer, nPiece);
            nSize -= static_cast<int32_t>(nPiece);
        }
        // An incomplete picture is not committed, and the set ends here because the position of
        // the next picture is no longer certain.
        if (!bWritten || !file.Commit())
        {
            DropNowScreen(s, false);
            return FALSE;
        }
        paths.push_back(strPath);
    }

    // The console takes the pictures by their place in its table of current-screen pictures.
    CSessionConsole* pConsole = g_pMainDlgLink;
    // Read once so that all pictures of the set are treated alike, even if the view is paused
    // meanwhile.
    const bool bStreaming = pConsole && !pConsole->IsLiveViewPaused();
    const int nSlot = m_nSessionSlot;
    int n = 0;
    for (const std::string& strPath : paths)
    {
        const bool bStored = pConsole && pConsole->StoreNowScreenPicture(nSlot, n, strPath);
        if (bStored && bStreaming)
        {
            WaitWithMessagePump(0);
            // Picture and slot share one number: picture 2 of slot 5 is 205. This holds as long as
            // slots stay below 100.
            const WPARAM wParam = static_cast<WPARAM>(n * 100 + nSlot);
            // When slots above 0 are in use the window handles each picture before the next one
            // follows; with only slot 0 the message is queued and this thread goes on.
            if (g_nLastSite > 0)
                SendMessage(pConsole->GetSafeHwnd(), WM_SELECT_CAMERA_TILE, wParam,
                            CAMERA_TILE_PICTURE);
            else
                PostMessage(pConsole->GetSafeHwnd(), WM_SELECT_CAMERA_TILE, wParam,
                            CAMERA_TILE_PICTURE);
        }
        else // a picture nobody will show is not kept
            std::remove(win::NativePath(strPath).c_str());
        // Places wrap around at the end of the console's table. The place advances for pictures
        // that were not stored too, so the others keep their position.
        n = (n + 1) % CSessionConsole::NOW_SCREEN_PICTURES;
    }
    // Asking for the next set at the end of this one is what keeps the live view running. A paused
    // view or the motion flag breaks the chain.
    if (bStreaming && !g_bMotionNowScreen)
        RequestNowScreenAll();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Site messages

void CCommLAN::SetMessageText(const char* pszText)
{
    // Keeps a copy for ProcessSiteMessage, cut to the size of the buffer. A null text empties it.
    std::snprintf(m_szMessage, sizeof(m_szMessage), "%s", pszText ? pszText : "");
}

// Works on the text last stored by SetMessageText, so that has to be called first.
void CCommLAN::ProcessSiteMessage()
{
    // Over the LAN the site is not answered on "CONTI" or an emergency, and "VERSION" has no
    // meaning here.
    DispatchSiteMessage(m_szMessage);
}
