#include "session/CommandLink.h"

#include "session/CommLAN.h"
#include "session/OlderSiteConsole.h"

#include "lang/LangManager.h"
#include "shell/MainDlg.h"
#include "shell/WaitWithMessagePump.h"
#include "win/Message.h"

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
    if (m_pOwner)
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
    // The station keeps one older LAN link (the pool's table of them stays empty), so the
    // closing link is always the current site's.
    m_bConnected = FALSE;
    if (g_pOlderSiteConsole)
        g_pOlderSiteConsole->OnSiteDisconnected(
            CLangManager::LoadString("_IDS_MSG_C_CODE_SITE_DISCONNECT").GetString());
    if (g_pMainDlgLink && g_pMainDlgLink->GetSafeHwnd())
        PostMessage(g_pMainDlgLink->GetSafeHwnd(), WM_SITE_SOCKET_CLOSED, 0, 0);
    CAsyncSocket::OnClose(nErrorCode);
}
