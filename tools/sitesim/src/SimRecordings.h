// The site's recordings, made up the same way every time. A recorded day is day 1 to 7 of any
// month, and the site's "today" (its clock's day). On it camera c records continuously in
// minutes 600 + 10c to 604 + 10c (one frame a second) and on motion in minute 720 + c (one frame
// every two seconds, 30 frames) unless it records on then (camera 13). Site time is UTC.
//
// The recordings are kept in boxes of one hour: box id = day number x 24 + hour, frames in time
// order (camera order within one centisecond), their index in blocks of 1024 entries. Today's
// last box is still being written: it shows part of its frames and grows by a quarter each time
// its header is read, until it is whole.
//
// With sound on, each camera's continuous minutes also hold sound frames of a quarter second
// each, back to back, a sound frame before the picture of the same time.
#pragma once

#include "qdb/QDBFormat.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

struct SimFrame
{
    DWORD dwCamera;
    DWORD dwCSec;        // centisecond of the day
    DWORD dwPicture;     // picture of the camera's clip
    DWORD dwKeyCSec;     // centisecond of the key frame it depends on (its own for a key frame)
    bool bSound = false; // a sound frame (kSoundCSec of sound, no picture)
};

class SimRecordings
{
public:
    static constexpr int kIndexBlock = 1024;
    static constexpr int kClipLength = 30;
    static constexpr int kGop = 10;

    static constexpr DWORD kSoundCSec = 25;

    void SetCameras(int nCameras) { m_cameras = nCameras; }
    // The audio format code of the sound frames (QAUDIO_FORMAT_*), -1 for none.
    void SetSoundFormat(int nFormat) { m_soundFormat = nFormat; }
    int SoundFormat() const { return m_soundFormat; }
    int Cameras() const { return m_cameras; }
    // Seconds added to the real clock, as the site's clock has them.
    void SetClockOffset(long long offset) { m_clockOffset = offset; }

    static LONG BoxDay(DWORD dwBox) { return LONG(dwBox / 24); }
    static int BoxHour(DWORD dwBox) { return int(dwBox % 24); }
    static DWORD BoxOf(LONG day, DWORD dwCSec) { return DWORD(day) * 24 + dwCSec / 360000; }

    bool IsRecordedDay(LONG day) const;
    // Minutes of the day summary: kind 1 continuous, 2 motion, per camera; -1 none.
    int KindAt(LONG day, int minute, int camera, int* pnValue) const;
    // The frames a box shows now, in order; empty when the box does not exist.
    std::vector<SimFrame> Frames(DWORD dwBox) const;
    // The same, and then grows today's last box (a header read).
    std::vector<SimFrame> FramesForHeader(DWORD dwBox);
    // Position of a camera's frame at a centisecond in its box's frames, or nothing.
    static std::optional<int> Find(const std::vector<SimFrame>& frames, DWORD dwCamera,
                                   DWORD dwCSec);

    // The frame nearest the time in a direction: forward the first at or after, backward the
    // last at or before, across boxes and up to kSearchDays days.
    struct Found
    {
        DWORD dwBox;
        int nPosition;
        int nItems; // frames the box shows now
        SimFrame frame;
    };
    std::optional<Found> FindByTime(LONG day, DWORD dwCSec, bool bForward) const;

private:
    static constexpr int kSearchDays = 40;

    LONG Today() const;
    // Every frame of a recorded day, in order.
    std::vector<SimFrame> DayFrames(LONG day) const;
    // Frames of today's last box it shows (its visible count), whole for other boxes.
    size_t Visible(DWORD dwBox, size_t nTotal) const;
    std::vector<SimFrame> BoxFrames(DWORD dwBox, size_t* pnTotal) const;

    std::atomic<int> m_cameras{16};
    std::atomic<int> m_soundFormat{-1};
    std::atomic<long long> m_clockOffset{0};
    mutable std::mutex m_lock;
    std::map<DWORD, size_t> m_growing; // frames shown of a growing box
};
