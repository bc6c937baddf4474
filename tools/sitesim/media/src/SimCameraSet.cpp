/*
 * Keeps a schedule per camera, made of the running number of its next frame and the time it is
 * due, and turns it into frame records on request. Open sets the shared format, Start puts cameras
 * on the schedule, and TakeDue hands out frame numbers and moves the schedule on. MakeRecord then
 * builds the record of each number from the camera's clip. Nothing is locked here, so calls from
 * several threads need outside ordering.
 */
#include "simmedia/SimCameraSet.h"

#include <algorithm>

bool CSimCameraSet::Open(int nCameras, BYTE byCodec, int nWidth, int nHeight, int nFps,
                         int nClipLength, int nGop)
{
    m_aCamera.clear();
    // The clip must be a whole number of key frame groups, so that the loop restarts on a key
    // frame. The cameras are already cleared, so a refused Open leaves an empty set.
    if (nCameras <= 0 || nCameras > QDB_MAX_CAMERA || nFps <= 0 || nFps > kSimMostFps ||
        nClipLength <= 0 || nGop <= 0 || nClipLength % nGop != 0)
        return false;
    m_aCamera.resize(size_t(nCameras));
    m_byCodec = byCodec;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nFps = nFps;
    m_nClipLength = nClipLength;
    m_nGop = nGop;
    return true;
}

bool CSimCameraSet::EnsureClip(DWORD dwCamera)
{
    // The caller has checked the index. A clip is stored only once it has opened, so a failed one
    // is tried again at the next call.
    Camera& camera = m_aCamera[dwCamera];
    if (camera.pClip)
        return true;
    auto pClip = std::make_unique<CSimVideoClip>();
    if (!pClip->Open(dwCamera, m_byCodec, m_nWidth, m_nHeight, m_nFps, m_nClipLength, m_nGop))
        return false;
    camera.pClip = std::move(pClip);
    return true;
}

bool CSimCameraSet::Start(DWORD dwMask, Clock::time_point now)
{
    for (DWORD n = 0; n < m_aCamera.size(); ++n)
    {
        // A camera already running is passed over, which keeps its numbering and pace.
        if (!(dwMask & (1u << n)) || m_aCamera[n].bRunning)
            continue;
        if (!EnsureClip(n))
            return false;
        // A stream always begins with a key frame, so a new viewer can decode at once.
        Camera& camera = m_aCamera[n];
        // Rounds up to a multiple of the group: with a group of 10, 13 becomes 20, and 20 stays
        // 20.
        camera.dwNext = (camera.dwNext + DWORD(m_nGop) - 1) / DWORD(m_nGop) * DWORD(m_nGop);
        camera.nextDue = now;
        camera.bRunning = true;
    }
    return true;
}

void CSimCameraSet::Stop(DWORD dwMask)
{
    for (DWORD n = 0; n < m_aCamera.size(); ++n)
    {
        // The clip and the next frame number are kept for a later Start.
        if (dwMask & (1u << n))
            m_aCamera[n].bRunning = false;
    }
}

DWORD CSimCameraSet::GetRunningMask() const
{
    DWORD dwMask = 0;
    for (DWORD n = 0; n < m_aCamera.size(); ++n)
    {
        if (m_aCamera[n].bRunning)
            dwMask |= 1u << n;
    }
    return dwMask;
}

std::vector<CSimCameraSet::Due> CSimCameraSet::TakeDue(Clock::time_point now)
{
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / m_nFps;
    std::vector<std::pair<Clock::time_point, Due>> due;
    for (DWORD n = 0; n < m_aCamera.size(); ++n)
    {
        Camera& camera = m_aCamera[n];
        if (!camera.bRunning)
            continue;
        if (now - camera.nextDue > std::chrono::seconds(1))
        {
            // Skip to the next key frame at or after `now`: a jump must not break decoding.
            const auto nBehind = DWORD((now - camera.nextDue) / period);
            const DWORD dwGop = DWORD(m_nGop);
            // At 5 fps, 3 s behind, next frame 12 and group 10: 15 periods behind gives (12 + 15 +
            // 9) / 10 * 10 = 30. The due time moves 18 periods, 3.6 s, and lands 0.6 s after now.
            const DWORD dwTarget = (camera.dwNext + nBehind + dwGop - 1) / dwGop * dwGop;
            camera.nextDue += period * (dwTarget - camera.dwNext);
            camera.dwNext = dwTarget;
        }
        while (camera.nextDue <= now)
        {
            due.push_back({camera.nextDue, Due{n, camera.dwNext}});
            ++camera.dwNext;
            camera.nextDue += period;
        }
    }
    // Frames were gathered camera by camera; a stable sort keeps that order among those due at the
    // same moment.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Due> result;
    result.reserve(due.size());
    for (const auto& item : due)
        result.push_back(item.second);
    return result;
}

bool CSimCameraSet::MakeRecord(const Due& due, const CQTime& time, std::vector<BYTE>& record)
{
    if (due.dwCamera >= m_aCamera.size() || !EnsureClip(due.dwCamera))
        return false;
    return m_aCamera[due.dwCamera].pClip->MakeRecord(due.dwRunning, DWORD(time.GetTotalDay()),
                                                     DWORD(time.GetCSecPDay()), record);
}

bool CSimCameraSet::MakePictureRecord(DWORD dwCamera, const CQTime& time, std::vector<BYTE>& record)
{
    // The camera need not be running; its clip is opened on demand.
    if (dwCamera >= m_aCamera.size() || !EnsureClip(dwCamera))
        return false;
    // Picture 0 of the clip is a key frame, which names itself.
    return m_aCamera[dwCamera].pClip->MakeRecordWithKey(
        0, DWORD(time.GetTotalDay()), DWORD(time.GetCSecPDay()), tagBOX_FRAMEID2{}, record);
}
