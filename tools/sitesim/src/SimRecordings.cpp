#include "SimRecordings.h"

#include "tools/QTime.h"

#include <algorithm>
#include <ctime>

namespace
{
constexpr DWORD kCSecPerMinute = 6000;
constexpr int kContinuousMinutes = 5;
constexpr int kMotionFrames = 30;
constexpr DWORD kMotionStepCSec = 200;

int DayOfMonth(LONG day)
{
    if (day < CQTime::DAY_OF_1970)
        return 0;
    const time_t t = static_cast<time_t>(day - CQTime::DAY_OF_1970) * 86400;
    tm parts{};
    gmtime_r(&t, &parts);
    return parts.tm_mday;
}

bool Earlier(const SimFrame& a, const SimFrame& b)
{
    if (a.dwCSec != b.dwCSec)
        return a.dwCSec < b.dwCSec;
    return a.dwCamera != b.dwCamera ? a.dwCamera < b.dwCamera : a.bSound && !b.bSound;
}
} // namespace

LONG SimRecordings::Today() const
{
    return LONG(CQTime::DAY_OF_1970 + (time(nullptr) + m_clockOffset) / 86400);
}

bool SimRecordings::IsRecordedDay(LONG day) const
{
    const int d = DayOfMonth(day);
    return (d >= 1 && d <= 7) || (d != 0 && day == Today());
}

int SimRecordings::KindAt(LONG day, int minute, int camera, int* pnValue) const
{
    if (!IsRecordedDay(day) || camera < 0 || camera >= m_cameras)
        return -1;
    const int first = 600 + 10 * camera;
    if (minute >= first && minute < first + kContinuousMinutes)
    {
        *pnValue = 60;
        return 1;
    }
    if (minute == 720 + camera)
    {
        *pnValue = kMotionFrames;
        return 2;
    }
    return -1;
}

std::vector<SimFrame> SimRecordings::DayFrames(LONG day) const
{
    std::vector<SimFrame> frames;
    if (!IsRecordedDay(day))
        return frames;
    for (DWORD cam = 0; cam < DWORD(m_cameras); ++cam)
    {
        const DWORD start = (600 + 10 * cam) * kCSecPerMinute;
        for (DWORD s = 0; s < kContinuousMinutes * 60; ++s)
        {
            const DWORD key = s - s % kGop;
            frames.push_back({cam, start + s * 100, s % kClipLength, start + key * 100});
        }
        if (m_soundFormat >= 0)
            for (DWORD t = 0; t < kContinuousMinutes * 6000; t += kSoundCSec)
                frames.push_back({cam, start + t, 0, start + t, true});
        const DWORD motion = (720 + cam) * kCSecPerMinute;
        // A frame is known by its camera and time: a camera recording on in its motion minute
        // (camera 13: 12:10 to 12:14, motion at 12:13) has its frames of that minute once.
        const bool bRecordingOn =
            motion >= start && motion < start + kContinuousMinutes * kCSecPerMinute;
        for (DWORD k = 0; k < (bRecordingOn ? 0 : kMotionFrames); ++k)
        {
            const DWORD key = k - k % kGop;
            frames.push_back(
                {cam, motion + k * kMotionStepCSec, k, motion + key * kMotionStepCSec});
        }
    }
    std::sort(frames.begin(), frames.end(), Earlier);
    return frames;
}

std::vector<SimFrame> SimRecordings::BoxFrames(DWORD dwBox, size_t* pnTotal) const
{
    const std::vector<SimFrame> day = DayFrames(BoxDay(dwBox));
    std::vector<SimFrame> box;
    for (const SimFrame& f : day)
        if (BoxOf(BoxDay(dwBox), f.dwCSec) == dwBox)
            box.push_back(f);
    *pnTotal = box.size();
    // Today's last box is the one being written.
    if (!box.empty() && BoxDay(dwBox) == Today() &&
        BoxOf(BoxDay(dwBox), day.back().dwCSec) == dwBox)
        box.resize(Visible(dwBox, box.size()));
    return box;
}

size_t SimRecordings::Visible(DWORD dwBox, size_t nTotal) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_growing.find(dwBox);
    return it == m_growing.end() ? nTotal / 2 : std::min(it->second, nTotal);
}

std::vector<SimFrame> SimRecordings::Frames(DWORD dwBox) const
{
    size_t total = 0;
    return BoxFrames(dwBox, &total);
}

std::vector<SimFrame> SimRecordings::FramesForHeader(DWORD dwBox)
{
    size_t total = 0;
    std::vector<SimFrame> frames = BoxFrames(dwBox, &total);
    if (frames.size() < total)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_growing[dwBox] = std::min(total, frames.size() + (total + 3) / 4);
    }
    return frames;
}

std::optional<int> SimRecordings::Find(const std::vector<SimFrame>& frames, DWORD dwCamera,
                                       DWORD dwCSec)
{
    const SimFrame probe{dwCamera, dwCSec, 0, 0};
    const auto it = std::lower_bound(frames.begin(), frames.end(), probe, Earlier);
    if (it == frames.end() || it->dwCamera != dwCamera || it->dwCSec != dwCSec)
        return std::nullopt;
    return int(it - frames.begin());
}

std::optional<SimRecordings::Found> SimRecordings::FindByTime(LONG day, DWORD dwCSec,
                                                              bool bForward) const
{
    for (int step = 0; step < kSearchDays; ++step)
    {
        const LONG d = bForward ? day + step : day - step;
        if (!IsRecordedDay(d))
            continue;
        for (int i = 0; i < 24; ++i)
        {
            const DWORD box = DWORD(d) * 24 + DWORD(bForward ? i : 23 - i);
            const std::vector<SimFrame> frames = Frames(box);
            if (frames.empty())
                continue;
            if (bForward)
            {
                for (size_t n = 0; n < frames.size(); ++n)
                    if (step > 0 || frames[n].dwCSec >= dwCSec)
                        return Found{box, int(n), int(frames.size()), frames[n]};
            }
            else
            {
                for (size_t n = frames.size(); n-- > 0;)
                    if (step > 0 || frames[n].dwCSec <= dwCSec)
                        return Found{box, int(n), int(frames.size()), frames[n]};
            }
        }
    }
    return std::nullopt;
}
