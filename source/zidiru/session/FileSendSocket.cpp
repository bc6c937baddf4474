/*
 * Sends one file over an asynchronous socket: a header with its size and remote name, then the
 * contents in blocks read from disk. OpenWithHeader prepares the file and header, SendFile sends
 * both, and the socket notices update the flag that CanSend reports.
 */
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

FILE* CFileSendSocket::OpenWithHeader(const char* pszLocalPath, const char* pszRemoteName,
                                      LAN_FILE_HEADER& header)
{
    FILE* pFile = std::fopen(win::NativePath(pszLocalPath ? pszLocalPath : "").c_str(), "rb");
    if (!pFile)
        return nullptr;
    // The size is found by seeking to the end, so the position must go back to the start before
    // reading.
    std::fseek(pFile, 0, SEEK_END);
    header = LAN_FILE_HEADER{};
    header.size = static_cast<int32_t>(std::ftell(pFile));
    std::fseek(pFile, 0, SEEK_SET);
    std::snprintf(header.name, sizeof(header.name), "%s", pszRemoteName ? pszRemoteName : "");
    return pFile;
}

BOOL CFileSendSocket::SendFile(const char* pszLocalPath, const char* pszRemoteName)
{
    LAN_FILE_HEADER header;
    FILE* pFile = OpenWithHeader(pszLocalPath, pszRemoteName, header);
    if (!pFile)
        return FALSE;
    const long lSize = header.size;
    Send(&header, sizeof(header));
    char buffer[4097];
    long lRead = 0;
    bool bFirst = true;
    for (;;)
    {
        // A 10000-byte file goes out as blocks of 4096, 4097 and 1807 bytes.
        size_t n = std::fread(buffer, 1, bFirst ? 4096 : sizeof(buffer), pFile);
        if (n == 0)
            break;
        lRead += static_cast<long>(n);
        if (Send(buffer, static_cast<int>(n)) == SOCKET_ERROR && bFirst)
            m_bCanSend = FALSE;
        bFirst = false;
    }
    std::fclose(pFile);
    // FALSE when the file changed length after the header was filled in.
    return lRead == lSize;
}
