// A simulated site's cameras as a live source: one looped clip per camera, paced at the site's
// frame rate. The simulator asks which frames are due, stamps each with the site's clock and
// sends the records (command 103); a camera's current picture (command 105) is a key frame.
#pragma once

#include "simmedia/SimVideoClip.h"

#include "tools/QTime.h"

#include <chrono>
#include <memory>
#include <vector>

// The live cameras' clips: a second of pictures at 30 fps, a key frame every tenth.
constexpr int kSimLiveClipLength = 30;
constexpr int kSimLiveGop = 10;
// The most frames per second a camera sends.
constexpr int kSimMostFps = 1000;

class CSimCameraSet
{
public:
    using Clock = std::chrono::steady_clock;

    struct Due
    {
        DWORD dwCamera;
        DWORD dwRunning; // running frame number of that camera
        bool operator==(const Due&) const = default;
    };

    // nCameras cameras (at most 32) of one codec and size at nFps; each clip holds nClipLength
    // pictures with a key frame every nGop. A clip is opened when its camera first starts, and
    // its pictures are encoded as they are first sent.
    bool Open(int nCameras, BYTE byCodec, int nWidth, int nHeight, int nFps, int nClipLength,
              int nGop);
    int GetCameraCount() const { return int(m_aCamera.size()); }
    int GetFps() const { return m_nFps; }

    // Starts the cameras of a mask (bit n = camera n) at `now`; others keep their state.
    // FALSE when a clip cannot be made.
    bool Start(DWORD dwMask, Clock::time_point now);
    void Stop(DWORD dwMask);
    DWORD GetRunningMask() const;

    // Frames of the running cameras due up to `now`, oldest first, camera by camera in turn.
    // A source that fell more than a second behind skips ahead rather than bursting.
    std::vector<Due> TakeDue(Clock::time_point now);

    // The record of a due frame, taken at the site's time `time`.
    bool MakeRecord(const Due& due, const CQTime& time, std::vector<BYTE>& record);
    // One camera's current picture: the key frame that starts its clip. FALSE for a camera that
    // does not exist or whose clip cannot be made.
    bool MakePictureRecord(DWORD dwCamera, const CQTime& time, std::vector<BYTE>& record);

private:
    struct Camera
    {
        std::unique_ptr<CSimVideoClip> pClip;
        bool bRunning = false;
        DWORD dwNext = 0;            // running number of its next frame
        Clock::time_point nextDue{}; // when that frame is due
    };
    bool EnsureClip(DWORD dwCamera);

    std::vector<Camera> m_aCamera;
    BYTE m_byCodec = QCODEC_NONE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFps = 0;
    int m_nClipLength = 0;
    int m_nGop = 0;
};
