// What every play thread of a search is to the console and the video view besides the engine:
// the view's play control, answered by the engine, and the days of a month that hold
// recordings. The base of the play threads of a site's recordings and of local data sets.
#pragma once

#include "live/PlayControl.h"
#include "live/PlayPictureSink.h"
#include "playengine/QThreadPlay.h"
#include "playthreads/PlayNotices.h"
#include "playthreads/PlayPosition.h"
#include "session/PlayedSecond.h"

#include <atomic>

// Read modes a play step asks its source for, remote or local alike: the next frame forward or
// backward, or a seek forward or backward from a time (the sources' move bits with the engine's
// read marks).
namespace playread
{
constexpr DWORD kNextForward = 0x420000;
constexpr DWORD kNextBackward = 0x440000;
constexpr DWORD kSeekForward = 0xE30000;
constexpr DWORD kSeekBackward = 0xE50000;
} // namespace playread

class CPlayThreadControl : public CQThreadPlay, public CPlayControl
{
public:
    using CQThreadPlay::CQThreadPlay;

    // The play thread as the video view drives it (any thread).
    BOOL IsPossibleTimeChange() override { return CQThreadPlay::IsPossibleTimeChange(); }
    int GetNextPlayStatus() override { return CQThreadPlay::GetNextPlayStatus(); }
    int GetCurrPlayStatus() override { return CQThreadPlay::GetCurrPlayStatus(); }
    using CQThreadPlay::SetPlayStatus;
    void SetPlayStatus(int nStatus, int) override { CQThreadPlay::SetPlayStatus(nStatus, nullptr); }
    void SetStatusNotify(HWND hWnd, UINT nMessage) override
    {
        CQThreadPlay::SetStatusNotify(hWnd, nMessage);
    }
    DWORD GetSelectedCameras() override { return m_dwCameraMask; }
    void SetCamerasFirst(DWORD dwMask) override
    {
        for (int c = 0; c < MAX_CAMERA; ++c)
            if ((dwMask >> c) & 1)
                SetCameraFirst(c);
    }
    void EnableAudio(bool bEnable) override { CQThreadPlay::EnableAudio(bEnable); }
    void SetAudioPlayback(int nEnabled, int nCamera) override
    {
        CQThreadPlay::SetAudioPlayback(nEnabled, nCamera);
    }
    BOOL IsAudioPlaying() override { return CQThreadPlay::IsAudioPlaying(); }
    int GetAudioPlayingCamera() override { return CQThreadPlay::GetAudioPlayingCamera(); }
    BOOL IsWaterMarkCheck() override { return CQThreadPlay::IsWaterMarkCheck(); }
    int GetWaterMarkStatus(int nCamera) override
    {
        return CQThreadPlay::GetWaterMarkStatus(nCamera);
    }

    // Both the engine and the view select cameras: one operation of the thread. Any thread.
    int SelectCameras(DWORD dwMask) override = 0;
    // The days of the month that hold recordings (bit n-1 for day n); 0 when told.
    virtual int GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask) = 0;

    // Before the thread starts: the pictures go to the sink (not owned; it outlives the thread),
    // each to the tile of its camera on the site slot given, at the site's local time. Without a
    // sink they go to the thread's console.
    void SetPictureSink(CPlayPictureSink* pSink, int nSiteSlot);
    // Before the thread starts: the position the console shows (not owned; it outlives the
    // thread). Each shown frame moves it within its day (SetPlayTimeSameDay); without one every
    // frame is taken.
    void SetPlayPosition(CPlayPosition* pPosition) { m_pPosition = pPosition; }
    // Before the thread starts: where the play buttons, the search controls and the speed step
    // are told (not owned; it outlives the thread). Without it nothing is told.
    void SetPlayNotices(CPlayNotices* pNotices) { m_pNotices = pNotices; }

    // Any thread: the play options, set by the console as the operator changes them. The pause
    // after each played frame (milliseconds), and whether a site's fetched frames are kept in
    // the remote-search store ("Remote search data save").
    void SetPlayDelay(int nDelayMs) { m_nPlayDelayMs = nDelayMs; }
    int GetPlayDelay() const { return m_nPlayDelayMs; }
    void SetSaveRemoteSearch(BOOL bSave) { m_bSaveRemoteSearch = bSave != FALSE; }
    BOOL GetSaveRemoteSearch() const { return m_bSaveRemoteSearch ? TRUE : FALSE; }

    // Play thread, or the console's thread for its own moves: the day rule on the position
    // given. FALSE when the time lies on another local day of the site than the position's:
    // not shown then. A move is handed to the engine's play position and the console told
    // (its search window's cursor follows unless a play from a chosen time is taken up).
    BOOL SetPlayTimeSameDay(const CQTime& time, int nMode) override;

protected:
    // Play thread: the camera's picture at the time (pPicture packed YUY2, or null: the current
    // frame's planes) handed to the sink; FALSE when there is none.
    BOOL ShowOnSink(const BYTE* pPicture, int nCamera, const CQTime& time);
    void ClearShownPictures(DWORD dwCameras) override;
    // Play thread: what the console is told (null: nothing).
    CPlayNotices* Notices() const { return m_pNotices; }
    // Play thread: the play buttons as a step leaves them, Play (forward) first.
    void TellPlayButtons(int nForwardChecked, int nBackwardChecked);
    // Play thread: sound plays at normal speed only; the speed step goes back to 0, and the
    // play fields' notice repaints its display when it changed.
    void ResetPlaySpeed();

private:
    CPlayPictureSink* m_pSink = nullptr;
    WORD m_wSiteSlot = 0;
    CPlayedSecond m_playedSecond; // of the pictures' times, play thread
    CPlayPosition* m_pPosition = nullptr;
    CPlayNotices* m_pNotices = nullptr;
    std::atomic<int> m_nPlayDelayMs{0};
    std::atomic<bool> m_bSaveRemoteSearch{false};
};
