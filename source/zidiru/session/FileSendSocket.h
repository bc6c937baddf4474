// The data connection of the older LAN link: one file, after a 36-byte header.
#pragma once

#include "afx/AsyncSocket.h"

class CFileSendSocket : public CAsyncSocket
{
public:
    ~CFileSendSocket() override = default;

    // Sends the header (size and remote name) and the file; TRUE when all of it was read.
    BOOL SendFile(const char* pszLocalPath, const char* pszRemoteName);

    BOOL CanSend() const { return m_bCanSend; }

protected:
    void OnReceive(int nErrorCode) override { CAsyncSocket::OnReceive(nErrorCode); }
    void OnSend(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    BYTE m_bCanSend = FALSE;
};
