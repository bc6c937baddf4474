// What the site sessions, their threads, the pool and the automatic reconnection ask of the main
// console. The console implements it; g_pMainDlgLink points at the one console object while the
// pool runs (null before the first slot and after the pool is freed). The session layer knows the
// console only through this class.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <ctime>
#include <string>

class CAutoReconnectManager;
class CConnectGate;
class CLiveDisplay;
class CSiteReconnector;

class CSessionConsole
{
public:
    // Slots the console keeps per-slot tables for.
    static constexpr int MAX_SITES = 36;
    // Current-screen pictures of the older LAN sites the console keeps per slot.
    static constexpr int NOW_SCREEN_PICTURES = 20;
    // Longest picture path the console's table holds, with its NUL.
    static constexpr int NOW_SCREEN_PATH_SIZE = 128;
    // Display modes of the client options (GetDisplayMode): pictures decoded for the DirectX
    // surfaces, or drawn as RGB.
    static constexpr int DISPLAY_DIRECTX = 0;
    static constexpr int DISPLAY_RGB = 1;

    virtual ~CSessionConsole() = default;

    // Any thread: the console's window, where the sessions post their notices (null: none yet).
    virtual HWND GetSafeHwnd() const = 0;
    // Session threads: adds the id to the closed-session queue; returns the count before.
    virtual int QueueClosedSession(int nConnectionId) = 0;

    // Any thread: the console's state the sessions look at.
    virtual BOOL IsConnecting() const = 0;  // a connect procedure of the console runs
    virtual BOOL IsSearchMode() const = 0;  // the search view holds the screen
    virtual BOOL IsConnectDone() const = 0; // set at the end of every connect procedure
    // The connecting thread, as a session connects: what IsConnectDone tells, as the event its
    // session thread waits on; it lives as long as the console. Null: the session's packets go
    // on at once, as without a console.
    virtual const CConnectGate* GetConnectGate() const { return nullptr; }
    // Per slot: the cameras requested in the live view (bit n: camera n).
    virtual DWORD GetLiveCameras(int nSlot) const = 0;
    // Receive threads and the reconnection: data came from the site of the slot just now (the
    // console stamps the time with its own clock).
    virtual void SetSiteAlive(int nSlot) = 0;
    // Receive threads: a packet is complete.
    virtual void SignalPacket() = 0;
    // Any thread: "/D" on the command line: TRUE once, for the first connect that asks.
    virtual BOOL TakeNoStartupSite() = 0;

    // Any thread: the live streams of all sites, paused while the live frame queue is full.
    virtual BOOL IsLiveViewPaused() const = 0;
    virtual void PauseLiveView() = 0;
    virtual void ResumeLiveView() = 0;
    // Where the live decode thread hands its pictures; null: nowhere.
    virtual CLiveDisplay* GetDisplayManager() const = 0;

    // Any thread: the console's options for what the sessions store and decode.
    virtual char GetSaveDrive() const = 0;
    virtual BOOL GetSaveNowScreen() const = 0;
    virtual int GetDisplayMode() const = 0;
    // Older LAN link: keeps a stored current-screen picture of a slot as picture nIndex; FALSE
    // when the slot or the path does not fit the console's table.
    virtual BOOL StoreNowScreenPicture(int nSlot, int nIndex, const std::string& strPath) = 0;
    // Set around the Disconnect the older LAN link runs for a site that dropped its connection.
    virtual void SetEmergencyTimer(BOOL bOn) = 0;
    // The console's automatic reconnection, which the connect procedures list their sites in.
    virtual CAutoReconnectManager& GetAutoReconnect() = 0;
    // The connection controller the reconnection connects its sites with.
    virtual CSiteReconnector* GetSiteConnector() const = 0;

    // User-interface thread: operations of the console's commands.
    virtual BOOL IsRotateMode() = 0;
    // The video view covers the whole screen.
    virtual BOOL IsFullScreen() const { return FALSE; }
    virtual BOOL SetFullScreen(BOOL) { return FALSE; }
    // The video view moved outside the search layout: its rectangle (console client pixels)
    // becomes the console's live video area.
    virtual void SetLiveVideoArea(const RECT&) {}
    // The search window's zoom mode for an enlarged played picture (ZOOM_MODE_IN, ZOOM_MODE_OUT
    // or ZOOM_MODE_DRAG); NO_SEARCH_WINDOW while there is no search window.
    static constexpr int NO_SEARCH_WINDOW = -1;
    static constexpr int ZOOM_MODE_IN = 0;
    static constexpr int ZOOM_MODE_OUT = 1;
    static constexpr int ZOOM_MODE_DRAG = 2;
    virtual int GetSearchZoomMode() const { return NO_SEARCH_WINDOW; }
    // The "audio enabled" field of the station's audio play options (nonzero: played sound is
    // heard), which an enlarged played tile gives its play thread with its camera.
    virtual int GetAudioPlayEnabled() const { return 0; }
    // Any thread (the play thread draws): the enlarged tile shows a new picture, unenhanced; a
    // search window resets its image-adjust spinners to match.
    virtual void OnEnlargedPictureShown() {}
    virtual void StopRotate() = 0;
    // Turns the live view on or off (g_bCurrentScreenOn).
    virtual void OnCurrentScreen() = 0;
    virtual BOOL LeaveSingleCameraView() = 0;
    virtual void StartLiveStreams(int nDivision) = 0;
    virtual void RefreshSiteControls() = 0;
    // Checks or unchecks a live camera of the current site.
    virtual void SelectLiveCamera(BOOL bCheck, int nCamera) = 0;
    // The live cameras changed: the console keeps each site's shown cameras as the streams it
    // asks for.
    virtual void StoreSiteCameraMasks() {}
    // Closes the sessions of sites silent too long.
    virtual void CheckSitesAlive() = 0;

    // Pool lock held: the pool's release moves the per-slot tables down with the slots.
    virtual void MoveSlotDown(int nFromSlot) = 0;
    virtual void ClearSlot(int nSlot) = 0;
};

// The main console, for the sessions and their threads.
extern CSessionConsole* g_pMainDlgLink;

// Console state read by the sessions and the reconnection.
extern std::atomic<BYTE> g_bCurrentScreenOn;  // the live view is on
extern std::atomic<int> g_nScreenDivision;    // 4, 9, 16 or 36
extern std::atomic<BYTE> g_bSetupRunning;     // a setup sheet (local or remote) runs
extern std::atomic<int> g_bConnectDialogIdle; // 0 while the LAN connecting dialog connects
