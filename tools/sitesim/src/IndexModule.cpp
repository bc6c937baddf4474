// The site's recordings, made up the same way every time: on days 1 to 7 of every month, camera
// c records continuously in minutes 600 + 10c to 604 + 10c (60 frames a minute) and on motion
// in minute 720 + c (30 frames). The month request (313) and the day summary (655) answer from
// that; site time is UTC.
//
// Each recorded day is one box whose id is the day number. It holds the continuous frames, one a
// second, camera by camera: frame n is second n % 300 of camera n / 300's recording, picture
// n % 300 of that camera's clip (a key frame every 10). Box headers (305), index lists (309),
// frames (307) and frame ids by time (311) answer from the boxes, in the older forms when the
// site's version text sorts before "4.030".
#include "SiteServer.h"
#include "SiteStore.h"

#include "protocol/SiteCommands.h"
#include "protocol/SiteVersion.h"
#include "qdb/QFrame2.h"
#include "simmedia/SimVideoClip.h"
#include "tools/QTime.h"

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace
{
constexpr int kMinutesPerDay = 1500;
constexpr int kSummaryInts = 64; // per minute: 32 kinds (-1 none), 32 values
constexpr int kKindContinuous = 1;
constexpr int kKindMotion = 2;

bool IsRecordedDay(int dayOfMonth)
{
    return dayOfMonth >= 1 && dayOfMonth <= 7;
}

// Day of the month of a day number; 0 for a day before 1970.
int DayOfMonth(LONG day, int* year = nullptr, int* month = nullptr)
{
    if (day < CQTime::DAY_OF_1970)
        return 0;
    const time_t t = static_cast<time_t>(day - CQTime::DAY_OF_1970) * 86400;
    tm parts{};
    gmtime_r(&t, &parts);
    if (year)
        *year = parts.tm_year + 1900;
    if (month)
        *month = parts.tm_mon + 1;
    return parts.tm_mday;
}

void OnMonth(SiteServer& server, SiteStore& store, Request& request)
{
    const int n = request.header.nPart2Length;
    int year = 0, month = 0;
    if (n == 12) // day number, centisecond, value
    {
        int32_t day;
        std::memcpy(&day, request.Part2(), 4);
        if (!DayOfMonth(day, &year, &month))
            year = 0;
    }
    else if (n == 8) // older form: the month as seconds since 1970, value
    {
        int32_t seconds;
        std::memcpy(&seconds, request.Part2(), 4);
        if (seconds >= 0)
        {
            const time_t t = seconds;
            tm parts{};
            gmtime_r(&t, &parts);
            year = parts.tm_year + 1900;
            month = parts.tm_mon + 1;
        }
    }
    else
        return;
    store.LogCommand("313 month=" + std::to_string(year) + "-" + std::to_string(month));
    uint32_t mask = 0;
    for (int d = 1; year && d <= 31; ++d)
        if (IsRecordedDay(d))
            mask |= 1u << (d - 1);
    server.Reply(request, SITE_CMD_INDEX_314, nullptr, 0, &mask, sizeof mask);
}

void OnDaySummary(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 8)
        return;
    int32_t day;
    std::memcpy(&day, request.Part2(), 4);
    store.LogCommand("655 day=" + std::to_string(day));
    std::vector<int32_t> table(kMinutesPerDay * kSummaryInts, 0);
    for (int minute = 0; minute < kMinutesPerDay; ++minute)
        for (int cam = 0; cam < 32; ++cam)
            table[minute * kSummaryInts + cam] = -1;
    if (IsRecordedDay(DayOfMonth(day)))
        for (int cam = 0; cam < store.m_cameras; ++cam)
        {
            for (int minute = 600 + 10 * cam; minute < 605 + 10 * cam; ++minute)
            {
                table[minute * kSummaryInts + cam] = kKindContinuous;
                table[minute * kSummaryInts + 32 + cam] = 60;
            }
            table[(720 + cam) * kSummaryInts + cam] = kKindMotion;
            table[(720 + cam) * kSummaryInts + 32 + cam] = 30;
        }
    server.Reply(request, SITE_CMD_SMART_SEARCH_REPLY, nullptr, 0, table.data(),
                 static_cast<int>(table.size() * sizeof(int32_t)));
}
constexpr int kFramesPerCamera = 300; // five minutes, one frame a second
constexpr int kClipLength = 30;
constexpr int kGop = 10;
constexpr int kMaxIndexEntries = 1000;

struct RecordedFrame
{
    DWORD dwCamera;
    DWORD dwSecond; // of the camera's recording, also its picture number
    DWORD dwCSec;   // centisecond of the day
};

// The box of a day, or false when the day holds no recordings.
bool IsBox(LONG day)
{
    return IsRecordedDay(DayOfMonth(day));
}

bool FrameOf(const SiteStore& store, int nFrame, RecordedFrame& frame)
{
    if (nFrame < 0 || nFrame >= store.m_cameras * kFramesPerCamera)
        return false;
    frame.dwCamera = nFrame / kFramesPerCamera;
    frame.dwSecond = nFrame % kFramesPerCamera;
    frame.dwCSec = ((600 + 10 * frame.dwCamera) * 60 + frame.dwSecond) * 100;
    return true;
}

// One clip per camera, encoded when first asked for.
class ClipShelf
{
public:
    CSimVideoClip* Get(DWORD dwCamera)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto& clip = m_clips[dwCamera];
        if (!clip)
        {
            clip = std::make_unique<CSimVideoClip>();
            if (!clip->Open(dwCamera, QCODEC_H264, kSimCifWidth, kSimCifHeight, 30, kClipLength,
                            kGop))
            {
                clip.reset();
                return nullptr;
            }
        }
        return clip.get();
    }

private:
    std::mutex m_lock;
    std::map<DWORD, std::unique_ptr<CSimVideoClip>> m_clips;
};

ClipShelf g_clips;

bool IsOldSite(const SiteServer& server)
{
    return !HasNewRecordForms(server.Config().version);
}

DWORD GmtSeconds(LONG day, DWORD dwCSec)
{
    return static_cast<DWORD>((day - CQTime::DAY_OF_1970) * 86400 + dwCSec / 100);
}

// The newer frame record of a frame of a box.
bool MakeFrame(SiteStore& store, LONG day, int nFrame, std::vector<BYTE>& record)
{
    RecordedFrame f{};
    CSimVideoClip* pClip = FrameOf(store, nFrame, f) ? g_clips.Get(f.dwCamera) : nullptr;
    if (!pClip)
        return false;
    const DWORD dwKeySecond = f.dwSecond - f.dwSecond % kGop;
    const tagBOX_FRAMEID2 keyId =
        QMakeFrameId(f.dwCamera, day, f.dwCSec - (f.dwSecond - dwKeySecond) * 100);
    if (!pClip->MakeRecordWithKey(f.dwSecond, day, f.dwCSec, keyId, record))
        return false;
    CSIBoxIndex index;
    memcpy(&index, record.data(), sizeof index);
    index.dwBoxPos = nFrame;
    memcpy(record.data(), &index, sizeof index);
    return true;
}

// The same frame in the older form: tagBOX_INDEX and the picture.
bool MakeOldFrame(SiteStore& store, LONG day, int nFrame, std::vector<BYTE>& record)
{
    std::vector<BYTE> newer;
    if (!MakeFrame(store, day, nFrame, newer))
        return false;
    CSIBoxIndex n;
    memcpy(&n, newer.data(), sizeof n);
    tagBOX_INDEX o{};
    o.dwBoxPos = n.dwBoxPos;
    o.id = {GmtSeconds(day, QFrameIdCSec(n.id)), 0, static_cast<BYTE>(QFrameIdCamera(n.id)), 0};
    o.keyId = {GmtSeconds(day, QFrameIdCSec(n.keyId)), 0, o.id.byCamera, 0};
    o.dwVideoLength = n.dwVideoLength;
    o.wWidth = n.wWidth;
    o.wHeight = n.wHeight;
    o.byCodec = n.byCodec;
    o.byFrameType = n.byFrameType;
    o.wFrameNo = static_cast<WORD>(n.dwFrameNo);
    record.assign(reinterpret_cast<BYTE*>(&o), reinterpret_cast<BYTE*>(&o) + sizeof o);
    record.insert(record.end(), newer.begin() + sizeof n,
                  newer.begin() + sizeof n + n.dwVideoLength);
    return true;
}

template <typename T> T Arg(const Request& request, int index)
{
    T v;
    memcpy(&v, request.Part2() + index * 4, sizeof v);
    return v;
}

void Abort(SiteServer& server, Request& request)
{
    server.Reply(request, SITE_CMD_INDEX_ABORT, nullptr, 0, nullptr, 0);
}

void OnBoxHeader(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 4)
        return;
    const LONG day = Arg<int32_t>(request, 0);
    store.LogCommand("305 box=" + std::to_string(day));
    if (!IsBox(day))
    {
        Abort(server, request);
        return;
    }
    const DWORD dwFrames = store.m_cameras * kFramesPerCamera;
    const DWORD dwMask = store.m_cameras == 32 ? 0xFFFFFFFF : (1u << store.m_cameras) - 1;
    RecordedFrame first{}, last{};
    FrameOf(store, 0, first);
    FrameOf(store, dwFrames - 1, last);
    if (IsOldSite(server))
    {
        tagBOX_FILE_INDEXHDR h{};
        h.dwMagic = QBOXHDR_MAGIC;
        h.dwBoxID = day;
        h.dwStartTime = GmtSeconds(day, first.dwCSec);
        h.dwEndTime = GmtSeconds(day, last.dwCSec);
        h.dwCameraMask = dwMask;
        h.dwFrameCount = h.dwIndexCount = dwFrames;
        for (int cam = 0; cam < store.m_cameras; ++cam)
        {
            RecordedFrame a{}, b{};
            FrameOf(store, cam * kFramesPerCamera, a);
            FrameOf(store, cam * kFramesPerCamera + kFramesPerCamera - 1, b);
            h.adwCameraFrames[cam] = kFramesPerCamera;
            h.adwCameraFirst[cam] = GmtSeconds(day, a.dwCSec);
            h.adwCameraLast[cam] = GmtSeconds(day, b.dwCSec);
        }
        strncpy(h.szSiteCode, server.Config().code.c_str(), sizeof h.szSiteCode - 1);
        server.Reply(request, SITE_CMD_INDEX_306, nullptr, 0, &h, sizeof h);
        return;
    }
    tagBOX_FILE_INDEXHDR2 h{};
    h.dwMagic = QBOXHDR2_MAGIC;
    h.dwVersion = QBOXHDR2_VERSION;
    h.dwBoxID = day;
    h.start = QMakeFrameId(0, day, first.dwCSec);
    h.end = QMakeFrameId(last.dwCamera, day, last.dwCSec);
    h.dwCameraMask = dwMask;
    h.dwFrameCount = h.dwIndexCount = dwFrames;
    for (int cam = 0; cam < store.m_cameras; ++cam)
    {
        RecordedFrame a{}, b{};
        FrameOf(store, cam * kFramesPerCamera, a);
        FrameOf(store, cam * kFramesPerCamera + kFramesPerCamera - 1, b);
        h.adwCameraFrames[cam] = kFramesPerCamera;
        h.aCameraFirst[cam] = QMakeFrameId(cam, day, a.dwCSec);
        h.aCameraLast[cam] = QMakeFrameId(cam, day, b.dwCSec);
    }
    strncpy(h.szSiteCode, server.Config().code.c_str(), sizeof h.szSiteCode - 1);
    server.Reply(request, SITE_CMD_INDEX_306, nullptr, 0, &h, sizeof h);
}

// Index list: box, first frame number, wanted count.
void OnIndexList(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 12)
        return;
    const LONG day = Arg<int32_t>(request, 0);
    const int nFirst = Arg<int32_t>(request, 1);
    const int nWanted = Arg<int32_t>(request, 2);
    store.LogCommand("309 box=" + std::to_string(day) + " first=" + std::to_string(nFirst) +
                     " count=" + std::to_string(nWanted));
    if (!IsBox(day) || nFirst < 0 || nWanted < 0)
    {
        Abort(server, request);
        return;
    }
    const bool bOld = IsOldSite(server);
    const int nTotal = store.m_cameras * kFramesPerCamera;
    const int32_t count = std::min({nWanted, std::max(0, nTotal - nFirst), kMaxIndexEntries});
    std::vector<BYTE> body(reinterpret_cast<const BYTE*>(&count),
                           reinterpret_cast<const BYTE*>(&count) + 4);
    for (int i = 0; i < count; ++i)
    {
        std::vector<BYTE> record;
        if (!(bOld ? MakeOldFrame : MakeFrame)(store, day, nFirst + i, record))
        {
            Abort(server, request);
            return;
        }
        const size_t n = bOld ? sizeof(tagBOX_INDEX) : sizeof(CSIBoxIndex);
        body.insert(body.end(), record.begin(), record.begin() + n);
    }
    server.Reply(request, SITE_CMD_INDEX_310, nullptr, 0, body.data(),
                 static_cast<int>(body.size()));
}

// Frame: box, frame number, selector (not used).
void OnFrame(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 12)
        return;
    const LONG day = Arg<int32_t>(request, 0);
    const int nFrame = Arg<int32_t>(request, 1);
    store.LogCommand("307 box=" + std::to_string(day) + " frame=" + std::to_string(nFrame));
    std::vector<BYTE> record;
    if (!IsBox(day) || !(IsOldSite(server) ? MakeOldFrame : MakeFrame)(store, day, nFrame, record))
    {
        Abort(server, request);
        return;
    }
    server.Reply(request, SITE_CMD_INDEX_308, nullptr, 0, record.data(),
                 static_cast<int>(record.size()));
}

// Frame id by time: the first frame at or after the time, of camera A (any camera when A is
// outside 0..31). The reply's P is the box, Q the frame number, R 0.
void OnFrameId(SiteServer& server, SiteStore& store, Request& request)
{
    const bool bOld = IsOldSite(server);
    if (request.header.nPart2Length != (bOld ? 12 : 16))
        return;
    LONG day;
    DWORD dwCSec;
    int nCamera;
    if (bOld)
    {
        const DWORD dwTime = Arg<uint32_t>(request, 0);
        day = CQTime::DAY_OF_1970 + dwTime / 86400;
        dwCSec = dwTime % 86400 * 100;
        nCamera = Arg<int32_t>(request, 1);
    }
    else
    {
        day = Arg<int32_t>(request, 0);
        dwCSec = Arg<uint32_t>(request, 1);
        nCamera = Arg<int32_t>(request, 2);
    }
    store.LogCommand("311 day=" + std::to_string(day) + " csec=" + std::to_string(dwCSec));
    int nFound = -1;
    DWORD dwBest = 0;
    RecordedFrame f{};
    for (int n = 0; IsBox(day) && FrameOf(store, n, f); ++n)
        if (f.dwCSec >= dwCSec && (nCamera < 0 || nCamera > 31 || f.dwCamera == DWORD(nCamera)) &&
            (nFound < 0 || f.dwCSec < dwBest))
        {
            nFound = n;
            dwBest = f.dwCSec;
        }
    if (nFound < 0)
    {
        Abort(server, request);
        return;
    }
    FrameOf(store, nFound, f);
    const int32_t values[3] = {static_cast<int32_t>(day), nFound, 0};
    std::vector<BYTE> body;
    auto put = [&body](const void* p, size_t n)
    { body.insert(body.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n); };
    if (bOld)
    {
        const int32_t value = 0;
        const tagBOX_FRAMEID id{GmtSeconds(day, f.dwCSec), 0, static_cast<BYTE>(f.dwCamera), 0};
        put(&value, 4);
        put(values, sizeof values);
        put(&id, sizeof id);
    }
    else
    {
        const int32_t when[2] = {static_cast<int32_t>(day), static_cast<int32_t>(f.dwCSec)};
        const tagBOX_FRAMEID2 id = QMakeFrameId(f.dwCamera, day, f.dwCSec);
        put(when, sizeof when);
        put(values, sizeof values);
        put(&id, sizeof id);
    }
    server.Reply(request, SITE_CMD_INDEX_312, nullptr, 0, body.data(),
                 static_cast<int>(body.size()));
}
} // namespace

void RegisterIndexModule(SiteServer& server, SiteStore& store)
{
    server.Register(SITE_CMD_INDEX_313,
                    [&store](SiteServer& s, Request& r) { OnMonth(s, store, r); });
    server.Register(SITE_CMD_SMART_SEARCH,
                    [&store](SiteServer& s, Request& r) { OnDaySummary(s, store, r); });
    server.Register(SITE_CMD_INDEX_305,
                    [&store](SiteServer& s, Request& r) { OnBoxHeader(s, store, r); });
    server.Register(SITE_CMD_INDEX_307,
                    [&store](SiteServer& s, Request& r) { OnFrame(s, store, r); });
    server.Register(SITE_CMD_INDEX_309,
                    [&store](SiteServer& s, Request& r) { OnIndexList(s, store, r); });
    server.Register(SITE_CMD_INDEX_311,
                    [&store](SiteServer& s, Request& r) { OnFrameId(s, store, r); });
}
