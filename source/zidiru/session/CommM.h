// The station's side of the older text protocol over a serial modem line: "PMS_" requests ended
// by a carriage return, keyword replies found anywhere in the line, site messages sent unasked,
// and files from the site by ZMODEM. Every byte goes through the one serial driver g_pCommDrv.
#pragma once

#include "session/OlderSiteLink.h"

#include "afx/Afx.h"
#include "afx/CriticalSection.h"
#include "afx/WinThread.h"

#include <atomic>
#include <string>

constexpr UINT WM_TERMINAL_TEXT = 0x234A;

class CCommM : public CObject, public COlderSiteLink
{
    DECLARE_DYNCREATE(CCommM)

public:
    enum
    {
        RECEIVE_SIZE = 1024,
        MODEM_COMMAND_SIZE = 81,
    };

    // The opening of a ZMODEM ZRQINIT hex header: a site starts sending a file.
    static const char ZMODEM_START[];

    CCommM();
    explicit CCommM(HWND hNotifyWnd);
    ~CCommM() override;

    BOOL OpenPort(int nDialMode, int nPort, int nIrq, int nSpeed);
    BOOL IsPortOpen() const;
    BOOL IsOnline() const;
    BOOL Dial(char* pszNumber, int nAttempts, int nSeconds);
    BOOL HangUp();
    void DeleteReceiveThread();
    void PauseReceive(BOOL bPause) { m_bProcessing = !bPause; }
    void SetNotifyWindow(HWND hWnd) { m_hNotifyWnd = hWnd; }
    void SetTerminalWindow(HWND hWnd);
    int GetDialMode() const { return m_nDialMode; }
    // Any thread: a copy of the text last received.
    std::string GetReceiveBuffer() const;

    BOOL SendText(const char* pszText, int nSeconds);
    int WaitString(const char* pszCommand, const char* pszExpected, int nSeconds);
    BOOL CheckModemReady();
    int ReadAvailable(char* pszBuffer);

    BOOL RestartSite();
    BOOL Login(const char* pszPassword, const char* pszNumber);
    BOOL GetSiteVersion(int* pnVersion);
    BOOL RequestVersion();
    BOOL GetSearchDates(std::string* pstrDates);
    BOOL SendFile(const char* pszPath, int nAttempts);
    BOOL ReceiveRemoteFile(const char* pszName, int nAttempts);
    BOOL RequestFile(const char* pszText, const char* pszPath, BOOL bOption);
    BOOL FetchFile(const char* pszName, const char* pszPath, int nAttempts);
    BOOL FetchImage(const char* pszName, const char* pszPath, int nAttempts);
    BOOL FetchNowScreen(const char* pszText, const char* pszPath);
    int RequestNowScreen(const char* pszText);
    BOOL SendNowScreen(short nNumber);
    BOOL PanTilt(short a, int b, int c);
    BOOL PanTiltWithImage(short a, int b, int c, const char* pszPath, int nSeconds);
    void RequestPanTiltStatus(int nCamera);
    BOOL RequestAlarmData();
    BOOL ManualControl(int nRelay, BOOL bOn);
    BOOL SendJccls();
    BOOL SetAlarmMode(BOOL bOn);
    BOOL SendPmCommand(const char* pszText);
    // The text last received, for the terminal that shows it. Any thread.
    std::string GetReceivedText() const;

    static UINT ReceiveThreadProc(LPVOID pParam);
    BOOL PMSReceiveStringProcess();
    BOOL CheckFileStart();
    void ProcessSiteMessage();
    BOOL ResetLine();
    void OnLineDropped();
    void NotifyMainWindow(LPARAM lCode) override;
    void SendKill();

    // Transfer hooks of the serial driver.
    static void OnTransferAborted();
    static void OnReceiveCancelled();

    BOOL IsFileStart() const { return m_bFileStart; }

protected:
    void OnContinueAsked() override;
    void AnswerEmergency() override;
    void OnSiteVersion(const char* pszAt) override;
    bool TakeFileStart() override;

private:
    BOOL RequestAndReceive(const std::string& strRequest, const char* pszPath, int nSeconds,
                           int nAttempts);
    void OnSiteEndedConnection();
    void SetReceiveBuffer(const std::string& strText);
    // Whether the text last received holds the pattern.
    bool ReceivedContains(const char* pszPattern) const;

    CWinThread* m_pReceiveThread;
    int m_nDialMode;
    // The text last received: written by the receive thread and by a caller's wait for a reply.
    mutable CCriticalSection m_csReceive;
    char m_szReceive[RECEIVE_SIZE];
    std::atomic<BYTE> m_bFileStart;
    char m_szModemCommand[MODEM_COMMAND_SIZE];
    HWND m_hNotifyWnd;
    HWND m_hTerminalWnd;
    std::atomic<BYTE> m_bProcessing; // read by the receive thread
};

extern CCommM* g_pCommM;

// Folder of short-lived pictures: "%c:\Data" on the first RAM drive, else "%c:\RamDrv" on
// the working folder's drive.
std::string GetRamDataFolder();

// Points the serial driver's transfer hooks at g_pCommM and the main console.
void RegisterTransferCallbacks();
// The console's start-up registers the hooks by this name.
void InstallCommCallbacks();
