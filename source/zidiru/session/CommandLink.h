// The command connection of the older LAN link: numbered commands out, acknowledgements in.
#pragma once

#include "afx/AsyncSocket.h"

#include <string>

class CCommLAN;

class CCommandLink : public CAsyncSocket
{
public:
    static constexpr UINT CONNECT_TIMER = 1099;
    static constexpr UINT CONNECT_TIMEOUT_MS = 30000;

    explicit CCommandLink(CCommLAN* pOwner);
    ~CCommandLink() override = default;

    BOOL ConnectTo(int nPort, const char* pszAddress);
    void Reset();
    BOOL IsConnected() const { return m_bConnected; }
    BOOL CanSend() const { return m_bCanSend; }
    const std::string& GetAddress() const { return m_strAddress; }

protected:
    void OnReceive(int nErrorCode) override;
    void OnSend(int nErrorCode) override;
    void OnConnect(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    // The session slot of the site at the other end: the slot holding this link, else the
    // first whose site address is the peer's; -1 when none.
    int FindSlot();

    BYTE m_bCanSend = FALSE;
    BYTE m_bConnected = FALSE;
    CCommLAN* m_pOwner;
    std::string m_strAddress;
    int m_nPort = 0;
};
