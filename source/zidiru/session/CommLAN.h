// The older text protocol over TCP: numbered commands with short texts on a command connection,
// the site's acknowledgements, and files on data connections that the site opens back to the
// station on a port named by the request's sequence number.
#pragma once

#include "session/OlderLanFormat.h"
#include "session/OlderSiteLink.h"

#include "afx/WinThread.h"
#include "win/Socket.h"

#include <atomic>
#include <memory>
#include <string>

class CAsyncSocket;
class CCommandLink;
class CFileSendSocket;
class ListenSocket;

class CCommLAN : public CWinThread, public COlderSiteLink
{
    DECLARE_DYNCREATE(CCommLAN)

public:
    enum
    {
        MODE_CONFIG = 6031,
        MODE_CAPTURE = 6032,
        MODE_UPLOAD = 6033,
        MODE_INDEX = 6034,
        MODE_CODEC = 6035,
        MAX_RETRIES = 800,
    };

    CCommLAN();
    explicit CCommLAN(int nValue);
    ~CCommLAN() override;

    void Init();
    void Reset();
    void SetTimerWindow(HWND hWnd) { m_hTimerWnd = hWnd; }
    HWND GetTimerWindow() const { return m_hTimerWnd; }
    BOOL Connect(int nPort, const char* pszAddress);
    BOOL ConnectCommandLink(int nPort, const char* pszAddress);
    BOOL Disconnect();
    BOOL IsLinkUp();
    void CheckLink();
    void NotifyMainWindow(LPARAM lCode) override;

    void SetCommand(int nCommand, int nSequence, const char* pszText);
    void SetShortCommand(int nCommand, WORD wParameter);
    BOOL SendCommand(const char* pszText);
    BOOL SendShortCommand(WORD wParameter);
    BOOL ReceiveCommandAck(int nExpected);
    BOOL ProcessAck();
    static BOOL WaitReadable(SOCKET s, int nSeconds);
    static BOOL WaitWritable(SOCKET s, int nSeconds);
    UINT NextSequence();

    BOOL Login(const char* pszPassword, const char* pszNumber);
    BOOL GetSiteVersion(int* pnVersion);
    BOOL GetSearchDates(std::string* pstrDates);
    BOOL ReceiveConfigFile(const char* pszName);
    BOOL ReceiveIndexFile(const char* pszName, const char* pszLocalPath);
    BOOL ReceiveJpegFile(const char* pszName);
    BOOL ReceiveCodecFile(const char* pszName, const char* pszLocalPath);
    BOOL ReceiveFileCS(const char* pszFirst, const char* pszSecond);
    BOOL SendFile(const char* pszLocalPath, const char* pszRemoteName);
    BOOL SendCommand6();
    BOOL RequestPantiltContolStatus(int nCamera);
    BOOL RequestControlStatus();
    BOOL ManualControl(int nRelay, BOOL bOn);
    BOOL SendCommand10();
    BOOL SendPantiltControl(short a, int b, int c);
    BOOL ReceiveFilePC(short a, int b, int c);
    BOOL SendCommand15(const char* pszText);
    BOOL ReceiveCapture(const char* pszText);
    BOOL RequestCurrentScreen(int nCamera);
    // Asks for the current screen of every camera shown of the link's session slot.
    BOOL RequestNowScreenAll();
    // Command 10 on the older LAN link of every slot up to the last one showing cameras.
    static BOOL SendCommand10ToAll();

    BOOL GetDataFile(const char* pszCommand, const char* pszLocalPath, const char* pszRemoteName);
    BOOL ReceiveData(int nMode, const char* pszLocalPath);
    BOOL SendDataFile(const char* pszLocalPath, const char* pszRemoteName);
    BOOL NowScreenProcess();
    void CloseDataSockets();

    // Site messages: the text examined and what the LAN link does with it.
    void SetMessageText(const char* pszText);
    void ProcessSiteMessage();

    // A data connection is taken only from the address the command connection reaches.
    static BOOL IsExpectedDataPeer(const char* pszPeerAddress, const char* pszSiteAddress);

    // The waits of an exchange: 60 s as a rule, 2 s for the site's connection of an upload.
    void SetWaitSeconds(int nSeconds, int nUploadSeconds);

    UINT GetSequence() const { return m_nSequence; }
    const char* GetAckBody() const { return m_szAckBody; }
    int GetAckCommand() const { return m_ackHeader.command; }
    BOOL IsUnasked16() const { return m_nUnasked16 != 0; }
    int GetListenTimeouts() const { return m_nListenTimeouts; }
    void SetSessionSlot(int nSlot) { m_nSessionSlot = nSlot; }
    int GetSessionSlot() const { return m_nSessionSlot; }
    const LAN_COMMAND_HEADER& GetCommandHeader() const { return m_commandHeader; }

private:
    enum ReadResult
    {
        READ_OK,
        READ_TIMEOUT, // a wait ran out or the retries did
        READ_CLOSED,
        READ_ERROR,
    };

    static BOOL WaitFor(SOCKET s, bool bWrite, int nMilliseconds);
    bool ReadExact(CAsyncSocket& socket, void* pBuffer, size_t nSize, int nSeconds);
    // Reads the whole size from a socket, waiting up to nWaitMs for data before each read. A
    // wait that runs out counts a retry, or ends the read when bWaitEnds; MAX_RETRIES retries
    // end it too.
    ReadResult ReadWithRetries(CAsyncSocket& socket, void* pBuffer, size_t nSize, int& nRetries,
                               int nWaitMs, bool bWaitEnds);
    // A now-screen set that cannot be followed: the rest of it is not read.
    void DropNowScreen(SOCKET s, bool bRequestAgain);
    bool SendAll(SOCKET s, const void* pData, size_t nSize);
    BOOL SimpleCommand(int nCommand, int nSequence, const char* pszText);
    // Sends the command with the next sequence and takes the data connection the site opens for
    // it; nMode is what the data is (MODE_CONFIG...).
    BOOL RequestDataFile(int nCommand, const char* pszText, int nMode, const char* pszLocalPath,
                         const char* pszRemoteName);

    int m_nUnasked16;
    HWND m_hTimerWnd;
    LAN_FILE_HEADER m_fileHeader;
    LAN_NOWSCREEN_HEADER m_nowScreenHeader;
    LAN_COMMAND_HEADER m_commandHeader;
    LAN_ACK_HEADER m_ackHeader;
    std::unique_ptr<CCommandLink> m_pCommandLink;
    std::unique_ptr<CFileSendSocket> m_pDataSocket;
    std::unique_ptr<ListenSocket> m_pListenSocket;
    BYTE m_bListenSocket;
    UINT m_nSequence;
    char m_szAckBody[LAN_MAX_ACK_BODY + 1];
    char m_szMessage[4096];
    int m_nListenTimeouts;
    BYTE m_bAccepted;
    BYTE m_bDataSocket;
    BYTE m_bCommandLink;
    int m_nSessionSlot;
    int m_nWaitSeconds = 60;
    int m_nUploadWaitSeconds = 2;
};

// The data mode of the last request that opened a data connection.
extern int g_nLanDataMode;
// Set by the remote motion setup when it takes a picture of the current screen; while set, the
// older LAN link asks for no further current-screen sets.
extern std::atomic<BOOL> g_bMotionNowScreen;
