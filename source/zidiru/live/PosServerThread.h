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
#include <vector>

class CPosServerThread;
class CPosInfoRequest;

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
    int GetSlot() const { return m_nSlot; }
    PosDvrProtocolParser m_parser;
    // The terminal's text request the site is answering; its later messages wait behind it.
    CPosInfoRequest* m_pInfo = nullptr;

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
    // A text request's own thread (several may ask at once): the connected site's reply to the
    // text; FALSE without a site or reply.
    virtual BOOL SendTextRequest(const std::string& text, std::string& reply) = 0;
};

// One terminal's text request, sent to the site and waited for on a thread of its own, so the
// server goes on serving every other terminal meanwhile.
class CPosInfoRequest : public CQThread
{
public:
    // Server thread: the reply is posted back to the server thread as WM_POS_INFO_DONE
    // (wParam: slot, lParam: this request).
    CPosInfoRequest(CPosSiteLink* pSite, std::string text, DWORD dwServerThread, int nSlot);
    // Waits for a body still asking the site: it reads this request's members to its end (the
    // base's own wait comes after these members are gone).
    ~CPosInfoRequest() override;
    // Server thread, once its WM_POS_INFO_DONE has come: the site's reply, empty without one.
    const std::string& GetReply() const { return m_strReply; }
    int GetSlot() const { return m_nSlot; }

protected:
    DWORD Run() override;

private:
    CPosSiteLink* m_pSite;
    std::string m_strText;
    std::string m_strReply;
    DWORD m_dwServerThread;
    int m_nSlot;
};

class CPosServerThread : public CQThread
{
public:
    static constexpr UINT PORT = 20000;
    static constexpr int MAX_CLIENTS = 64;
    static constexpr UINT WM_POS_STOP = 0x2B10;
    // Thread message: a terminal's text request has its reply (see CPosInfoRequest).
    static constexpr UINT WM_POS_INFO_DONE = WM_POS_STOP + 1;
    // Text requests waiting for a site at once: one per terminal, and those of terminals gone
    // since, whose threads still wait; past it a request is answered at once without a reply.
    static constexpr size_t MAX_INFO_REQUESTS = 2 * MAX_CLIENTS;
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
    // Hands the terminal's text request to a thread of its own; FALSE when it was answered at
    // once and could not be sent.
    BOOL StartInfoRequest(CPosClientSocket& client, const std::string& text);
    // The reply of a finished request goes to its terminal, if it is still there, and the
    // terminal's messages behind it are served.
    void OnInfoDone(LPARAM lParam);
    static BOOL SendInfoReply(CPosClientSocket& client, std::string reply);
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
    // Text requests waiting for the site (server thread only); ended before the thread ends.
    std::vector<std::unique_ptr<CPosInfoRequest>> m_apInfo;
    std::string m_strAllowed;
};
