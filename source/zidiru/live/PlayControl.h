// The play thread of a search as the video view's clicks see it: a click on a played picture
// changes the enlarged tile only while playback stands paused. The view asks for the pause and is
// told when it is reached; it never waits for it.
#pragma once

#include "playengine/PlayStatus.h"
#include "win/WinTypes.h"

class CPlayControl
{
public:
    // The two statuses in which no picture is delivered; the view asks for the pause.
    static bool IsHeld(int nStatus) { return nStatus == STATUS_PAUSE || nStatus == STATUS_STOPPED; }

    virtual ~CPlayControl() = default;

    // Any thread.
    virtual BOOL IsPossibleTimeChange() = 0;
    virtual int GetNextPlayStatus() = 0;
    virtual int GetCurrPlayStatus() = 0;
    virtual void SetPlayStatus(int nStatus, int nParam) = 0;
    // From now on the play thread posts nMessage to hWnd (wParam: the status now) each time its
    // current status changes; a null window ends it.
    virtual void SetStatusNotify(HWND hWnd, UINT nMessage) = 0;

    // The enlarged tile of a playback plays its camera alone, with its sound; the grid again
    // plays the cameras it played before, each from its next key frame, without sound.
    // Any thread.
    virtual DWORD GetSelectedCameras() = 0;
    virtual int SelectCameras(DWORD dwMask) = 0;
    // The cameras of the mask start again from their next key frame.
    virtual void SetCamerasFirst(DWORD dwMask) = 0;
    virtual void EnableAudio(bool bEnable) = 0;
    // The camera whose sound is played, while nEnabled (the station's "audio enabled" option) is
    // nonzero; (0, 0) switches the sound off.
    virtual void SetAudioPlayback(int nEnabled, int nCamera) = 0;
    // Sound is being heard, and of which camera.
    virtual BOOL IsAudioPlaying() = 0;
    virtual int GetAudioPlayingCamera() = 0;
    // The client options' watermark proof display is on: the played tiles show their marks.
    virtual BOOL IsWaterMarkCheck() = 0;
    // The watermark verdict of the camera's last shown picture: 0 verified, 1 failed, any other
    // value none (the check is off, or nothing was shown). Any thread.
    virtual int GetWaterMarkStatus(int nCamera) = 0;
};
