// The console's connection controller: every way to a site goes through it. The Connect command
// over the LAN (a site picked in the site tree, or a site record prepared by the caller), the web
// start, an emergency call, the automatic reconnection and the second-start hand-over, and the
// telephone connect. Each runs the "Connecting SITE - LAN" dialog on the current session slot
// and, once connected, sets the site up on the console. It also hangs the dial-up line up, opens
// the local setup and loads the local options. User-interface thread only; every procedure
// blocks in modal dialogs until it is done.
#pragma once

#include "afx/String.h"
#include "session/SiteInfo.h"
#include "session/SiteReconnector.h"
#include "win/WinTypes.h"

#include <memory>

class CConnectConsole;
class CConnectingLanDlg;
class CRasDialer;

class CSiteConnector : public CSiteReconnector
{
public:
    // Ports a site record leaves unset, and the fallbacks of the stored ports.
    static constexpr int DEFAULT_CONTROL_PORT = 8080;
    static constexpr int DEFAULT_VIDEO_PORT = 8081;
    static constexpr int DEFAULT_USER_MGMT_PORT = 8082;
    // The site's side of a dial-up link.
    static constexpr const char* DIAL_UP_SITE_ADDRESS = "192.168.55.1";
    // Results of ConnectByLan.
    static constexpr int LAN_NOT_CONNECTED = 0;
    static constexpr int LAN_CONNECTED = 1;
    static constexpr int LAN_NOT_LOGGED_IN = 2; // the caller disconnects
    // Reconnect: the dial-up failed (telephone mode); other failures are the dialog's end code.
    static constexpr int RECONNECT_DIAL_FAILED = -1;
    // The name an emergency connect gives its site.
    static constexpr const char* EMERGENCY_NAME = "Emergency";
    // The log options' setup type.
    static constexpr int LOG_OPTIONS_SETUP = 45;

    // The console it serves (null: none, for tools and tests that connect without one).
    explicit CSiteConnector(CConnectConsole* pConsole = nullptr);
    CSiteConnector(const CSiteConnector&) = delete;
    CSiteConnector& operator=(const CSiteConnector&) = delete;
    ~CSiteConnector() override;

    // LAN connect: 0 not connected (already connected, cancelled or failed), 1 connected, 2
    // connected but not logged in to the user management.
    int ConnectByLan(BOOL bPreset);
    // Telephone connect: dial-up, then the LAN connect over it. TRUE when connected.
    BOOL ConnectByPhone(BOOL bPreset);
    // Web start: the site of the start's arguments. TRUE when connected.
    BOOL ConnectStartupSite();
    // The site that called in through the emergency listener, at the sender's address, with the
    // site code and password of the console's emergency message. Nothing without a message.
    // TRUE when the site is connected.
    BOOL ConnectEmergency(LPCTSTR lpszAddress);
    // The site record's site: 0 connected, -1 the dial-up failed, else the LAN dialog's end
    // code. On the network the site's own ports (its control port, the video port kept for it);
    // in telephone mode the record's address becomes the dial-up site address and the stored
    // ports are taken.
    int Reconnect(tagSITEINFO* pSite) override;
    void HangUp();
    // The local setup sheet; after OK with a changed General page two client options follow.
    void OpenLocalSetup();
    // The line type, the client options and the audio options at start-up; always TRUE.
    BOOL LoadLocalOptions();
    // The current slot's secure-channel table from the site (or its defaults).
    BOOL RefreshSecureChannelInfo();
    // The user-management port of "C:\QDB\ClientPort.dat", 8082 without one.
    static int ReadUserMgmtPort();
    // The line type of the modem settings decides g_bLanMode (unchanged without the file).
    void ReadModemLineType();
    // The stored ports, as every procedure but ConnectByLan takes them; a value that is no port
    // (win::ParsePort) gives the default, and a control port's is stored as 8080.
    static int ReadRegistryControlPort();
    static int ReadRegistryVideoPort();

    // The site of a preset connect (favourites, start-up site, second-start requests).
    void SetTargetSite(const tagSITEINFO& site) { m_targetSite = site; }
    const tagSITEINFO& GetTargetSite() const { return m_targetSite; }

    // TRUE while a telephone connect holds the line; the console clears it.
    BOOL m_bPhoneLineUp = FALSE;

    CConnectConsole* GetConsole() const { return m_pConsole; }

private:
    // Fills a connecting dialog over the console; the password is the site's number as text.
    void FillDialog(CConnectingLanDlg& dialog, const CString& strCode, const CString& strPassword,
                    const CString& strName, const CString& strAddress, int nControlPort,
                    int nVideoPort);
    // The steps after a connect: title, control outputs (with the relay states asked for when
    // bControlStatus), the multi-transfer table; then the log options when bLogOptions.
    void SetUpSite(const CString& strCode, const CString& strName, BOOL bControlStatus);
    void LoadLogOptions();
    // The video and user-management ports (null: not wanted) the station keeps for the site:
    // those of the start-up site file when it names the site, else of its directory entry, else
    // the stored ports.
    static void StoredSitePorts(const tagSITEINFO& site, int* pnVideoPort, int* pnUserPort);
    // Dials the site's number (its address field) with a fresh dialler through the telephone
    // connecting dialog; TRUE when the line is up.
    BOOL DialSite(const tagSITEINFO& site);
    // The user-management login of a connected site; turns result 1 into 2 when it fails.
    int LogInToUserManagement(int nResult, const CString& strAddress, int nPort);

    CConnectConsole* m_pConsole;
    std::unique_ptr<CRasDialer> m_pDialer;
    tagSITEINFO m_targetSite{};
};
