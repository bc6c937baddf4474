// The station's session with one remote site: its control and video links, the session thread
// that takes every packet from either link and acts on it, and the services built on them.
#pragma once

#include "session/FrameQueue.h"
#include "session/Packet.h"
#include "session/SiteLink.h"
#include "session/SiteLogin.h"
#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>
#include <string>

class CServiceManager : public CQThread
{
public:
    // Slots of the event table.
    enum
    {
        EV_CONTROL_PACKET = 0,
        EV_VIDEO_PACKET = 1,
        EV_CONTROL_SEND_END = 2,
        EV_CONTROL_CLOSED = 3,
        EV_VIDEO_SEND_END = 4,
        EV_VIDEO_CLOSED = 5,
        EV_VIDEO_SEND_STOP = 9,
        EV_CONTROL_SEND_STOP = 10,
        EV_SLOTS = 16
    };

    CServiceManager();
    ~CServiceManager() override;

    // Connection.
    int Connect(const char* address, int videoPort, int controlPort, const char* siteCode,
                CFrameQueue* pFrameQueue);
    void SetConnecting();
    void ClearConnecting();
    BOOL IsConnecting();
    void CancelConnect();
    BOOL Disconnect();
    BOOL CloseConnect() { return Disconnect(); }
    void HandleLinkClosed(int reason);
    void ExitThread();
    int IsConnected() const { return m_bConnected; }
    int GetConnectionId() const { return int(m_controlLink.GetSocket()); }

    // Identity and folders.
    void SetSiteIndex(int slot);
    int GetSiteIndex() const { return m_nSiteIndex; }
    void SetSiteCode(const std::string& code) { m_strSiteCode = code; }
    const std::string& GetSiteCode() const { return m_strSiteCode; }
    void SetSiteAddress(const std::string& address) { m_strSiteAddress = address; }
    const std::string& GetSiteAddress() const { return m_strSiteAddress; }
    void SetNotifyWindow(HWND hWnd) { m_hNotifyWnd = hWnd; }
    std::string GetRemoteFolder() const;
    std::string GetTempFolder() const;
    int IsNewIndexProtocol() const { return m_bNewIndexProtocol; }
    CFrameQueue* GetOwnFrameQueue() { return &m_ownFrameQueue; }

    // Login and the site's version.
    int Login(const char* siteCode, const char* password);
    int GetLoginResult() const { return m_nLoginResult; }
    const GUID& GetSiteSUID() const { return m_siteId; }
    const std::string& GetSiteVersion() const { return m_strSiteVersion; }
    BOOL GetSiteTimeZone(BYTE* pTimeZone) const { return m_login.GetTimeZone(pTimeZone); }
    BOOL IsOverUserLimit() const { return m_login.IsOverUserLimit(); }
    BOOL IsSiteInSetup() const { return m_login.IsInSetup(); }
    BOOL IsModemNotUsed() const { return m_login.IsModemNotUsed(); }
    int GetLastLoginReply() const { return m_nLastLoginReply; }
    static BOOL ParseVersion(const char* text, float* pNumber, int* pPatch, int* pAlpha);
    // TRUE when `siteVersion` is not older than `required`.
    static BOOL IsVersionAtLeast(const char* siteVersion, const char* required);
    BOOL IsSiteVersionAtLeast(const char* required) const;
    BOOL SupportsSetupInMemory() const { return IsSiteVersionAtLeast("4.130 Alpha13"); }
    BOOL SupportsLongCameraMask() const { return IsSiteVersionAtLeast("4.130 Alpha13"); }
    BOOL SupportsRemoteLog() const { return IsSiteVersionAtLeast("4.130 Patch4 Alpha1"); }

    // Session thread.
    void DispatchPacket(const tagPACKET_HEADER& header);
    void LockPacket() { EnterCriticalSection(&m_csPacket); }
    void UnlockPacket() { LeaveCriticalSection(&m_csPacket); }
    void DropPayload();
    DWORD GetFirstFrameTick() const { return m_dwFirstFrameTick; }

protected:
    DWORD Run() override;

private:
    HANDLE CreateSessionEvent(int slot);
    void TakeAndDispatch(CSiteLink& link);
    // Closes links and clears the connected state; shared by Disconnect and HandleLinkClosed.
    void CloseSession();

    std::atomic<DWORD> m_dwFirstFrameTick{0};
    int m_nSiteIndex = 0;
    std::atomic<int> m_nLoginResult{0};
    CRITICAL_SECTION m_csClose;
    int m_bClosed = 0;
    CRITICAL_SECTION m_csConnecting;
    int m_bConnecting = 0;
    std::atomic<int> m_nLastLoginReply{0};
    GUID m_siteId{};
    std::string m_strSiteVersion;
    int m_bNewIndexProtocol = 0;
    CSiteLogin m_login;
    HWND m_hNotifyWnd = nullptr;
    std::string m_strSiteCode;
    std::string m_strSiteAddress;
    int m_nEvents = 0;
    CFrameQueue m_ownFrameQueue;
    CFrameQueue* m_pFrameQueue = nullptr;
    CSiteLink m_videoLink;
    CSiteLink m_controlLink;
    std::atomic<int> m_bConnected{0};
    CRITICAL_SECTION m_csPacket;
    BYTE* m_pPayload = nullptr;
    int m_nPayloadSize = 0;
    std::atomic<int> m_bClient{0};
    tagPACKET_HEADER m_header{};
    HANDLE m_ahEvents[EV_SLOTS] = {};
    std::atomic<int> m_bStop{1};
    std::string m_strWorkingFolder;
};
