/*
 * Runs the point-of-sale server on a thread of its own, from opening the listening socket to
 * closing the last terminal. Run pumps the thread's messages; the socket callbacks lead to
 * OnAccept, OnClientReceive and OnClientClose, which keep the table of client slots. Received
 * bytes go into the client's parser, and HandleMessages answers the complete messages in order. A
 * show request blocks this thread until the console answers, while a text request gets its own
 * thread and comes back as a thread message to OnInfoDone. Stop works from outside through the
 * stop request and a posted message, so the sockets are touched only by the server thread.
 */
#include "live/PosServerThread.h"

#include "afx/SingleLock.h"
#include "afx/AfxWin.h"
#include "afx/WinApp.h"
#include "lang/LangManager.h"
#include "live/PosShowNotifier.h"
#include "win/Message.h"
#include "win/Path.h"
#include "win/PortNumber.h"
#include "win/Sync.h"
#include "win/Thread.h"
#include "win/WinError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
const char kLogFile[] = "C:\\PosDvrC.log";
// CTime holds 32-bit seconds.
constexpr int kFirstYear = 1970, kLastYear = 2037;

std::unique_ptr<CPosServerThread> g_pPosServer;

// Opens and closes the file for each entry; when it cannot be opened, the entry is dropped
// silently.
void PosLogAppend(const std::string& text)
{
    const std::string path = win::NativePath(kLogFile);
    if (FILE* file = std::fopen(path.c_str(), "ab"))
    {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// The system's text for an error code in US English; empty when it has none.
std::string GetSystemErrorText(int nError)
{
    constexpr DWORD kUsEnglish = 1033;
    char text[256] = {};
    // The ignore-inserts flag is needed because no arguments are passed for placeholders in the
    // system's text. A failure returns length 0, which gives the empty string.
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, DWORD(nError), kUsEnglish, text, sizeof text, nullptr);
    return std::string(text, n);
}

// The month indexes the table, so it must already be known to lie between 1 and 12. February 2024
// gives 29 days, since 2024 divides by 4 but not by 100; February 2023 gives 28.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}
} // namespace

void CPosListenSocket::OnAccept(int)
{
    m_server.OnAccept();
}

// The server may destroy this socket during the call, when its message grows too long, so no
// member may be used afterwards.
void CPosClientSocket::OnReceive(int)
{
    m_server.OnClientReceive(m_nSlot);
}

// The server frees the slot that owns this socket, so the object is gone when the call returns.
void CPosClientSocket::OnClose(int)
{
    m_server.OnClientClose(m_nSlot);
}

CPosInfoRequest::CPosInfoRequest(CPosSiteLink* pSite, std::string text, DWORD dwServerThread,
                                 int nSlot)
    : m_pSite(pSite), m_strText(std::move(text)), m_dwServerThread(dwServerThread), m_nSlot(nSlot)
{
}

CPosInfoRequest::~CPosInfoRequest()
{
    ::WaitForSingleObject(GetEndEvent(), INFINITE);
}

DWORD CPosInfoRequest::Run()
{
    // Without a site, or when the request fails, the reply is emptied so that no partial text
    // reaches the terminal.
    if (!m_pSite || !m_pSite->SendTextRequest(m_strText, m_strReply))
        m_strReply.clear();
    // Posted last, after the reply is final: the server thread reads the reply once this message
    // arrives. The request's address serves as its identity there.
    PostThreadMessage(m_dwServerThread, CPosServerThread::WM_POS_INFO_DONE, WPARAM(m_nSlot),
                      reinterpret_cast<LPARAM>(this));
    return 0;
}

UINT CPosServerThread::ParsePortSetting(const std::string& text)
{
    // 0 is a port here: no point-of-sale server.
    return UINT(win::PortSetting("POS_Port", text, PORT, true));
}

// Creation takes no lock, so calls from two threads at once could each build a server.
CPosServerThread* CPosServerThread::GetInstance()
{
    if (!g_pPosServer)
        g_pPosServer.reset(new CPosServerThread);
    return g_pPosServer.get();
}

// The server goes first and the notifier last, because the server's thread may still be inside a
// show request that uses the notifier.
void CPosServerThread::DestroyInstance()
{
    if (g_pPosServer)
        g_pPosServer->Stop();
    g_pPosServer.reset();
    CPosShowNotifier::DestroyInstance();
}

// A manual-reset event stays set, so a caller that starts waiting after the start still gets
// through.
CPosServerThread::CPosServerThread() : m_hStarted(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

CPosServerThread::~CPosServerThread()
{
    Stop();
    // Stop gives up after its time limit, but the thread uses this object's members until it ends,
    // so the wait here has none.
    WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hStarted);
}

BOOL CPosServerThread::Start(HWND hOwner, UINT nPort, CPosSiteLink* pSite,
                             const std::string& strAllowed)
{
    if (m_bStarted)
        return FALSE;
    // This flag is not cleared again, so one object can be started once, even if the thread is
    // later stopped or could not be created. The settings below are stored before the thread
    // exists, and Run reads them without a lock.
    m_bStarted = TRUE;
    m_hOwner = hOwner;
    m_nRequestedPort = nPort;
    m_pSite = pSite;
    m_strAllowed = strAllowed;
    ResetEvent(m_hStarted);
    BeginStopHandshake();
    return CreateQThread(nullptr, 0);
}

void CPosServerThread::Stop()
{
    // The stop request reaches a show request waiting for the console, and a thread that has
    // not yet entered its loop; the loop itself ends on its thread message.
    RequestStop(nullptr);
    CSingleLock lock(&m_csThread, TRUE);
    // An id of 0 means the thread has not registered yet or has already finished. Posting under
    // the lock keeps the thread from withdrawing its id between the check and the post.
    if (m_dwThreadId)
        PostThreadMessage(m_dwThreadId, WM_POS_STOP, 0, 0);
    lock.Unlock();
    WaitForSingleObject(GetEndEvent(), STOP_WAIT_MS);
}

DWORD CPosServerThread::Run()
{
    {
        CSingleLock lock(&m_csThread, TRUE);
        m_dwThreadId = GetCurrentThreadId();
    }
    m_pListen = std::make_unique<CPosListenSocket>(*this);
    // Every address, as the terminals expect; the allowed-senders setting narrows who is kept.
    if (!m_pListen->Create(m_nRequestedPort, SOCK_STREAM, FD_ALL_EVENTS, nullptr))
        ReportStartFailure("POS server socket creation failed: ", CAsyncSocket::GetLastError(),
                           FALSE);
    else if (!m_pListen->Listen(LISTEN_BACKLOG))
        ReportStartFailure("POS server socket listening failed: ", CAsyncSocket::GetLastError(),
                           TRUE);
    else
    {
        CString address;
        UINT port = 0;
        // A requested port of 0 lets the system choose, so the real port is read back. It is
        // stored before the event is set, so whoever waited for the event finds it.
        m_pListen->GetSockName(address, port);
        m_nPort = port;
        m_bRunning = TRUE;
        SetEvent(m_hStarted);
        MSG msg;
        // GetMessage returns 0 for a quit message and -1 for an error, and both end the loop. The
        // stop request is checked before each wait as well, in case the stop message was posted
        // before this thread had a queue.
        while (!IsStopRequested() && GetMessage(&msg, nullptr, 0, 0) > 0)
        {
            if (msg.hwnd == nullptr && msg.message == WM_POS_STOP)
                break;
            if (msg.hwnd == nullptr && msg.message == WM_POS_INFO_DONE)
            {
                OnInfoDone(msg.lParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The terminals are closed before the text requests are waited for, so they do not stay
    // connected while a slow site is still answering.
    CloseAll();
    m_pListen.reset();
    // Each request ends with its site's answer or the site's own time limit.
    m_apInfo.clear();
    m_bRunning = FALSE;
    // Set on the failure paths too, so that nobody waits forever for a server that did not start;
    // IsRunning is then FALSE. After a failure this comes only once the message box has closed.
    SetEvent(m_hStarted);
    EndStopHandshake(nullptr);
    CSingleLock lock(&m_csThread, TRUE);
    m_dwThreadId = 0;
    return 0;
}

// Reports to the log, to the error stream and in a message box, and holds the server thread until
// the box is closed or a stop is requested.
void CPosServerThread::ReportStartFailure(const char* pszWhat, int nError, BOOL bListening)
{
    const std::string why = GetSystemErrorText(nError);
    PosLogAppend(pszWhat + why + "\r\n");
    std::fprintf(stderr, "%s%s\n", pszWhat, why.c_str());
    CString text = CLangManager::LoadString("_IDS_MSG_POS_START_ERROR1");
    if (bListening)
        text += CLangManager::LoadString("_IDS_MSG_POS_START_ERROR2");
    // Shown by the user-interface thread over the console, which outlives this thread; the
    // console's stop closes it.
    LPCTSTR title = AfxGetAppName();
    MessageBoxUntil(m_hOwner, text, title ? title : "", MB_OK, GetStopEvent());
}

void CPosServerThread::CloseAll()
{
    for (auto& client : m_apClients)
        client.reset();
    m_nClients = 0;
}

void CPosServerThread::OnAccept()
{
    // Takes the lowest free slot, so the number of a terminal that has left is soon used again.
    int slot = 0;
    while (slot < MAX_CLIENTS && m_apClients[size_t(slot)])
        ++slot;
    if (slot == MAX_CLIENTS)
    {
        RefuseConnection();
        return;
    }
    // Held locally until the sender is accepted: each early return below destroys the socket and
    // leaves the table and the count untouched.
    auto client = std::make_unique<CPosClientSocket>(*this, slot);
    if (!m_pListen->Accept(*client))
        return;
    CString address;
    UINT port = 0;
    client->GetPeerName(address, port);
    if (!IsAllowedSender(m_strAllowed, static_cast<LPCTSTR>(address)))
    {
        std::fprintf(stderr, "point-of-sale connection from %s refused: not an allowed sender\n",
                     static_cast<LPCTSTR>(address));
        return;
    }
    m_apClients[size_t(slot)] = std::move(client);
    ++m_nClients;
}

void CPosServerThread::RefuseConnection()
{
    // Left in the listen queue, the connection would keep the listening socket from being told
    // of any later one: it is taken and closed at once, and the terminal may try again.
    CAsyncSocket extra;
    if (m_pListen->Accept(extra))
        std::fprintf(stderr, "point-of-sale connection refused: %d terminals are connected\n",
                     MAX_CLIENTS);
}

// An empty slot is ignored, so a second close for the same terminal does not lower the count
// twice. A text request still running stays in its list, and OnInfoDone drops its reply.
void CPosServerThread::OnClientClose(int nSlot)
{
    if (nSlot < 0 || nSlot >= MAX_CLIENTS || !m_apClients[size_t(nSlot)])
        return;
    m_apClients[size_t(nSlot)].reset();
    --m_nClients;
}

void CPosServerThread::OnClientReceive(int nSlot)
{
    if (nSlot < 0 || nSlot >= MAX_CLIENTS || !m_apClients[size_t(nSlot)])
        return;
    CPosClientSocket& client = *m_apClients[size_t(nSlot)];
    char buffer[RECEIVE_BYTES];
    // One read takes at most 256 bytes, while a full message has up to 15 + 255 + 1 = 271, so the
    // parser joins the parts over several calls.
    const int n = client.Receive(buffer, sizeof buffer);
    if (n <= 0)
        return;
    if (!client.m_parser.Append(buffer, size_t(n)))
    {
        std::fprintf(stderr, "point-of-sale terminal dropped: a message without its end\n");
        // This destroys the client, so the reference must not be used after it.
        OnClientClose(nSlot);
        return;
    }
    HandleMessages(client);
}

// Serves the buffered messages until none is complete, a stop is requested, a send fails or a text
// request starts. In the last case the rest stays in the parser until OnInfoDone calls this again.
void CPosServerThread::HandleMessages(CPosClientSocket& client)
{
    PosDvrPacket packet;
    // Answers go out in the order of the requests: a text request holds those behind it.
    while (!IsStopRequested() && !client.m_pInfo && client.m_parser.HasMessage())
    {
        const int result = client.m_parser.Parse(packet);
        // A show request for camera 40 is answered "POSShow0"; other commands with a camera
        // outside 1 to 32 are dropped without an answer.
        const bool bCamera = packet.nCamera >= FIRST_CAMERA && packet.nCamera <= LAST_CAMERA;
        // A show request that cannot be carried out is still answered: its terminal waits.
        if (result == PosDvrProtocolParser::RESULT_SHOW_REFUSED ||
            (result == PosDvrProtocolParser::RESULT_SHOW && !bCamera))
        {
            if (!SendShowResult(client, FALSE))
                return;
            continue;
        }
        if (result == PosDvrProtocolParser::RESULT_NONE || !bCamera)
            continue;
        if (!Answer(client, packet, result))
            return;
    }
}

// Returns FALSE only when a reply could not be sent, which ends the caller's loop. Set, display
// and clear messages get no reply.
BOOL CPosServerThread::Answer(CPosClientSocket& client, const PosDvrPacket& packet, int nResult)
{
    if (nResult == PosDvrProtocolParser::RESULT_SHOW)
    {
        BOOL shown = FALSE;
        // Checked before the CTime is built, so the console is not asked about a date that does
        // not exist.
        if (IsValidShowTime(packet))
            shown =
                CPosShowNotifier::RequestShow(m_hOwner, GetStopEvent(), packet.nCamera,
                                              CTime(packet.nYear, packet.nMonth, packet.nDay,
                                                    packet.nHour, packet.nMinute, packet.nSecond));
        return SendShowResult(client, shown);
    }
    if (nResult == PosDvrProtocolParser::RESULT_INFO)
        return StartInfoRequest(client, packet.strInfo);
    return TRUE;
}

BOOL CPosServerThread::StartInfoRequest(CPosClientSocket& client, const std::string& text)
{
    // The limit is 2 * 64 = 128. Requests of terminals that have left count as well until their
    // threads report back.
    if (m_apInfo.size() >= MAX_INFO_REQUESTS)
    {
        std::fprintf(stderr,
                     "point-of-sale text request answered empty: %zu requests wait for "
                     "the site\n",
                     m_apInfo.size());
        return SendInfoReply(client, std::string());
    }
    auto request =
        std::make_unique<CPosInfoRequest>(m_pSite, text, GetCurrentThreadId(), client.GetSlot());
    if (!request->CreateQThread(nullptr, 0))
        return SendInfoReply(client, std::string());
    // The thread may already have posted its reply, but this thread handles that message only
    // after returning to its loop, so the link is in place by then.
    client.m_pInfo = request.get();
    m_apInfo.push_back(std::move(request));
    return TRUE;
}

void CPosServerThread::OnInfoDone(LPARAM lParam)
{
    // The address is only compared, not followed, so a message whose request is no longer listed
    // does no harm.
    const auto done = std::find_if(m_apInfo.begin(), m_apInfo.end(),
                                   [lParam](const auto& request)
                                   { return reinterpret_cast<LPARAM>(request.get()) == lParam; });
    if (done == m_apInfo.end())
        return;
    // The request's thread has posted its last word; its end is waited for as it goes.
    const std::unique_ptr<CPosInfoRequest> request = std::move(*done);
    // The request was moved out first and stays alive to the end of this method, while
    // HandleMessages below may add new entries to the same list.
    m_apInfo.erase(done);
    const int slot = request->GetSlot();
    CPosClientSocket* client = m_apClients[size_t(slot)].get();
    // A terminal gone since, or a new one in its slot, gets nothing.
    if (!client || client->m_pInfo != request.get())
        return;
    // Cleared before HandleMessages, whose loop would otherwise stop at once.
    client->m_pInfo = nullptr;
    if (SendInfoReply(*client, request->GetReply()))
        HandleMessages(*client);
}

// The closing NUL marks the end of the reply for the terminal, so an empty reply is a single NUL
// byte. A partial send counts as a failure.
BOOL CPosServerThread::SendInfoReply(CPosClientSocket& client, std::string reply)
{
    reply.push_back('\0');
    return client.Send(reply.data(), int(reply.size())) == int(reply.size());
}

BOOL CPosServerThread::SendShowResult(CPosClientSocket& client, BOOL bShown)
{
    char reply[16];
    const int n = std::snprintf(reply, sizeof reply, "POSShow%d", bShown ? 1 : 0);
    return client.Send(reply, n) == n;
}

// Entries are separated by blanks, commas, semicolons or tabs and compared whole as plain text,
// without ranges or wildcards. A list of separators alone counts as empty.
BOOL CPosServerThread::IsAllowedSender(const std::string& list, const std::string& address)
{
    size_t at = list.find_first_not_of(" ,;\t");
    if (at == std::string::npos)
        return TRUE;
    while (at < list.size())
    {
        const size_t end = list.find_first_of(" ,;\t", at);
        if (list.compare(at, end == std::string::npos ? std::string::npos : end - at, address) == 0)
            return TRUE;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return FALSE;
}

// The month is checked before DaysInMonth uses it as an index. Hours, minutes and seconds need
// only an upper limit, because the parser yields no negative numbers. 29 February passes for 2024
// and fails for 2023.
BOOL CPosServerThread::IsValidShowTime(const PosDvrPacket& p)
{
    if (p.nYear < kFirstYear || p.nYear > kLastYear || p.nMonth < 1 || p.nMonth > 12)
        return FALSE;
    return p.nDay >= 1 && p.nDay <= DaysInMonth(p.nYear, p.nMonth) && p.nHour <= 23 &&
           p.nMinute <= 59 && p.nSecond <= 59;
}
