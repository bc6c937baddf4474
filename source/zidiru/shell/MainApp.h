// The application object of the main program: start-up checks, the start-up request of the
// command line, the objects of the console, the start switches and the emergency-connect
// listener.
#pragma once

#include "afx/WinApp.h"
#include "sites/EmergencyMessage.h"
#include "afx/String.h"
#include "win/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CEmergencyListenSocket;
class CEmergencyConnectSocket;

class CMainApp : public CWinApp
{
public:
    // Port used when the registry holds none or a value below 1.
    static constexpr UINT DEFAULT_EMERGENCY_PORT = 6911;
    // Web start: "WEB" and four items; each item is kept in a field of this size.
    static constexpr int WEB_ARGUMENTS = 5;
    static constexpr int WEB_ARGUMENT_SIZE = 100;

    CMainApp();
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;
    ~CMainApp() override;

    // Checks the station, hands a request to a running console or opens the console. FALSE ends
    // the program (after the message of the check that failed).
    BOOL InitInstance() override;
    // Deletes what a failed start-up left; returns the framework's exit code.
    int ExitInstance() override;

    // The skin layout, the OEM profile and the console for OEM type 44 or 64; FALSE for others.
    BOOL CreateMainObjects(DWORD dwOemType);
    // "Picn1220.ssm" and "Picn1820.ssm" in the program folder; a missing one is named in a
    // warning and gives FALSE.
    BOOL CheckLibraryFiles();
    // "WEB" and four blank-separated items from the command line into the web start arguments;
    // FALSE when fewer items follow or one does not fit its field.
    BOOL ParseWebArguments();
    // The five options "-s", "-t", "-c", "-d" and "-b" become "ZidiruDConnect.dat" and
    // ".\rcam.dat" and the command line becomes "/R"; FALSE (nothing written, command line
    // unchanged) when one is missing or out of range.
    BOOL WriteDirectConnectFiles(CString& strCommandLine);
    // Running processes whose executable has this name (without regard to case), this one
    // included.
    static int CountRunningInstances(LPCTSTR lpszFileName);
    // The name after the last backslash of the installation's "Installed MainModule".
    static CString GetMainModuleName();
    static void CloseDdnsClientWindows();
    static BOOL IsWindowsNT();
    // The reversible scrambler of the automatic-login file: its own inverse.
    static CString ScrambleString(const CString& strText);

    // The command line that start-up tests: the program's, or "/R" after a request was written.
    CString m_strStartCommandLine;

    // Set by "/D": the console connects no start-up site, and the first session connect takes
    // its video port from the stored "Main_Video_Port".
    std::atomic<BYTE> m_bNoStartupSite{0};
    // Start modes "/L", "/S", "/C", "/R": at most one is set at start-up.
    BYTE m_bStartLive = 0;
    BYTE m_bStartSearch = 0;
    BYTE m_bStartSetup = 0;
    BYTE m_bStartRemote = 0;
    // A web start request could be parsed (the console then works as on a LAN).
    BYTE m_bWebStart = 0;
    // Site code, address, name, a fourth item and an empty fifth, each zero-terminated.
    char m_aszWebArguments[WEB_ARGUMENTS][WEB_ARGUMENT_SIZE] = {};

    // The port in "SOFTWARE\DAZ4\PORT\" "Emergency_Connect"; a missing value or one below 1 is
    // replaced by 6911, which is written back.
    static UINT ReadEmergencyPort();
    // User-interface thread: listens on the emergency-connect port. FALSE when the socket cannot
    // be made or bound.
    BOOL OpenEmergencyListener();
    void CloseEmergencyListener();

    // Notifications of the emergency sockets, on the user-interface thread.
    BOOL OnEmergencyAccept();
    void OnEmergencyReceive();
    void OnEmergencyClose();

    // Checks a whole received message: a site code that ends inside its field and is one safe
    // name, a camera 0..31 and a display time 0..MAX_EMERGENCY_DISPLAY_SECONDS.
    static BOOL ParseEmergencyMessage(const BYTE* pData, size_t nSize, tagEMERGENCYMSG& msg);
    // The station connects out only to a sender that is a site of its LAN directory or listed
    // in "SOFTWARE\DAZ4\PORT\" "Emergency_Senders" (dotted addresses, separated by blanks,
    // commas or semicolons).
    static BOOL IsAllowedEmergencySender(LPCTSTR lpszAddress);
    // The message being handled, its address field holding the sender's address.
    const tagEMERGENCYMSG& GetEmergencyMessage() const { return m_emergencyMessage; }

    // The longest display time a message may ask for (its milliseconds fit a timer).
    static constexpr int32_t MAX_EMERGENCY_DISPLAY_SECONDS = 24 * 60 * 60;

    CEmergencyListenSocket* m_pEmergencyListen = nullptr;
    CEmergencyConnectSocket* m_pEmergencyConnect = nullptr;

protected:
    // One entry: the framework's Help command, which F1 raises, to the framework's handler.
    DECLARE_MESSAGE_MAP()

private:
    // InitInstance opened the console.
    BOOL m_bConsoleOpened = FALSE;
    // Handles one whole message from the accepted connection's peer.
    void HandleEmergencyMessage(const BYTE* pData, const CString& strSender);
    // Takes what the connection sent into its own message; hands each whole message over until
    // the connection is closed or replaced. FALSE when nothing could be read.
    BOOL ReadEmergencyMessages(CEmergencyConnectSocket* pSocket, const CString& strSender);
    // Counts the accepted connections and their ends: a receive loop whose handler ran a
    // dialog sees by it whether its connection is still the one open (a newer socket may sit
    // at the old one's address).
    unsigned m_nEmergencyConnection = 0;
    tagEMERGENCYMSG m_emergencyMessage = {};
};

extern CMainApp theApp;

// Folders of the program, set at start-up.
extern CString g_strImageFolder;   // ".\\image": skins and logos
extern CString g_strWorkingFolder; // the program's folder
extern CString g_strRamDataFolder; // the data folder on a RAM drive, or "<drive>:\\RamDrv"
// The console's folders: the working folder and the RAM data folder.
void InitWorkingFolders();
