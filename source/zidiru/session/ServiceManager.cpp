#include "session/ServiceManager.h"

#include "win/Path.h"
#include "win/PortNumber.h"

#include "afx/Debug.h"
#include "afx/SingleLock.h"
#include "session/ConnectGate.h"
#include "session/NowScreenController.h"
#include "session/ProtocolTrace.h"
#include "protocol/SiteCommands.h"
#include "session/SessionMessages.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char* const PORT_KEY = "SOFTWARE\\DAZ4\\PORT\\";

// Reads a stored port as decimal text; a missing value or one that is no port (win::ParsePort)
// is written back with the default and the default is returned.
int ReadStoredPort(const char* name, int defaultPort)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, PORT_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return defaultPort;
    char text[32] = {};
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    std::string stored;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
        stored.assign(text, strnlen(text, size));
    const int port = win::PortSetting(name, stored, defaultPort);
    if (!win::ParsePort(stored, nullptr))
    {
        std::string value = std::to_string(defaultPort);
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      DWORD(value.size() + 1));
    }
    RegCloseKey(key);
    return port;
}

// The peers a listening station serves: addresses separated by commas or blanks. Nothing in the
// protocol tells who a peer is, so only the addresses named here are served; a missing value is
// written back as the station itself.
std::vector<std::string> ReadAllowedPeers()
{
    const char* const name = "Listen_Allowed_Peers";
    const char* const defaultPeers = "127.0.0.1";
    std::string peers = defaultPeers;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, PORT_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) == ERROR_SUCCESS)
    {
        char text[1024] = {};
        DWORD size = sizeof text - 1;
        DWORD type = 0;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            peers.assign(text, strnlen(text, sizeof text));
        else
            RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(defaultPeers),
                          DWORD(strlen(defaultPeers) + 1));
        RegCloseKey(key);
    }
    std::vector<std::string> list;
    size_t pos = 0;
    while ((pos = peers.find_first_not_of(", ", pos)) != std::string::npos)
    {
        const size_t end = peers.find_first_of(", ", pos);
        list.push_back(peers.substr(pos, end - pos));
        pos = end;
    }
    return list;
}

// The IPv4 address of a peer as the listening side gave it; empty when it is none.
std::string PeerAddress(const BYTE (&abyPeer)[16], int nPeerLength)
{
    sockaddr_in peer = {};
    char address[INET_ADDRSTRLEN] = {};
    if (nPeerLength < int(sizeof peer))
        return "";
    memcpy(&peer, abyPeer, sizeof peer);
    if (peer.sin_family != AF_INET || !inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address))
        return "";
    return address;
}
} // namespace

int CServiceManager::NewConnectionId()
{
    // Positive; after 2^31 - 1 connects it starts at 1 again.
    static std::atomic<unsigned> s_nCount{0};
    return int(s_nCount.fetch_add(1) % unsigned(INT_MAX)) + 1;
}

CServiceManager::CServiceManager() : m_pSiteInformation(std::make_shared<CQIFManager>())
{
    m_hResultSuccess = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hResultFailure = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hOutsideIdle = CreateEvent(nullptr, TRUE, TRUE, nullptr);
}

CServiceManager::CServiceManager(CServiceManager* pMaster) : CServiceManager()
{
    m_pMaster = pMaster;
}

void CServiceManager::BeginOutsideRequest()
{
    CSingleLock outsideLock(&m_csOutside, TRUE);
    if (m_nOutsideRequests++ == 0)
        ResetEvent(m_hOutsideIdle);
}

void CServiceManager::EndOutsideRequest()
{
    CSingleLock outsideLock(&m_csOutside, TRUE);
    if (--m_nOutsideRequests == 0)
        SetEvent(m_hOutsideIdle);
}

void CServiceManager::WaitForOutsideRequests()
{
    if (WaitForSingleObject(m_hOutsideIdle, 0) == WAIT_OBJECT_0)
        return;
    // No reply will come now: the requests end at once instead of at their time-outs.
    EndReplyWaits();
    WaitForSingleObject(m_hOutsideIdle, INFINITE);
}

CServiceManager::~CServiceManager()
{
    WaitForOutsideRequests();
    RequestStop(nullptr);
    Exit();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    m_controlLink.Close();
    m_videoLink.Close();
    m_pIndexRequester->Detach();
    // The children use this session's now-screen controller: they go before it.
    ReleaseChildren(TRUE);
    for (HANDLE& h : m_ahEvents)
        if (h)
        {
            CloseHandle(h);
            h = nullptr;
        }
    delete[] m_pPayload;
    CloseHandle(m_hResultSuccess);
    CloseHandle(m_hResultFailure);
    CloseHandle(m_hOutsideIdle);
}

HANDLE CServiceManager::CreateSessionEvent(int slot)
{
    if (!m_ahEvents[slot])
    {
        m_ahEvents[slot] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        ++m_nEvents;
    }
    else
        ResetEvent(m_ahEvents[slot]);
    return m_ahEvents[slot];
}

int CServiceManager::Connect(const char* address, int videoPort, int controlPort,
                             const char* siteCode, CFrameQueue* pFrameQueue)
{
    ReadStoredPort("Main_Control_Port", 8080);
    int storedVideoPort = ReadStoredPort("Main_Video_Port", 8081);
    // "/D" replaces the video port of the first connect only.
    if (g_pMainDlgLink && g_pMainDlgLink->TakeNoStartupSite())
        videoPort = storedVideoPort;
    // Taken here, not per packet: the session thread waits on the gate without asking the
    // console. Without a console (a tool driving the session) nothing completes the connect.
    m_pConnectGate = g_pMainDlgLink ? g_pMainDlgLink->GetConnectGate() : nullptr;
    m_login.ResetForConnection();

    if (m_controlLink.Connect(address, controlPort, CreateSessionEvent(EV_CONTROL_PACKET),
                              CreateSessionEvent(EV_CONTROL_SEND_STOP),
                              CreateSessionEvent(EV_CONTROL_SEND_END),
                              CreateSessionEvent(EV_CONTROL_CLOSED)) != 0)
        return -1;
    if (m_videoLink.Connect(address, videoPort, CreateSessionEvent(EV_VIDEO_PACKET),
                            CreateSessionEvent(EV_VIDEO_SEND_STOP),
                            CreateSessionEvent(EV_VIDEO_SEND_END),
                            CreateSessionEvent(EV_VIDEO_CLOSED)) != 0)
        return -1;

    // The identity is whole before the session counts as connected: readers on other threads
    // take the remote folder from the first sight of the connection on.
    char cwd[256] = {};
    const std::string workingFolder = getcwd(cwd, sizeof cwd) ? cwd : "";
    {
        CSingleLock identityLock(&m_csIdentity, TRUE);
        m_strSiteCode = siteCode ? siteCode : "";
        m_strSiteAddress = address ? address : "";
        if (!workingFolder.empty())
            m_strWorkingFolder = workingFolder;
    }
    m_bLinkLost = 0;
    m_nClockSetsWaiting = 0;
    m_bPortChangeTold = 0;
    m_bUnaskedNoticeTraced = 0;
    // A close of the previous connection still queued for the console must not match this one.
    m_nConnectionId = NewConnectionId();
    {
        CSingleLock closeLock(&m_csClose, TRUE);
        m_bClosed = 0;
    }
    m_bClient = 1;
    m_bConnected = 1;
    m_login.SetLink(&m_controlLink);
    m_pIndexRequester->Attach(this, &m_videoLink);
    m_fileTransfer.SetLink(&m_controlLink);
    m_commander.SetLink(&m_controlLink);
    m_pFrameQueue = pFrameQueue ? pFrameQueue : &m_ownFrameQueue;
    m_streamWorker.StartRelay(CVideoStreamWorker::MODE_RELAY, &m_videoLink, m_pFrameQueue, 0);

    BeginStopHandshake();
    if (!CreateQThread(0, 0))
        return -1;
    SetQThreadPriority(128);
    return 0;
}

void CServiceManager::SetConnecting()
{
    CSingleLock connectingLock(&m_csConnecting, TRUE);
    m_bConnecting = 1;
}

void CServiceManager::ClearConnecting()
{
    CSingleLock connectingLock(&m_csConnecting, TRUE);
    m_bConnecting = 0;
}

BOOL CServiceManager::IsConnecting()
{
    CSingleLock connectingLock(&m_csConnecting, TRUE);
    BOOL connecting = m_bConnecting;
    return connecting;
}

void CServiceManager::CancelConnect()
{
    m_controlLink.Cancel();
    m_videoLink.Cancel();
    // A login waiting for its reply ends too.
    m_login.Cancel();
}

void CServiceManager::SetSiteIndex(int slot)
{
    m_nSiteIndex = slot;
    m_controlLink.SetSiteIndex(slot);
    m_videoLink.SetSiteIndex(slot);
}

void CServiceManager::SetSiteCode(const std::string& code)
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    m_strSiteCode = code;
}

std::string CServiceManager::GetSiteCode() const
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    return m_strSiteCode;
}

void CServiceManager::SetSiteAddress(const std::string& address)
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    m_strSiteAddress = address;
}

std::string CServiceManager::GetSiteAddress() const
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    return m_strSiteAddress;
}

std::shared_ptr<const CQIFManager> CServiceManager::GetIFManager() const
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    return m_pSiteInformation;
}

void CServiceManager::SetIFManager(const CQIFManager& info)
{
    auto replacement = std::make_shared<const CQIFManager>(info);
    CSingleLock identityLock(&m_csIdentity, TRUE);
    m_pSiteInformation = std::move(replacement);
}

std::string CServiceManager::GetRemoteFolder() const
{
    std::string workingFolder;
    std::string siteCode;
    {
        CSingleLock identityLock(&m_csIdentity, TRUE);
        workingFolder = m_strWorkingFolder;
        siteCode = m_strSiteCode;
    }
    return workingFolder + "\\remote\\" + SiteFolderName(siteCode) + "\\";
}

std::string CServiceManager::SiteFolderName(const std::string& siteCode)
{
    // The code comes from the operator's directory or a site: a name that would leave the remote
    // folder ("..", separators, a drive) is made plain; codes of letters, digits and '-' stay.
    if (win::IsSafeName(siteCode.c_str()))
        return siteCode;
    std::string name;
    for (char c : siteCode)
        name +=
            (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        name = "_" + name;
    return name;
}

std::string CServiceManager::GetTempFolder() const
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    return m_strWorkingFolder + "\\tempdata\\";
}

void CServiceManager::CloseSession()
{
    m_controlLink.Close();
    m_videoLink.Close();
    m_streamWorker.Stop();
    EndReplyWaits();
    m_bConnected = 0;
    m_nLoginResult = 0;
    RequestStop(nullptr);
    if (m_bMaster)
        ReleaseChildren(TRUE);
    // A session serving peers never fetched a site's PTZ specification: nothing of a site's
    // files is touched.
    else if (!m_pMaster)
        DeletePtzSpecFile();
}

void CServiceManager::EndReplyWaits()
{
    m_bLinkLost = 1;
    m_login.Cancel();
    CancelServiceWaits();
}

void CServiceManager::HandleLinkClosed(int reason)
{
    // No reply can come any more: whatever waits for one ends now, not when its time is up.
    EndReplyWaits();
    if (IsConnecting())
        return; // a connect in progress owns the failure and closes the session itself
    CSingleLock closeLock(&m_csClose, TRUE);
    if (m_bClosed)
        return;
    m_bClosed = 1;
    closeLock.Unlock();

    CloseSession();
    // Sessions serving peers are not the console's: they are not in the session pool.
    if (g_pMainDlgLink && !m_pMaster && !m_bMaster)
    {
        int id = GetConnectionId();
        if (g_pMainDlgLink->QueueClosedSession(id) <= 1)
            PostMessage(g_pMainDlgLink->GetSafeHwnd(), WM_SITE_SESSION_CLOSED, WPARAM(id),
                        LPARAM(reason));
    }
}

BOOL CServiceManager::Disconnect()
{
    CSingleLock closeLock(&m_csClose, TRUE);
    if (m_bClosed)
    {
        ExitThread();
        return TRUE;
    }
    m_bClosed = 1;
    closeLock.Unlock();
    // On a listening session this slot means a peer came in; its thread sees the stop flag
    // within its wait instead.
    if (m_ahEvents[EV_CONTROL_PACKET] && !m_bMaster)
        SetEvent(m_ahEvents[EV_CONTROL_PACKET]);
    CloseSession();
    ExitThread();
    return TRUE;
}

void CServiceManager::ExitThread()
{
    WaitForSingleObject(GetEndEvent(), INFINITE);
    Exit();
}

bool CServiceManager::IsDispatchThread() const
{
    return IsRunThread() || WaitForSingleObject(GetEndEvent(), 0) == WAIT_OBJECT_0;
}

void CServiceManager::DropPayload()
{
    ASSERT(IsDispatchThread());
    CSingleLock packetLock(&m_csPacket, TRUE);
    delete[] m_pPayload;
    m_pPayload = nullptr;
    m_nPayloadSize = 0;
}

void CServiceManager::TakeAndDispatch(CSiteLink& link)
{
    DropPayload();
    if (link.GetReceivedSize(1) <= 0)
        return;
    tagPACKET_HEADER header{};
    BYTE* pBody = nullptr;
    int nBodySize = 0;
    if (link.TakePacket(&header, &pBody, &nBodySize) == 0)
        DispatchReceived(header, pBody, nBodySize);
}

void CServiceManager::DispatchReceived(const tagPACKET_HEADER& header, BYTE* pBody, int nBodySize)
{
    ASSERT(IsDispatchThread());
    CSingleLock packetLock(&m_csPacket, TRUE);
    delete[] m_pPayload;
    m_pPayload = pBody;
    m_nPayloadSize = nBodySize;
    m_header = header;
    DispatchPacket(m_header);
}

DWORD CServiceManager::Run()
{
    // The stop flag was cleared before the thread was made: clearing it here would undo a
    // Disconnect that came before the thread ran, and that Disconnect would wait for ever.
    // Every wait includes the stop event, so a stop ends the run at once.
    const HANDLE hStop = GetStopEvent();
    while (!IsStopRequested())
    {
        if (m_bMaster)
        {
            const HANDLE events[5] = {
                m_ahEvents[EV_CONTROL_ACCEPTED], m_ahEvents[EV_CONTROL_LISTEN_END],
                m_ahEvents[EV_VIDEO_LISTEN_END], m_ahEvents[EV_VIDEO_ACCEPTED], hStop};
            DWORD wait = WaitForMultipleObjects(5, events, FALSE, INFINITE);
            if (IsStopRequested())
                continue;
            if (wait == WAIT_OBJECT_0 + EV_CONTROL_ACCEPTED ||
                wait == WAIT_OBJECT_0 + EV_VIDEO_ACCEPTED)
                AcceptPeer();
            else
                HandleLinkClosed(0);
            continue;
        }
        if (!m_bClient)
        {
            // Serving nothing: only a stop ends the wait.
            WaitForSingleObject(hStop, INFINITE);
            continue;
        }
        const HANDLE events[7] = {m_ahEvents[EV_CONTROL_PACKET],
                                  m_ahEvents[EV_VIDEO_PACKET],
                                  m_ahEvents[EV_CONTROL_SEND_END],
                                  m_ahEvents[EV_CONTROL_CLOSED],
                                  m_ahEvents[EV_VIDEO_SEND_END],
                                  m_ahEvents[EV_VIDEO_CLOSED],
                                  hStop};
        DWORD wait = WaitForMultipleObjects(7, events, FALSE, INFINITE);
        if (wait == WAIT_OBJECT_0 + 6)
            continue;
        if (wait == WAIT_OBJECT_0 + EV_CONTROL_PACKET)
        {
            ResetEvent(m_ahEvents[EV_CONTROL_PACKET]);
            TakeAndDispatch(m_controlLink);
            continue;
        }
        if (wait == WAIT_OBJECT_0 + EV_VIDEO_PACKET)
        {
            // A peer served here is no connection of the console's: its packets go on at once.
            const CConnectGate* pGate = m_pConnectGate;
            if (m_pMaster || !pGate || *pGate)
            {
                ResetEvent(m_ahEvents[EV_VIDEO_PACKET]);
                TakeAndDispatch(m_videoLink);
                continue;
            }
            // The video packet waits in its link until the console has completed the connect;
            // meanwhile the control link and the link events stay served. The gate's opening
            // and a stop end the wait; the loop then looks again.
            HANDLE others[7] = {m_ahEvents[EV_CONTROL_PACKET],
                                m_ahEvents[EV_CONTROL_SEND_END],
                                m_ahEvents[EV_CONTROL_CLOSED],
                                m_ahEvents[EV_VIDEO_SEND_END],
                                m_ahEvents[EV_VIDEO_CLOSED],
                                pGate->GetEvent(),
                                hStop};
            wait = WaitForMultipleObjects(7, others, FALSE, INFINITE);
            if (wait == WAIT_OBJECT_0 + 5 || wait == WAIT_OBJECT_0 + 6)
                continue;
            if (wait == WAIT_OBJECT_0)
            {
                ResetEvent(m_ahEvents[EV_CONTROL_PACKET]);
                TakeAndDispatch(m_controlLink);
                continue;
            }
        }
        // A send thread ended, a link closed, or the wait itself failed.
        HandleLinkClosed(0);
        // While connecting, the connector owns the failure and the link events stay set: look
        // again only after a pause instead of spinning on them; a stop ends the pause.
        WaitForSingleObject(hStop, LINK_EVENTS_PAUSE_MS);
    }
    return 0;
}

void CServiceManager::DispatchPacket(const tagPACKET_HEADER& header)
{
    ASSERT(IsDispatchThread());
    switch (header.nCommand)
    {
        case SITE_CMD_LOGIN_OK:
        case SITE_CMD_LOGIN_REFUSED_1:
        case SITE_CMD_LOGIN_REFUSED_2:
        case SITE_CMD_LOGIN_REFUSED_3:
            m_nLastLoginReply = header.nCommand;
            m_login.OnReply(m_pPayload, header.nPart2Length, header.nPart1Length, header.nCommand);
            break;
        case SITE_CMD_LIVE_FRAME:
            if (m_dwFirstFrameTick == 0)
                m_dwFirstFrameTick = GetTickCount();
            m_streamWorker.OnFrame(header.nCommand, header.nPart1Length, header.nPart2Length,
                                   &m_pPayload, m_nSiteIndex);
            break;
        case SITE_CMD_PICTURE:
            // The picture is the whole body, part 1 followed by part 2.
            m_streamWorker.OnCameraImage(m_pPayload, header.nPart1Length + header.nPart2Length);
            break;
        // A peer's requests to this station; only a session serving a peer answers them.
        case SITE_CMD_LIVE_START:
            m_streamWorker.OnStartRequest(header.nPart1Length, header.nPart2Length, m_pPayload);
            break;
        case SITE_CMD_LIVE_STOP:
            m_streamWorker.OnStopRequest();
            break;
        case SITE_CMD_PICTURE_REQUEST:
            m_streamWorker.OnImageRequest(header.nPart1Length, header.nPart2Length, m_pPayload);
            break;
        case SITE_CMD_INDEX_305:
            if (m_pMaster)
                m_responder.OnBoxHeaderRequest(m_pPayload, m_nPayloadSize);
            break;
        case SITE_CMD_INDEX_307:
        case SITE_CMD_INDEX_309:
        case SITE_CMD_INDEX_311:
            if (m_pMaster)
                m_responder.OnUnservedRequest(header.nCommand);
            break;
        default:
            // Commands the station does not act on are taken and ignored.
            DispatchServiceReply(header);
            break;
    }
}

int CServiceManager::Login(const char* siteCode, const char* password)
{
    ASSERT(!IsRunThread()); // the session thread dispatches the reply it waits for
    GUID siteId = GetSiteSUID();
    std::string version = GetSiteVersion();
    int result = m_login.Login(&siteId, &version, siteCode, password);
    {
        CSingleLock identityLock(&m_csIdentity, TRUE);
        m_siteId = siteId;
        m_strSiteVersion = version;
    }
    m_bNewIndexProtocol = result != 0 && HasNewRecordForms(version);
    m_nLoginResult = result;
    StoreSiteModel();
    if (result)
        m_streamWorker.SetSiteInfo(siteId, GetSiteCode());
    return result;
}

void CServiceManager::StoreSiteModel()
{
    const CSiteLogin::SiteModel& told = m_login.GetSiteModel();
    if (!told.bTold)
        return;
    // The console reads them under the pool lock, and may make another slot current while a
    // connect's worker logs in.
    CSessionPoolLock pool;
    const int slot = GetSiteIndex();
    if (slot < 0 || slot >= MAX_SITE_SLOTS || g_apServiceManager[slot] != this ||
        !g_apSiteContext[slot])
        return;
    CSiteContext& context = *g_apSiteContext[slot];
    context.m_nSiteModel = told.nModel;
    context.m_bOverlayUnknown = told.bOverlayTold ? 0 : 1;
    context.m_bOverlaySite = told.bOverlay ? 1 : 0;
}

GUID CServiceManager::GetSiteSUID() const
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    return m_siteId;
}

std::string CServiceManager::GetSiteVersion() const
{
    CSingleLock identityLock(&m_csIdentity, TRUE);
    return m_strSiteVersion;
}

BOOL CServiceManager::IsSiteVersionAtLeast(const char* required) const
{
    return IsVersionAtLeast(GetSiteVersion().c_str(), required);
}

BOOL CServiceManager::StartServer(int nMode, int nSlot, SOCKET controlSocket, SOCKET videoSocket,
                                  LPCSTR pszSiteCode, LPCSTR pszAddress, LPCSTR pszDataFolder)
{
    // A session serves one way, once: its children use what it starts here.
    if (m_bMaster || m_bClient)
        return FALSE;
    const int controlPort = ReadStoredPort("Main_Control_Port", 8080);
    const int videoPort = ReadStoredPort("Main_Video_Port", 8081);
    SetSiteCode(pszSiteCode ? pszSiteCode : "");
    SetSiteAddress(pszAddress ? pszAddress : "");
    m_strDataFolder = pszDataFolder ? pszDataFolder : "";
    {
        CSingleLock closeLock(&m_csClose, TRUE);
        m_bClosed = 0;
    }

    if (nMode == SERVER_LISTEN)
    {
        m_allowedPeers = ReadAllowedPeers();
        m_pNowScreenController = std::make_unique<CNowScreenController>();
        if (!m_pNowScreenController->CreateQThread(nullptr, 0) ||
            m_controlLink.StartListen(CreateSessionEvent(EV_CONTROL_ACCEPTED),
                                      CreateSessionEvent(EV_CONTROL_LISTEN_END),
                                      controlPort) != 0 ||
            m_videoLink.StartListen(CreateSessionEvent(EV_VIDEO_ACCEPTED),
                                    CreateSessionEvent(EV_VIDEO_LISTEN_END), videoPort) != 0)
        {
            TraceProtocolError("listening on ports %d and %d failed", controlPort, videoPort);
            m_controlLink.Close();
            m_videoLink.Close();
            m_pNowScreenController.reset();
            return FALSE;
        }
        m_bMaster = 1;
        m_bConnected = 1;
    }
    else if (nMode == SERVER_ACCEPTED)
    {
        CNowScreenController* pController =
            m_pMaster ? m_pMaster->GetNowScreenController() : nullptr;
        m_nSiteIndex = nSlot;
        m_responder.SetLink(&m_videoLink);
        if (!m_responder.Open(m_strDataFolder.c_str()))
            TraceProtocolError("peer %s: no recorded data in \"%s\"; box searches are refused",
                               GetSiteAddress().c_str(), m_strDataFolder.c_str());
        m_fileTransfer.SetLink(&m_controlLink);
        m_commander.SetLink(&m_controlLink);
        m_login.ResetForConnection();
        m_login.SetLink(&m_controlLink);
        // Each link owns its socket from here on, and closes it with the session.
        if (m_controlLink.StartOnSocket(CreateSessionEvent(EV_CONTROL_PACKET),
                                        CreateSessionEvent(EV_CONTROL_SEND_STOP),
                                        CreateSessionEvent(EV_CONTROL_SEND_END),
                                        CreateSessionEvent(EV_CONTROL_CLOSED), controlSocket) != 0)
        {
            closesocket(videoSocket);
            TraceProtocolError("peer %s not served: its control link did not start",
                               GetSiteAddress().c_str());
            return FALSE;
        }
        if (m_videoLink.StartOnSocket(CreateSessionEvent(EV_VIDEO_PACKET),
                                      CreateSessionEvent(EV_VIDEO_SEND_STOP),
                                      CreateSessionEvent(EV_VIDEO_SEND_END),
                                      CreateSessionEvent(EV_VIDEO_CLOSED), videoSocket) != 0 ||
            !m_streamWorker.StartSender(CVideoStreamWorker::MODE_SENDER,
                                        CreateSessionEvent(EV_SENDER_EXIT), pController,
                                        &m_videoLink))
        {
            TraceProtocolError("peer %s not served: its video link or sender did not start",
                               GetSiteAddress().c_str());
            return FALSE;
        }
        m_bClient = 1;
        m_bConnected = 1;
    }
    else
        return FALSE;

    BeginStopHandshake();
    if (!CreateQThread(nullptr, 0))
        return FALSE;
    SetQThreadPriority(128);
    return TRUE;
}

void CServiceManager::AcceptPeer()
{
    // A peer opens its video connection right after its control connection; the two
    // listening threads may still take them in either order.
    const HANDLE both[2] = {m_ahEvents[EV_CONTROL_ACCEPTED], m_ahEvents[EV_VIDEO_ACCEPTED]};
    if (WaitForMultipleObjects(2, both, TRUE, 1000) != WAIT_OBJECT_0)
    {
        TraceProtocolError("peer connection refused: its %s connection came alone",
                           WaitForSingleObject(both[0], 0) == WAIT_OBJECT_0 ? "control" : "video");
        for (int i = 0; i < 2; ++i)
            if (WaitForSingleObject(both[i], 0) == WAIT_OBJECT_0)
            {
                ResetEvent(both[i]);
                (i == 0 ? m_controlLink : m_videoLink).CloseAcceptedSocket();
            }
        return;
    }
    ResetEvent(both[0]);
    ResetEvent(both[1]);
    BYTE abyPeer[16] = {};
    int nPeerLength = 0;
    const SOCKET control = m_controlLink.GetAcceptedSocket(abyPeer, nPeerLength);
    const std::string address = PeerAddress(abyPeer, nPeerLength);
    const SOCKET video = m_videoLink.GetAcceptedSocket(abyPeer, nPeerLength);
    if (control == INVALID_SOCKET || video == INVALID_SOCKET)
        return;
    // Both connections come from one peer the station is set to serve.
    if (address.empty() || PeerAddress(abyPeer, nPeerLength) != address ||
        std::find(m_allowedPeers.begin(), m_allowedPeers.end(), address) == m_allowedPeers.end())
    {
        TraceProtocolError("peer %s refused: not among the peers this station serves",
                           address.c_str());
        m_controlLink.CloseAcceptedSocket();
        m_videoLink.CloseAcceptedSocket();
        return;
    }

    // Peers that have gone make room for new ones.
    ReleaseChildren(FALSE);
    CSingleLock childrenLock(&m_csChildren, TRUE);
    int nFree = -1;
    for (int i = 0; i < MAX_CHILDREN && nFree < 0; ++i)
        if (!m_apChildren[i])
            nFree = i;
    childrenLock.Unlock();
    if (nFree < 0)
    {
        TraceProtocolError("peer %s refused: already serving %d peers", address.c_str(),
                           MAX_CHILDREN);
        m_controlLink.CloseAcceptedSocket();
        m_videoLink.CloseAcceptedSocket();
        return;
    }
    auto* pChild = new CServiceManager(this);
    if (!pChild->StartServer(SERVER_ACCEPTED, nFree, control, video, GetSiteCode().c_str(),
                             address.c_str(), m_strDataFolder.c_str()))
    {
        // The child's links own the sockets now and close them with it.
        delete pChild;
        return;
    }
    childrenLock.Lock();
    m_apChildren[nFree] = pChild;
    ++m_nChildren;
}

void CServiceManager::ReleaseChildren(BOOL bAll)
{
    std::vector<CServiceManager*> gone;
    {
        CSingleLock childrenLock(&m_csChildren, TRUE);
        for (CServiceManager*& pChild : m_apChildren)
            if (pChild && (bAll || !pChild->IsConnected()))
            {
                gone.push_back(pChild);
                pChild = nullptr;
                --m_nChildren;
            }
    }
    for (CServiceManager* pChild : gone)
    {
        pChild->Disconnect();
        delete pChild;
    }
}

int CServiceManager::GetChildCount()
{
    CSingleLock childrenLock(&m_csChildren, TRUE);
    int count = 0;
    for (CServiceManager* pChild : m_apChildren)
        if (pChild && pChild->IsConnected())
            ++count;
    return count;
}
