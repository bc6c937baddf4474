// The data connection of the older LAN link: one file, after a 36-byte header.
#pragma once

#include "afx/AsyncSocket.h"

#include <cstdio>

struct LAN_FILE_HEADER;

class CFileSendSocket : public CAsyncSocket
{
public:
    ~CFileSendSocket() override = default;

    // Sends the header (size and remote name) and the file; TRUE when all of it was read.
    BOOL SendFile(const char* pszLocalPath, const char* pszRemoteName);

    BOOL CanSend() const { return m_bCanSend; }

    // Opens a file to send and fills the header that goes before it; null when it cannot be
    // read.
    static FILE* OpenWithHeader(const char* pszLocalPath, const char* pszRemoteName,
                                LAN_FILE_HEADER& header);

protected:
    void OnReceive(int nErrorCode) override { CAsyncSocket::OnReceive(nErrorCode); }
    void OnSend(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    BYTE m_bCanSend = FALSE;
};
