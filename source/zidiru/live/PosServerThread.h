// The point-of-sale server: terminals on TCP port 20000 ask for a camera's recording at a time
// ("posshow", handed to the console) and pass text requests on to the connected site
// ("POSGetInfo"). All socket work runs on the server's own thread with its own message loop.
#pragma once

#include "afx/AsyncSocket.h"
#include "afx/CriticalSection.h"
#include "live/PosDvrProtocolParser.h"
#include "tools/QThread.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

class CPosServerThread;

class CPosListenSocket : public CAsyncSocket
{
public:
    explicit CPosListenSocket(CPosServerThread& server) : m_server(server) {}

protected:
    void OnAccept(int nErrorCode) override;

private:
    CPosServerThread& m_server;
};

// One terminal's connection with its own parser. Server thread only.
class CPosClientSocket : public CAsyncSocket
{
public:
    CPosClientSocket(CPosServerThread& server, int nSlot) : m_server(server), m_nSlot(nSlot) {}
    PosDvrProtocolParser m_parser;

protected:
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    CPosServerThread& m_server;
    int m_nSlot;
};

// What the server asks of the station beyond the console's window.
class CPosSiteLink
{
public:
    virtual ~CPosSiteLink() = default;
    // Server thread: the connected site's reply to the text; FALSE without a site or reply.
    virtual BOOL SendTextRequest(const std::string& text, std::string& reply) = 0;
};

class CPosServerThread : public CQThread
{
public:
    static constexpr UINT PORT = 20000;
    static constexpr int MAX_CLIENTS = 64;
    static constexpr UINT WM_POS_STOP = 0x2B10;
    static constexpr int LISTEN_BACKLOG = 5;
    static constexpr int RECEIVE_BYTES = 256;
    // How long Stop waits for the thread.
    static constexpr DWORD STOP_WAIT_MS = 10000;
    static constexpr int FIRST_CAMERA = 1, LAST_CAMERA = 32;

    // User-interface thread (the console's initialisation and end).
    static CPosServerThread* GetInstance();
    static void DestroyInstance();

    ~CPosServerThread() override;

    // The text of the port setting: PORT when empty or no port, 0 for "0" (no server).
    static UINT ParsePortSetting(const std::string& text);
    // User-interface thread: starts the server for the console's window; nPort 0 takes a free
    // port (tests); strAllowed lists the senders served (empty: every one). Nothing while it
    // runs or after a failed start.
    BOOL Start(HWND hOwner, UINT nPort = PORT, CPosSiteLink* pSite = nullptr,
               const std::string& strAllowed = std::string());
    // User-interface thread: ends the loop, closing every terminal; a show request still
    // waiting for the console is answered 0 first.
    void Stop();
    // Any thread: set once listening (or once the start failed); the port listened on.
    HANDLE GetStartedEvent() const { return m_hStarted; }
    UINT GetPort() const { return m_nPort; }
    BOOL IsRunning() const { return m_bRunning; }
    // Any thread: the number of connected terminals.
    int GetClientCount() const { return m_nClients; }

    // Server thread, from the sockets.
    void OnAccept();
    void OnClientReceive(int nSlot);
    void OnClientClose(int nSlot);

    // The allowed-senders setting: an empty list lets every address in.
    static BOOL IsAllowedSender(const std::string& list, const std::string& address);
    // Whether the six fields of a "posshow" name a real local time the station can hold.
    static BOOL IsValidShowTime(const PosDvrPacket& packet);

protected:
    DWORD Run() override;

private:
    CPosServerThread();
    void HandleMessages(CPosClientSocket& client);
    BOOL Answer(CPosClientSocket& client, const PosDvrPacket& packet, int nResult);
    // "POSShow1" or "POSShow0", without a NUL; FALSE when it cannot be sent.
    static BOOL SendShowResult(CPosClientSocket& client, BOOL bShown);
    void CloseAll();
    // Server thread: takes a pending connection no slot is left for and closes it.
    void RefuseConnection();
    void ReportStartFailure(const char* pszWhat, int nError, BOOL bListening);

    HWND m_hOwner = nullptr;
    CPosSiteLink* m_pSite = nullptr;
    UINT m_nRequestedPort = PORT;
    std::atomic<UINT> m_nPort{0};
    std::atomic<BOOL> m_bRunning{FALSE};
    std::atomic<int> m_nClients{0};
    BOOL m_bStarted = FALSE;
    // Guards the thread id between Stop and the thread's start.
    CCriticalSection m_csThread;
    DWORD m_dwThreadId = 0;
    HANDLE m_hStarted = nullptr;
    std::unique_ptr<CPosListenSocket> m_pListen;
    std::array<std::unique_ptr<CPosClientSocket>, MAX_CLIENTS> m_apClients;
    std::string m_strAllowed;
};
