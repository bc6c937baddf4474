// A stand-in for the main console, for the programs and tests that run the sessions, their
// threads and the pool without the console's window and skin. What the sessions ask of the
// console is answered from plain fields the owner sets before the sessions run (defaults: the
// state of a console that connected and shows nothing); the per-slot tables move with the slots
// as the console's do, and the closed sessions are kept for the owner to read.
#pragma once

#include "afx/CriticalSection.h"
#include "afx/SingleLock.h"
#include "session/AutoReconnectManager.h"
#include "session/ConnectGate.h"
#include "session/SessionConsole.h"
#include "win/Message.h"

#include <atomic>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

class CFakeSessionConsole : public CSessionConsole
{
public:
    CFakeSessionConsole() { m_bConnectDone = 1; }
    ~CFakeSessionConsole() override
    {
        if (m_hOwnWindow)
            ::DestroyWindow(m_hOwnWindow);
    }
    CFakeSessionConsole(const CFakeSessionConsole&) = delete;
    CFakeSessionConsole& operator=(const CFakeSessionConsole&) = delete;

    // User-interface thread: a message-only window of the console's own, so that the sessions'
    // notices have somewhere to go (they are dropped unless the caller takes them). FALSE when
    // the window could not be made.
    BOOL OpenWindow()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = kWindowClass;
        ::RegisterClass(&wc); // a second registration fails harmlessly
        m_hOwnWindow = ::CreateWindowEx(0, kWindowClass, "console", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, nullptr, nullptr);
        m_hWnd = m_hOwnWindow;
        return m_hWnd != nullptr;
    }

    HWND GetSafeHwnd() const override { return m_hWnd; }
    int QueueClosedSession(int nConnectionId) override
    {
        CSingleLock lock(&m_csClosed, TRUE);
        m_closedSessions.push_back(nConnectionId);
        return int(m_closedSessions.size()) - 1;
    }
    // Any thread: the ids queued so far, oldest first; the queue is emptied.
    std::vector<int> TakeClosedSessions()
    {
        CSingleLock lock(&m_csClosed, TRUE);
        return std::exchange(m_closedSessions, {});
    }

    BOOL IsConnecting() const override { return FALSE; }
    BOOL IsSearchMode() const override { return FALSE; }
    BOOL IsConnectDone() const override { return m_bConnectDone; }
    const CConnectGate* GetConnectGate() const override { return &m_bConnectDone; }
    DWORD GetLiveCameras(int nSlot) const override
    {
        return IsSlot(nSlot) ? m_adwStreamMask[nSlot].load() : 0;
    }
    void SetSiteAlive(int nSlot) override
    {
        if (IsSlot(nSlot))
            m_aLastAlive[nSlot] = std::time(nullptr);
    }
    void SignalPacket() override {}
    BOOL TakeNoStartupSite() override { return FALSE; }

    BOOL IsLiveViewPaused() const override { return FALSE; }
    void PauseLiveView() override {}
    void ResumeLiveView() override {}
    CLiveDisplay* GetDisplayManager() const override { return m_pDisplayManager; }

    char GetSaveDrive() const override { return m_cSaveDrive; }
    BOOL GetSaveNowScreen() const override { return m_bSaveNowScreen; }
    int GetDisplayMode() const override { return m_nDisplayMode; }
    // No table: a picture nobody will show is not kept.
    BOOL StoreNowScreenPicture(int, int, const std::string&) override { return FALSE; }
    void SetEmergencyTimer(BOOL) override {}
    CAutoReconnectManager& GetAutoReconnect() override { return m_autoReconnect; }
    CSiteReconnector* GetSiteConnector() const override { return m_pSiteConnector; }

    BOOL IsRotateMode() override { return FALSE; }
    void StopRotate() override {}
    void OnCurrentScreen() override {}
    BOOL LeaveSingleCameraView() override { return FALSE; }
    void StartLiveStreams(int) override {}
    void RefreshSiteControls() override {}
    void SelectLiveCamera(BOOL, int) override {}
    void CheckSitesAlive() override {}

    void MoveSlotDown(int nFromSlot) override
    {
        if (nFromSlot <= 0 || nFromSlot >= MAX_SITES)
            return;
        m_adwStreamMask[nFromSlot - 1] = m_adwStreamMask[nFromSlot].load();
        m_aLastAlive[nFromSlot - 1] = m_aLastAlive[nFromSlot].load();
    }
    void ClearSlot(int nSlot) override
    {
        if (!IsSlot(nSlot))
            return;
        m_adwStreamMask[nSlot] = 0;
        m_aLastAlive[nSlot] = 0;
    }

    // Set by the owner; the sessions' threads read them.
    HWND m_hWnd = nullptr;
    // A session takes it as it connects and waits on it before its video packets.
    CConnectGate m_bConnectDone;
    std::atomic<DWORD> m_adwStreamMask[MAX_SITES] = {};
    std::atomic<time_t> m_aLastAlive[MAX_SITES] = {};
    CLiveDisplay* m_pDisplayManager = nullptr;
    CSiteReconnector* m_pSiteConnector = nullptr;
    std::atomic<char> m_cSaveDrive{'C'};
    std::atomic<BOOL> m_bSaveNowScreen{FALSE};
    std::atomic<int> m_nDisplayMode{DISPLAY_DIRECTX};
    CAutoReconnectManager m_autoReconnect;

private:
    static constexpr const char* kWindowClass = "NorvaleFakeConsole";
    static bool IsSlot(int nSlot) { return nSlot >= 0 && nSlot < MAX_SITES; }

    HWND m_hOwnWindow = nullptr;
    CCriticalSection m_csClosed;
    std::vector<int> m_closedSessions;
};
