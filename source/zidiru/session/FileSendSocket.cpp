#include "session/FileSendSocket.h"

#include "session/OlderLanFormat.h"

#include "win/Path.h"

#include <cstdio>
#include <cstring>

void CFileSendSocket::OnSend(int nErrorCode)
{
    m_bCanSend = TRUE;
    CAsyncSocket::OnSend(nErrorCode);
}

void CFileSendSocket::OnClose(int nErrorCode)
{
    m_bCanSend = FALSE;
    CAsyncSocket::OnClose(nErrorCode);
}

BOOL CFileSendSocket::SendFile(const char* pszLocalPath, const char* pszRemoteName)
{
    FILE* pFile = std::fopen(win::NativePath(pszLocalPath ? pszLocalPath : "").c_str(), "rb");
    if (!pFile)
        return FALSE;
    std::fseek(pFile, 0, SEEK_END);
    long lSize = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    LAN_FILE_HEADER header{};
    header.size = static_cast<int32_t>(lSize);
    std::snprintf(header.name, sizeof(header.name), "%s", pszRemoteName ? pszRemoteName : "");
    Send(&header, sizeof(header));
    char buffer[4097];
    long lRead = 0;
    bool bFirst = true;
    for (;;)
    {
        size_t n = std::fread(buffer, 1, bFirst ? 4096 : sizeof(buffer), pFile);
        if (n == 0)
            break;
        lRead += static_cast<long>(n);
        if (Send(buffer, static_cast<int>(n)) == SOCKET_ERROR && bFirst)
            m_bCanSend = FALSE;
        bFirst = false;
    }
    std::fclose(pFile);
    return lRead == lSize;
}
