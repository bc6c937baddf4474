// What the links of the older text protocol (modem and LAN) ask of the main console. The console
// implements it and sets g_pOlderSiteConsole at start-up; while it is null the links keep their
// reports to themselves.
#pragma once

#include "win/WinTypes.h"

#include <string>

// Posted to the notify window by the older links: wParam 0, lParam one of the codes below.
constexpr UINT WM_SITE_CONNECTING = 0x23A4;
constexpr LPARAM SITE_CONNECTING_FILE = 1;      // a site starts sending a file
constexpr LPARAM SITE_CONNECTING_EMERGENCY = 2; // an emergency message arrived
constexpr LPARAM SITE_CONNECTING_DROPPED = 3;   // the line dropped or was reset
constexpr LPARAM SITE_CONNECTING_ANSWERED = 4;  // an incoming call was answered

// Posted to the main window when the older LAN link's command connection fails or closes.
constexpr UINT WM_SITE_SOCKET_CLOSED = 0x24D3;

// Added to the login number of both older links; the older sites add the same.
constexpr int OLDER_LOGIN_ADDEND = 12345;

class COlderSiteConsole
{
public:
    virtual ~COlderSiteConsole() = default;

    // The program's working folder (design form, no trailing backslash).
    virtual std::string GetWorkingFolder() = 0;
    // Control outputs of the site, bit i = output i on.
    virtual void OnControlOutputStatus(DWORD dwMask, const char* pszText) = 0;
    // Pan/tilt auxiliary outputs of a camera ("01".."16"), bit i = output i on.
    virtual void OnPtzAuxStatus(DWORD dwMask, const char* pszCamera) = 0;
    // The site's version number (the login's site version and the current site's data).
    virtual void SetSiteVersion(int nVersion) = 0;
    // The site ended the connection: end Rotate mode, disconnect the current site and tell the
    // user with the given text.
    virtual void OnSiteDisconnected(const char* pszMessage) = 0;
    // Plays a sound file without waiting for it.
    virtual void PlaySoundAsync(const char* pszPath) = 0;
    // Progress of a file transfer (0, 0 when it ended).
    virtual void UpdateTransferProgress(long lTotal, long lDone) = 0;
    // Tells the user a text in an OK box on the main window, captioned with the model name.
    virtual void ShowMessage(const char* pszText) = 0;
};

extern COlderSiteConsole* g_pOlderSiteConsole;
