// A connected TCP socket that reads and writes lines of text. Copies share one handle, which is
// closed when the last copy goes. Failures are thrown as texts (see TcpClientSocket.h).
//
// A line read is bounded: a line longer than MAX_LINE bytes, or one that has not ended within
// the read time-out, ends the connection and reads as an empty text, the same as a peer that
// closed. A silent or endless peer therefore never holds the caller.
#pragma once

#include "win/Socket.h"
#include "win/WinTypes.h"

#include <string>

class CTcpSocket
{
public:
    // Longest line accepted by ReadLine, its line feed included.
    static constexpr size_t MAX_LINE = 4096;
    // Most bytes ReadAvailable collects in one call.
    static constexpr size_t MAX_AVAILABLE = 1024 * 1024;
    static constexpr DWORD DEFAULT_READ_TIMEOUT = 30000;

    CTcpSocket();
    explicit CTcpSocket(SOCKET hSocket);
    CTcpSocket(const CTcpSocket& other);
    CTcpSocket& operator=(const CTcpSocket& other);
    virtual ~CTcpSocket();

    static void Startup();
    static int Cleanup();
    // Socket objects alive in the process, copies included.
    static int GetLiveCount();
    // How long ReadLine waits for a whole line, for every socket of the process.
    static void SetReadTimeout(DWORD dwMilliseconds);
    static DWORD GetReadTimeout();

    int Close();
    std::string ReadLine();
    std::string ReadAvailable();
    void WriteLine(std::string text);
    int WriteRaw(const std::string& text);

    SOCKET GetSocket() const { return m_hSocket; }

protected:
    void Release();

    SOCKET m_hSocket = INVALID_SOCKET;
    int* m_pnRefCount = nullptr;
    // Set when a line read hit its bound; what the peer sends after that is not read.
    bool m_bEnded = false;
};
