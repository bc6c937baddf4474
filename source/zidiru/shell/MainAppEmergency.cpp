// The emergency-connect listener of the application object: a site reports an emergency on a
// connection of its own; the station checks the sender and the message and hands the connect
// and the camera to the console.
#include "shell/MainApp.h"

#include "afx/Debug.h"
#include "live/VideoViewDlg.h"
#include "session/SiteInfo.h"
#include "shell/EmergencyConnectSocket.h"
#include "shell/MainDlg.h"
#include "sites/SiteFiles.h"
#include "win/Path.h"
#include "win/PortNumber.h"
#include "win/Registry.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char kPortKey[] = "SOFTWARE\\DAZ4\\PORT\\";
const char kEmergencyValue[] = "Emergency_Connect";
const char kSendersValue[] = "Emergency_Senders";
// Cameras a site can report (the live masks hold 32).
constexpr uint32_t kMaxCameras = 32;

// The allowed-senders setting, empty without one.
std::string ReadAllowedSenders()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPortKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return {};
    char szValue[1024] = {};
    DWORD dwType = 0, cbValue = sizeof szValue - 1;
    const bool ok = RegQueryValueEx(hKey, kSendersValue, nullptr, &dwType,
                                    reinterpret_cast<BYTE*>(szValue), &cbValue) == ERROR_SUCCESS &&
                    dwType == REG_SZ;
    RegCloseKey(hKey);
    return ok ? std::string(szValue) : std::string();
}

bool ListHolds(const std::string& list, const std::string& address)
{
    size_t at = 0;
    while (at < list.size())
    {
        const size_t end = list.find_first_of(" ,;\t", at);
        const std::string item = list.substr(at, end == std::string::npos ? end : end - at);
        if (!item.empty() && item == address)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}
} // namespace

UINT CMainApp::ReadEmergencyPort()
{
    HKEY hKey = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPortKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return DEFAULT_EMERGENCY_PORT;
    long nPort = 0;
    char szValue[32] = {};
    DWORD dwType = 0, cbValue = sizeof szValue - 1;
    if (RegQueryValueEx(hKey, kEmergencyValue, nullptr, &dwType, reinterpret_cast<BYTE*>(szValue),
                        &cbValue) == ERROR_SUCCESS)
    {
        if (dwType == REG_DWORD && cbValue == sizeof(DWORD))
        {
            DWORD dw;
            memcpy(&dw, szValue, sizeof dw);
            nPort = static_cast<long>(dw);
        }
        else if (dwType == REG_SZ)
        {
            const std::string text(szValue, strnlen(szValue, cbValue));
            int port = 0;
            if (win::ParsePort(text, &port))
                nPort = port;
            else // told; the default is written back below
                win::PortSetting(kEmergencyValue, text, DEFAULT_EMERGENCY_PORT);
        }
    }
    if (nPort < win::MIN_PORT || nPort > win::MAX_PORT)
    {
        nPort = DEFAULT_EMERGENCY_PORT;
        std::string text = std::to_string(nPort);
        RegSetValueEx(hKey, kEmergencyValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
    }
    RegCloseKey(hKey);
    return static_cast<UINT>(nPort);
}

BOOL CMainApp::OpenEmergencyListener()
{
    CloseEmergencyListener();
    auto* pListen = new CEmergencyListenSocket;
    if (!pListen->Create(ReadEmergencyPort(), SOCK_STREAM, FD_ALL_EVENTS) || !pListen->Listen(5))
    {
        TRACE("emergency-connect listener failed: %d\n", CAsyncSocket::GetLastError());
        delete pListen;
        return FALSE;
    }
    m_pEmergencyListen = pListen;
    return TRUE;
}

void CMainApp::CloseEmergencyListener()
{
    delete m_pEmergencyListen;
    m_pEmergencyListen = nullptr;
}

BOOL CMainApp::OnEmergencyAccept()
{
    if (!m_pEmergencyListen)
        return FALSE;
    // One emergency connection at a time: a newer one replaces (and closes) the earlier, so no
    // socket is left behind.
    delete m_pEmergencyConnect;
    m_pEmergencyConnect = new CEmergencyConnectSocket;
    ++m_nEmergencyConnection;
    return m_pEmergencyListen->Accept(*m_pEmergencyConnect);
}

BOOL CMainApp::ParseEmergencyMessage(const BYTE* pData, size_t nSize, tagEMERGENCYMSG& msg)
{
    // A short message is refused whole: nothing of an earlier one fills it up.
    if (!pData || nSize != sizeof(tagEMERGENCYMSG))
        return FALSE;
    tagEMERGENCYMSG m;
    std::memcpy(&m, pData, sizeof m);
    // The site code must end inside its field, and it names the site's folders.
    if (!std::memchr(m.szSiteCode, 0, sizeof m.szSiteCode) || !win::IsSafeName(m.szSiteCode))
        return FALSE;
    if (m.nCamera >= kMaxCameras)
        return FALSE;
    if (m.nDisplayTime < 0 || m.nDisplayTime > MAX_EMERGENCY_DISPLAY_SECONDS)
        return FALSE;
    msg = m;
    return TRUE;
}

BOOL CMainApp::IsAllowedEmergencySender(LPCTSTR lpszAddress)
{
    if (!lpszAddress || !*lpszAddress)
        return FALSE;
    const std::string address = lpszAddress;
    std::vector<tagSITECINFO> entries;
    if (ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries) >= 0)
        for (const tagSITECINFO& e : entries)
        {
            if (e.nKind != tagSITECINFO::KIND_SITE)
                continue;
            const std::string site(e.site.szAddress,
                                   strnlen(e.site.szAddress, sizeof e.site.szAddress));
            const std::string host(e.szHost, strnlen(e.szHost, sizeof e.szHost));
            if (site == address || host == address)
                return TRUE;
        }
    return ListHolds(ReadAllowedSenders(), address);
}

void CMainApp::OnEmergencyReceive()
{
    CEmergencyConnectSocket* const pSocket = m_pEmergencyConnect;
    if (!pSocket)
        return;
    // A message of this connection is being handled: the loop below reads on once it is done,
    // so the connection's messages are taken whole and in order.
    if (pSocket->m_bHandling)
    {
        pSocket->m_bReadWaiting = true;
        return;
    }
    const unsigned connection = m_nEmergencyConnection;
    CString sender;
    UINT port = 0;
    if (!pSocket->GetPeerName(sender, port))
        sender.Empty();
    pSocket->m_bHandling = true;
    do
    {
        pSocket->m_bReadWaiting = false;
        if (!ReadEmergencyMessages(pSocket, sender))
            break;
        // The handler may have run a connect dialog meanwhile: when this connection was closed
        // or replaced by a newer one (and its socket deleted), nothing of it is touched again.
        if (m_nEmergencyConnection != connection)
            return;
    } while (pSocket->m_bReadWaiting);
    pSocket->m_bHandling = false;
}

BOOL CMainApp::ReadEmergencyMessages(CEmergencyConnectSocket* pSocket, const CString& strSender)
{
    const unsigned connection = m_nEmergencyConnection;
    BYTE buffer[4 * sizeof(tagEMERGENCYMSG)];
    const int n = pSocket->Receive(buffer, sizeof buffer);
    if (n <= 0)
        return FALSE;
    // Each whole message is handled by itself; a part waits for the rest of its own message.
    for (int used = 0; used < n;)
    {
        BYTE* const message = pSocket->m_abyMessage;
        const size_t take =
            std::min(size_t(n - used), sizeof pSocket->m_abyMessage - pSocket->m_nMessageBytes);
        std::memcpy(message + pSocket->m_nMessageBytes, buffer + used, take);
        pSocket->m_nMessageBytes += take;
        used += int(take);
        if (pSocket->m_nMessageBytes < sizeof pSocket->m_abyMessage)
            break;
        pSocket->m_nMessageBytes = 0;
        BYTE whole[sizeof(tagEMERGENCYMSG)];
        std::memcpy(whole, message, sizeof whole);
        HandleEmergencyMessage(whole, strSender);
        if (m_nEmergencyConnection != connection)
            return TRUE;
    }
    return TRUE;
}

void CMainApp::HandleEmergencyMessage(const BYTE* pData, const CString& strSender)
{
    if (g_bSearchLayout)
        return;
    if (!IsAllowedEmergencySender(strSender))
    {
        std::fprintf(stderr,
                     "emergency message from %s dropped: not a site of the directory nor an "
                     "allowed sender\n",
                     strSender.IsEmpty() ? "an unknown sender" : static_cast<LPCTSTR>(strSender));
        return;
    }
    tagEMERGENCYMSG msg;
    if (!ParseEmergencyMessage(pData, sizeof(tagEMERGENCYMSG), msg))
    {
        std::fprintf(stderr,
                     "emergency message from %s dropped: bad site code, camera or display time\n",
                     static_cast<LPCTSTR>(strSender));
        return;
    }
    // The station connects to the sender, whatever address the message carries.
    std::memset(msg.szAddress, 0, sizeof msg.szAddress);
    std::strncpy(msg.szAddress, strSender, sizeof msg.szAddress - 1);
    m_emergencyMessage = msg;
    if (CMainDlg* pConsole = GetMainDlg())
        pConsole->OnEmergencyMessage(strSender, int(msg.nCamera), msg.nDisplayTime);
}

void CMainApp::OnEmergencyClose()
{
    if (!m_pEmergencyConnect)
        return;
    m_pEmergencyConnect->Close();
    delete m_pEmergencyConnect;
    m_pEmergencyConnect = nullptr;
    // A message cut short by the close goes with its socket.
    ++m_nEmergencyConnection;
}
