// Current pictures of up to 32 cameras for the peers this station serves: each camera has a
// two-slot buffer, and registered clients get an event per camera when a new picture is there.
#pragma once

#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>
#include <mutex>
#include <vector>

class CNowScreenController : public CQThread
{
public:
    static constexpr int MAX_CAMERAS = 32;
    static constexpr int MAX_CLIENTS = 16;
    static constexpr int CLIENT_EVENTS = 8;
    // Cameras the run looks after (one per client event).
    static constexpr int RUN_CAMERAS = 8;
    // Fills after which a camera's clients are woken.
    static constexpr int WAKE_FILLS = 4;

    // One camera: slot 0 the latest picture with its value, slot 1 an extra block.
    class CCameraBuffer
    {
    public:
        // Replaces the slot; slot 0 also takes the value.
        void Store(int nSlot, const BYTE* pData, int nLength, DWORD dwValue);
        // A new copy of the slot for the caller (delete[]), the fill count back to 0 and the
        // buffer marked empty; -1 for an empty slot.
        int Take(int nSlot, BYTE** ppData, int* pnLength);
        int GetSlotSize(int nSlot);
        DWORD GetValue();
        int GetFillCount();
        void MarkEmpty();
        HANDLE GetEvent() const { return m_hEvent; }

        CCameraBuffer();
        ~CCameraBuffer();
        CCameraBuffer(const CCameraBuffer&) = delete;
        CCameraBuffer& operator=(const CCameraBuffer&) = delete;

    private:
        std::mutex m_lock;
        std::vector<BYTE> m_slot[2];
        DWORD m_dwValue = 0;
        int m_nFills = 0;
        bool m_bEmpty = true;
        HANDLE m_hEvent; // auto-reset, set by Store
    };

    CNowScreenController();
    ~CNowScreenController() override;

    DWORD Run() override;
    // The run ends through Stop only.
    void Exit() override {}
    void Stop();

    // 0, or -1 when the client table is full.
    int AddClient(const HANDLE (&ahEvents)[CLIENT_EVENTS], DWORD dwMask);
    void RemoveClient(HANDLE hFirstEvent);
    // Same-as-last: the camera's value equals *pdwValue; then the extra block is given, else the
    // latest picture with its value. 0, or -1 when that slot is empty or the camera is unknown.
    int TakePicture(int nCamera, BYTE** ppPicture, int* pnLength, BOOL* pbSame, DWORD* pdwValue);
    void WakeClients(int nCamera);

    CCameraBuffer& GetCameraBuffer(int nCamera) { return m_aBuffers[nCamera]; }
    DWORD GetCombinedMask();
    BOOL IsPaused() const { return m_bPaused; }

private:
    struct Client
    {
        HANDLE ahEvents[CLIENT_EVENTS];
        DWORD dwMask;
    };

    std::mutex m_lock;
    Client m_aClients[MAX_CLIENTS] = {};
    int m_nClients = 0;
    DWORD m_dwCombinedMask = 0;
    HANDLE m_hStartEvent; // auto-reset
    std::atomic<BOOL> m_bPaused{TRUE};
    std::atomic<BOOL> m_bStop{FALSE};
    CCameraBuffer m_aBuffers[MAX_CAMERAS];
};
