#include "session/CommandLink.h"

#include "session/CommLAN.h"
#include "session/OlderSiteConsole.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include "lang/LangManager.h"
#include "session/LiveDisplay.h"
#include "session/SessionConsole.h"
#include "session/WaitWithMessagePump.h"
#include "win/Message.h"

#include <cstring>

CCommandLink::CCommandLink(CCommLAN* pOwner) : m_pOwner(pOwner) {}

BOOL CCommandLink::ConnectTo(int nPort, const char* pszAddress)
{
    m_nPort = nPort;
    m_strAddress = pszAddress ? pszAddress : "";
    Close();
    if (!Create(0, SOCK_STREAM, FD_ALL_EVENTS))
    {
        m_bConnected = FALSE;
        return FALSE;
    }
    if (m_pOwner && m_pOwner->GetTimerWindow())
        SetTimer(m_pOwner->GetTimerWindow(), CONNECT_TIMER, CONNECT_TIMEOUT_MS, nullptr);
    Connect(m_strAddress.c_str(), static_cast<UINT>(nPort));
    return m_bConnected;
}

void CCommandLink::Reset()
{
    m_nPort = 0;
    m_strAddress.clear();
    m_bConnected = FALSE;
    Close();
}

void CCommandLink::OnConnect(int nErrorCode)
{
    if (nErrorCode == 0)
        m_bConnected = TRUE;
    else if (nErrorCode == WSAEWOULDBLOCK)
        WaitWithMessagePump(5);
    CAsyncSocket::OnConnect(nErrorCode);
}

void CCommandLink::OnReceive(int nErrorCode)
{
    // A read notice can come for bytes an exchange has already taken (a now-screen set read in
    // one go): with nothing waiting there is no acknowledgement to wait for.
    if (m_pOwner && CCommLAN::WaitReadable(m_hSocket, 0))
    {
        m_pOwner->ReceiveCommandAck(0);
        m_pOwner->ProcessAck();
    }
    CAsyncSocket::OnReceive(nErrorCode);
}

void CCommandLink::OnSend(int nErrorCode)
{
    m_bCanSend = TRUE;
    CAsyncSocket::OnSend(nErrorCode);
}

void CCommandLink::OnClose(int nErrorCode)
{
    if (g_nLastSite <= 0)
    {
        m_bConnected = FALSE;
        if (g_pOlderSiteConsole)
            g_pOlderSiteConsole->ShowMessage(
                CLangManager::LoadString("_IDS_MSG_C_CODE_SITE_DISCONNECT").GetString());
        if (g_pMainDlgLink && g_pMainDlgLink->GetSafeHwnd())
            PostMessage(g_pMainDlgLink->GetSafeHwnd(), WM_SITE_SOCKET_CLOSED, 0, 0);
        CAsyncSocket::OnClose(nErrorCode);
        return;
    }

    // Several sites: the dropped one becomes current and the console disconnects it, then
    // turns the live view back on for the others. The link is down either way.
    m_bConnected = FALSE;
    const int nSlot = FindSlot();
    CSessionConsole* pConsole = g_pMainDlgLink;
    if (nSlot < 0 || !pConsole)
        return;
    SelectSiteSession(nSlot);
    pConsole->RefreshSiteControls();
    if (CLiveDisplay* pDisplay = pConsole->GetDisplayManager())
        pDisplay->RedrawView();
    // The waits pump messages: the Disconnect may delete this link, so nothing of it is used
    // from here on.
    const HWND hConsole = pConsole->GetSafeHwnd();
    WaitWithMessagePump(100);
    pConsole->SetEmergencyTimer(TRUE);
    PostMessage(hConsole, WM_COMMAND, IDC_DISCONNECT, reinterpret_cast<LPARAM>(hConsole));
    WaitWithMessagePump(100);
    pConsole->SetEmergencyTimer(FALSE);
    PostMessage(hConsole, WM_COMMAND, IDC_CURRENT_SCREEN, reinterpret_cast<LPARAM>(hConsole));
    WaitWithMessagePump(100);
}

int CCommandLink::FindSlot()
{
    CString strPeer;
    UINT nPeerPort = 0;
    std::string strAddress =
        GetPeerName(strPeer, nPeerPort) ? std::string(strPeer.GetString()) : m_strAddress;
    CSessionPoolLock lock;
    // Several sites may share one address (behind one router, or on one host): the slot that
    // holds this very link is the one.
    for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
        if (m_pOwner && g_apCommandLink[i] == m_pOwner)
            return i;
    for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
    {
        const CSiteContext* pContext = g_apSiteContext[i];
        if (pContext && pContext->m_pSiteInfo &&
            strAddress == std::string(pContext->m_pSiteInfo->szAddress,
                                      strnlen(pContext->m_pSiteInfo->szAddress,
                                              sizeof(pContext->m_pSiteInfo->szAddress))))
            return i;
    }
    return -1;
}
