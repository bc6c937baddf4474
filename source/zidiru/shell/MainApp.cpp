#include "shell/MainApp.h"

#include "afx/Debug.h"
#include "shell/EmergencyConnectSocket.h"
#include "shell/MainDlg.h"
#include "win/Path.h"
#include "win/Registry.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>

CMainApp theApp;

namespace
{
const char kPortKey[] = "SOFTWARE\\DAZ4\\PORT\\";
const char kEmergencyValue[] = "Emergency_Connect";
// Cameras a site can report (the live masks hold 32).
constexpr int kMaxCameras = 32;
} // namespace

CMainApp::~CMainApp()
{
    delete m_pEmergencyConnect;
    delete m_pEmergencyListen;
}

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
            nPort = strtol(szValue, nullptr, 10);
    }
    if (nPort < 1 || nPort > 65535)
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
    // One emergency connection at a time: a newer one replaces the earlier.
    delete m_pEmergencyConnect;
    m_pEmergencyConnect = new CEmergencyConnectSocket;
    m_nEmergencyBytes = 0;
    return m_pEmergencyListen->Accept(*m_pEmergencyConnect);
}

BOOL CMainApp::ParseEmergencyMessage(const BYTE* pData, size_t nSize, char (&szAddress)[16],
                                     char (&szSiteCode)[8], int& nCamera)
{
    if (!pData || nSize != sizeof(tagEMERGENCYMSG))
        return FALSE;
    tagEMERGENCYMSG msg;
    memcpy(&msg, pData, sizeof msg);
    // Both texts must end inside their fields.
    if (!memchr(msg.szAddress, 0, sizeof msg.szAddress) ||
        !memchr(msg.szSiteCode, 0, sizeof msg.szSiteCode))
        return FALSE;
    in_addr addr;
    if (inet_pton(AF_INET, msg.szAddress, &addr) != 1)
        return FALSE;
    // The site code names the site's folders: it must be one safe name.
    if (!win::IsSafeName(msg.szSiteCode))
        return FALSE;
    if (msg.nCamera < 0 || msg.nCamera >= kMaxCameras)
        return FALSE;
    memcpy(szAddress, msg.szAddress, sizeof szAddress);
    memcpy(szSiteCode, msg.szSiteCode, sizeof szSiteCode);
    nCamera = msg.nCamera;
    return TRUE;
}

void CMainApp::OnEmergencyReceive()
{
    if (!m_pEmergencyConnect)
        return;
    if (m_nEmergencyBytes >= sizeof m_abyEmergency)
    {
        // The message is in; anything after it is dropped.
        BYTE discard[256];
        m_pEmergencyConnect->Receive(discard, sizeof discard);
        return;
    }
    int n =
        m_pEmergencyConnect->Receive(m_abyEmergency + m_nEmergencyBytes,
                                     static_cast<int>(sizeof m_abyEmergency - m_nEmergencyBytes));
    if (n <= 0)
        return;
    m_nEmergencyBytes += static_cast<size_t>(n);
    if (m_nEmergencyBytes < sizeof m_abyEmergency)
        return;

    tagSITEINFO site = {};
    int nCamera = 0;
    if (!ParseEmergencyMessage(m_abyEmergency, sizeof m_abyEmergency, site.szAddress,
                               site.szSiteCode, nCamera))
    {
        TRACE("emergency message rejected: bad address, site code or camera\n");
        return;
    }
    if (CMainDlg* pConsole = GetMainDlg())
        pConsole->ConnectEmergencySite(site, nCamera);
}

void CMainApp::OnEmergencyClose()
{
    if (!m_pEmergencyConnect)
        return;
    m_pEmergencyConnect->Close();
    delete m_pEmergencyConnect;
    m_pEmergencyConnect = nullptr;
    m_nEmergencyBytes = 0;
}
