// The site's recorded data as the station asks for it: the days of a month (313), the summary
// of a day (655), box headers (305), index blocks (309), frames (307) and frames by time (311),
// all answered from SimRecordings, in the older forms when the site's version text sorts before
// "4.030".
#include "SiteServer.h"
#include "SiteStore.h"
#include "SimRecordings.h"
#include "SimSound.h"

#include "protocol/SiteCommands.h"
#include "protocol/SiteVersion.h"
#include "qdb/QFrame2.h"
#include "qdb/SIhBoxFileIndex.h"
#include "simmedia/SimVideoClip.h"
#include "tools/QTime.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace
{
// The number of rows in the day summary, 60 more than the 1440 minutes of a day.
constexpr int kMinutesPerDay = 1500;
constexpr int kSummaryInts = 64;     // per minute: 32 kinds (-1 none), 32 values
constexpr int kKeyFrameSelector = 1; // 307: the key frame the named frame depends on

// Day of the month of a day number; 0 for a day before 1970.
int DayOfMonth(LONG day, int* year = nullptr, int* month = nullptr)
{
    // Leaves year and month untouched, so a caller that set them to 0 can tell that there was no
    // date.
    if (day < CQTime::DAY_OF_1970)
        return 0;
    // Midnight GMT of the day, in seconds; gmtime_r then gives the date whatever the local time
    // zone. DAY_OF_1970 + 31 is 1 February 1970 and gives 1.
    const time_t t = static_cast<time_t>(day - CQTime::DAY_OF_1970) * 86400;
    tm parts{};
    gmtime_r(&t, &parts);
    if (year)
        *year = parts.tm_year + 1900;
    if (month)
        *month = parts.tm_mon + 1;
    return parts.tm_mday;
}

// The recordings as they stand for this request: the site's cameras and clock.
SimRecordings& SharedRecordings()
{
    // Built on first use and kept for the life of the program; every request and MakeSoundFrame
    // share this one object.
    static SimRecordings recordings;
    return recordings;
}

// Copies the store's settings on each call, so a changed camera count, sound format or clock
// offset shows in the next request. It takes the store's lock itself: a caller must not hold it
// already, because a std::mutex can't be taken twice by one thread.
SimRecordings& Recordings(SiteStore& store)
{
    SimRecordings& recordings = SharedRecordings();
    std::lock_guard<std::mutex> guard(store.Lock());
    recordings.SetCameras(store.m_cameras);
    recordings.SetSoundFormat(store.m_soundFormat);
    recordings.SetClockOffset(store.m_clockOffset);
    return recordings;
}

// Finds the first day of the asked month from either request form, then sets one bit for each
// recorded day. A payload of any other size is neither logged nor answered.
void OnMonth(SiteServer& server, SiteStore& store, Request& request)
{
    const int n = request.header.nPart2Length;
    int year = 0, month = 0;
    LONG first = 0;
    if (n == 12) // day number, centisecond, value
    {
        int32_t day;
        std::memcpy(&day, request.Part2(), 4);
        const int d = DayOfMonth(day, &year, &month);
        // For the 15th, d is 15 and first lies 14 days earlier, on the 1st.
        first = day - d + 1;
        // A day before 1970 has no month here; year 0 switches the loop below off, and the station
        // gets an empty mask.
        if (!d)
            year = 0;
    }
    else if (n == 8) // older form: the month as seconds since 1970, value
    {
        int32_t seconds;
        std::memcpy(&seconds, request.Part2(), 4);
        // Negative seconds leave year at 0, with the same result: an empty mask.
        if (seconds >= 0)
        {
            const LONG day = CQTime::DAY_OF_1970 + seconds / 86400;
            first = day - DayOfMonth(day, &year, &month) + 1;
        }
        store.LogCommand("313 older form");
    }
    else
        return;
    store.LogCommand("313 month=" + std::to_string(year) + "-" + std::to_string(month));
    SimRecordings& recordings = Recordings(store);
    uint32_t mask = 0;
    // Bit 0 is the 1st. Comparing the day of the month drops the days past the end of a short
    // month: in April, first + 30 is 1 May, which gives 1 and not 31, so bit 30 stays clear.
    for (int d = 0; year && d < 31; ++d)
        if (DayOfMonth(first + d) == d + 1 && recordings.IsRecordedDay(first + d))
            mask |= 1u << d;
    server.Reply(request, SITE_CMD_INDEX_314, nullptr, 0, &mask, sizeof mask);
}

void OnDaySummary(SiteServer& server, SiteStore& store, Request& request)
{
    // Eight bytes are required, though only the first four, the day, are used.
    if (request.header.nPart2Length != 8)
        return;
    int32_t day;
    std::memcpy(&day, request.Part2(), 4);
    store.LogCommand("655 day=" + std::to_string(day));
    const SimRecordings& recordings = Recordings(store);
    // With the store's option set, a recorded day is reported as kind 0 with value 1 for each
    // camera in each row, in place of what KindAt finds.
    const bool full = store.m_bFullDaySummary && recordings.IsRecordedDay(day);
    std::vector<int32_t> table(kMinutesPerDay * kSummaryInts, 0);
    for (int minute = 0; minute < kMinutesPerDay; ++minute)
        for (int cam = 0; cam < 32; ++cam)
        {
            int value = full ? 1 : 0;
            // A row holds the 32 kinds first and then the 32 values: minute 2 of camera 3 has its
            // kind at 2 * 64 + 3 = 131 and its value at 163.
            table[minute * kSummaryInts + cam] =
                full ? 0 : recordings.KindAt(day, minute, cam, &value);
            // Stored after the call to KindAt, which is given the address of value.
            table[minute * kSummaryInts + 32 + cam] = value;
        }
    // The table goes out whole, recorded or not: 1500 * 64 * 4 = 384000 bytes.
    server.Reply(request, SITE_CMD_SMART_SEARCH_REPLY, nullptr, 0, table.data(),
                 static_cast<int>(table.size() * sizeof(int32_t)));
}

// One clip per camera, encoded when first asked for.
class ClipShelf
{
public:
    // The clip stays owned by the shelf; the pointer remains good because a finished clip is not
    // removed or replaced.
    CSimVideoClip* Get(DWORD dwCamera)
    {
        // Held while a clip is encoded, so two requests for one camera can't encode it twice; a
        // request for another camera waits as well.
        std::lock_guard<std::mutex> guard(m_lock);
        auto& clip = m_clips[dwCamera];
        if (!clip)
        {
            clip = std::make_unique<CSimVideoClip>();
            if (!clip->Open(dwCamera, QCODEC_H264, kSimCifWidth, kSimCifHeight, 30,
                            SimRecordings::kClipLength, SimRecordings::kGop))
            {
                // Empties the entry again, so the next request makes a new attempt instead of
                // getting a clip that failed to open.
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

// Whole seconds since 1970; the hundredths are dropped, and the older ids carry them in a separate
// byte. One day after DAY_OF_1970 with dwCSec 250 gives 86402, with 50 left over.
DWORD GmtSeconds(LONG day, DWORD dwCSec)
{
    return static_cast<DWORD>((day - CQTime::DAY_OF_1970) * 86400 + dwCSec / 100);
}

// A sound frame: its sound in the site's coding, no picture.
bool MakeSoundFrame(LONG day, const SimFrame& f, int nPosition, std::vector<BYTE>& record)
{
    // The format is the one last copied in by Recordings, so a handler must have called that
    // before it makes frames.
    const int nFormat = SharedRecordings().SoundFormat();
    std::vector<BYTE> sound;
    if (!MakeSimSound(nFormat, f.dwCamera, day, f.dwCSec, SimRecordings::kSoundCSec, sound))
        return false;
    CSIBoxIndex index{};
    index.dwBoxPos = nPosition;
    // A sound frame is its own key: it needs no other frame before it.
    index.id = index.keyId = QMakeFrameId(f.dwCamera, day, f.dwCSec);
    index.dwPicture = 1;
    index.dwFlags = QINDEX_FLAG_AUDIO;
    index.byCodec = QCODEC_NONE;
    index.byFrameType = QFRAME_TYPE_KEY;
    index.byAudioFormat = BYTE(nFormat);
    CQFrame2 frame;
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (!frame.Build(index, nullptr, 0, sound.data(), DWORD(sound.size())) ||
        !frame.GetBuffer(&pData, &dwLength))
        return false;
    // Copied while frame still exists, since pData comes from that local object.
    record.assign(pData, pData + dwLength);
    return true;
}

// The newer frame record of the frame at a position of a box.
bool MakeFrame(LONG day, const SimFrame& f, int nPosition, std::vector<BYTE>& record)
{
    // Sound frames take no part in the clips, so they are split off before a clip is looked up or
    // encoded.
    if (f.bSound)
        return MakeSoundFrame(day, f, nPosition, record);
    CSimVideoClip* pClip = g_clips.Get(f.dwCamera);
    if (!pClip)
        return false;
    // The key frame is named by its own time but with the day of this frame.
    const tagBOX_FRAMEID2 keyId = QMakeFrameId(f.dwCamera, day, f.dwKeyCSec);
    if (!pClip->MakeRecordWithKey(f.dwPicture, day, f.dwCSec, keyId, record))
        return false;
    // The position in the box is not among the arguments of MakeRecordWithKey, so it is written
    // into the finished record. The header is copied out and back because a byte buffer promises
    // no alignment for it.
    CSIBoxIndex index;
    memcpy(&index, record.data(), sizeof index);
    index.dwBoxPos = nPosition;
    memcpy(record.data(), &index, sizeof index);
    return true;
}

// The same frame in the older form: tagBOX_INDEX and the picture.
bool MakeOldFrame(LONG day, const SimFrame& f, int nPosition, std::vector<BYTE>& record)
{
    // Built from the newer record, so both forms show the same picture, times and position.
    std::vector<BYTE> newer;
    if (!MakeFrame(day, f, nPosition, newer))
        return false;
    CSIBoxIndex n;
    memcpy(&n, newer.data(), sizeof n);
    tagBOX_INDEX o{};
    o.dwBoxPos = n.dwBoxPos;
    // The time is split into seconds and hundredths: centisecond 1234 of the day becomes second 12
    // and hundredth 34.
    o.id = {GmtSeconds(day, QFrameIdCSec(n.id)), BYTE(QFrameIdCSec(n.id) % 100),
            static_cast<BYTE>(QFrameIdCamera(n.id)), 0};
    o.keyId = {GmtSeconds(day, QFrameIdCSec(n.keyId)), BYTE(QFrameIdCSec(n.keyId) % 100),
               o.id.byCamera, 0};
    o.dwVideoLength = n.dwVideoLength;
    o.wWidth = n.wWidth;
    o.wHeight = n.wHeight;
    o.byCodec = n.byCodec;
    o.byFrameType = n.byFrameType;
    // The older field has 16 bits, so the number starts again after 65535: frame 65537 goes out as
    // 1.
    o.wFrameNo = static_cast<WORD>(n.dwFrameNo);
    record.assign(reinterpret_cast<BYTE*>(&o), reinterpret_cast<BYTE*>(&o) + sizeof o);
    // Takes only the picture's bytes after the header; whatever follows them in the newer record
    // is left behind.
    record.insert(record.end(), newer.begin() + sizeof n,
                  newer.begin() + sizeof n + n.dwVideoLength);
    return true;
}

// The index counts 4-byte values, not bytes: index 2 reads bytes 8 to 11. Nothing is checked here,
// so each handler compares the payload length before its first call.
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

// First and last frame of each camera in a box, and the box's camera mask.
struct CameraSpan
{
    // The arrays mean something only for cameras whose bit is set here: a time of 0 is also a real
    // one, the start of the day.
    DWORD dwMask = 0;
    DWORD adwFrames[QDB_MAX_CAMERA] = {};
    DWORD adwFirst[QDB_MAX_CAMERA] = {};
    DWORD adwLast[QDB_MAX_CAMERA] = {};
};

CameraSpan SpanOf(const std::vector<SimFrame>& frames)
{
    CameraSpan span;
    for (const SimFrame& f : frames)
    {
        // Must be tested before the bit is set on the next line, or the first time would never be
        // stored. First and last follow the order of the list.
        if (!(span.dwMask & (1u << f.dwCamera)))
            span.adwFirst[f.dwCamera] = f.dwCSec;
        span.dwMask |= 1u << f.dwCamera;
        span.adwLast[f.dwCamera] = f.dwCSec;
        ++span.adwFrames[f.dwCamera];
    }
    return span;
}

// The header of a box as it stands (newer form; older sites get it converted).
CSIhBoxFileIndex HeaderOf(const SiteServer& server, DWORD dwBox,
                          const std::vector<SimFrame>& frames)
{
    const LONG day = SimRecordings::BoxDay(dwBox);
    const CameraSpan span = SpanOf(frames);
    CSIhBoxFileIndex h;
    h.dwBoxID = dwBox;
    // The list must not be empty, since front and back are taken from it; OnBoxHeader answers an
    // empty box with an abort before it gets here.
    h.start = QMakeFrameId(frames.front().dwCamera, day, frames.front().dwCSec);
    h.end = QMakeFrameId(frames.back().dwCamera, day, frames.back().dwCSec);
    h.dwCameraMask = span.dwMask;
    h.dwFrameCount = h.dwIndexCount = DWORD(frames.size());
    // Cameras without a frame in the box keep the values that the constructor gave them.
    for (int cam = 0; cam < QDB_MAX_CAMERA; ++cam)
        if (span.dwMask & (1u << cam))
        {
            h.adwCameraFrames[cam] = span.adwFrames[cam];
            h.aCameraFirst[cam] = QMakeFrameId(cam, day, span.adwFirst[cam]);
            h.aCameraLast[cam] = QMakeFrameId(cam, day, span.adwLast[cam]);
        }
    strncpy(h.szSiteCode, server.Config().code.c_str(), sizeof h.szSiteCode - 1);
    return h;
}

// Box header: box id. Today's last box grows after each answer.
void OnBoxHeader(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 4)
        return;
    const DWORD dwBox = Arg<uint32_t>(request, 0);
    store.LogCommand("305 box=" + std::to_string(dwBox));
    // Calls FramesForHeader where the other handlers call Frames, so only a header request goes
    // through the growing of the last box.
    const std::vector<SimFrame> frames = Recordings(store).FramesForHeader(dwBox);
    if (frames.empty())
    {
        Abort(server, request);
        return;
    }
    const CSIhBoxFileIndex header = HeaderOf(server, dwBox, frames);
    // The header is built once in the newer form; the older one is derived from it, so the two
    // can't disagree.
    if (IsOldSite(server))
    {
        tagBOX_FILE_INDEXHDR old;
        header.ConvertToOld(old);
        server.Reply(request, SITE_CMD_INDEX_306, nullptr, 0, &old, sizeof old);
    }
    else
        server.Reply(request, SITE_CMD_INDEX_306, nullptr, 0,
                     static_cast<const tagBOX_FILE_INDEXHDR2*>(&header), sizeof header);
}

// Index block: box, block number, wanted count (at most one block). The entries, of 60 bytes
// (40 for older sites), carry no picture: the frame request (307) brings it.
void OnIndexList(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 12)
        return;
    const DWORD dwBox = Arg<uint32_t>(request, 0);
    const int nBlock = Arg<int32_t>(request, 1);
    const int nWanted = Arg<int32_t>(request, 2);
    store.LogCommand("309 box=" + std::to_string(dwBox) + " block=" + std::to_string(nBlock) +
                     " count=" + std::to_string(nWanted));
    const std::vector<SimFrame> frames = Recordings(store).Frames(dwBox);
    const int nTotal = int(frames.size());
    // The block just past the last full one is allowed. With a total of exactly two blocks, block
    // 2 passes and is answered with a count of 0, while block 3 is aborted.
    if (frames.empty() || nBlock < 0 || nBlock > nTotal / SimRecordings::kIndexBlock || nWanted < 0)
    {
        Abort(server, request);
        return;
    }
    const bool bOld = IsOldSite(server);
    const int nFirst = nBlock * SimRecordings::kIndexBlock;
    // The smallest of what was asked, what is left from nFirst on and one block; it also bounds
    // the index into frames below.
    const int32_t count = std::min({nWanted, nTotal - nFirst, SimRecordings::kIndexBlock});
    // The body opens with the number of entries, and the entries follow without gaps.
    std::vector<BYTE> body(reinterpret_cast<const BYTE*>(&count),
                           reinterpret_cast<const BYTE*>(&count) + 4);
    const LONG day = SimRecordings::BoxDay(dwBox);
    for (int i = 0; i < count; ++i)
    {
        std::vector<BYTE> record;
        // Both makers have the same signature, so one is picked by the site's version. Nothing has
        // been sent yet, so a frame that can't be made turns the whole answer into an abort, not a
        // shortened list.
        if (!(bOld ? MakeOldFrame : MakeFrame)(day, frames[nFirst + i], nFirst + i, record))
        {
            Abort(server, request);
            return;
        }
        if (bOld)
        {
            // Keeps the header and drops the picture that MakeOldFrame put after it.
            body.insert(body.end(), record.begin(), record.begin() + sizeof(tagBOX_INDEX));
            continue;
        }
        CSIBoxIndex entry;
        memcpy(&entry, record.data(), sizeof entry);
        entry.dwPicture = 0;
        // With this option every entry of the block carries the id of the block's first frame,
        // while the other fields stay its own.
        if (store.m_bSameIndexId)
            entry.id = QMakeFrameId(frames[nFirst].dwCamera, day, frames[nFirst].dwCSec);
        BYTE wire[QINDEX_WIRE_SIZE];
        // The entry is sent in the form ToWire writes, not as the structure lies in memory.
        entry.ToWire(wire);
        body.insert(body.end(), wire, wire + sizeof wire);
    }
    server.Reply(request, SITE_CMD_INDEX_310, nullptr, 0, body.data(),
                 static_cast<int>(body.size()));
}

// Frame: box, position, selector (1: the key frame that frame depends on instead).
void OnFrame(SiteServer& server, SiteStore& store, Request& request)
{
    if (request.header.nPart2Length != 12)
        return;
    const DWORD dwBox = Arg<uint32_t>(request, 0);
    int nPosition = Arg<int32_t>(request, 1);
    const int nSelector = Arg<int32_t>(request, 2);
    store.LogCommand("307 box=" + std::to_string(dwBox) + " frame=" + std::to_string(nPosition) +
                     " selector=" + std::to_string(nSelector));
    const std::vector<SimFrame> frames = Recordings(store).Frames(dwBox);
    std::vector<BYTE> record;
    // Keeps the lookups below inside the list; an empty box fails here for any position.
    bool bOk = nPosition >= 0 && nPosition < int(frames.size());
    if (bOk && nSelector == kKeyFrameSelector)
    {
        const SimFrame& f = frames[nPosition];
        // The key frame is looked up in the same box by camera and time. Its position replaces the
        // asked one, so the record sent names the key frame's own place.
        const auto key = SimRecordings::Find(frames, f.dwCamera, f.dwKeyCSec);
        bOk = key.has_value();
        // The 0 is only a filler: without a key frame bOk is false, and the test below stops
        // before it indexes the list.
        nPosition = key.value_or(0);
    }
    const LONG day = SimRecordings::BoxDay(dwBox);
    if (!bOk ||
        !(IsOldSite(server) ? MakeOldFrame : MakeFrame)(day, frames[nPosition], nPosition, record))
    {
        Abort(server, request);
        return;
    }
    server.Reply(request, SITE_CMD_INDEX_308, nullptr, 0, record.data(),
                 static_cast<int>(record.size()));
}

// Frame by time: A is the direction (nonzero forward: the first frame at or after the time;
// 0 backward: the last at or before). The reply's P is the box, Q the frame's index-block
// number and R the frames the box holds now.
void OnFrameId(SiteServer& server, SiteStore& store, Request& request)
{
    const bool bOld = IsOldSite(server);
    // The older request has one value fewer, because it gives the time as a single number of
    // seconds.
    if (request.header.nPart2Length != (bOld ? 12 : 16))
        return;
    LONG day;
    DWORD dwCSec;
    int nDirection;
    if (bOld)
    {
        const DWORD dwTime = Arg<uint32_t>(request, 0);
        // For example, 90061 is 86400 + 3661, so the day is DAY_OF_1970 + 1 and the time is 3661
        // seconds, or 366100 centiseconds.
        day = CQTime::DAY_OF_1970 + dwTime / 86400;
        dwCSec = dwTime % 86400 * 100;
        nDirection = Arg<int32_t>(request, 1);
    }
    else
    {
        day = Arg<int32_t>(request, 0);
        dwCSec = Arg<uint32_t>(request, 1);
        nDirection = Arg<int32_t>(request, 2);
    }
    store.LogCommand("311 day=" + std::to_string(day) + " csec=" + std::to_string(dwCSec) +
                     " forward=" + std::to_string(nDirection != 0));
    // With this option the asked time is ignored: the search runs forward from the start of the
    // day, so each time asked for in a day leads to the same frame while the recordings stay as
    // they are.
    const bool bSame = store.m_bSameFrameIdAnswer;
    // A time beyond the end of the day is not searched for; it counts as not found and is aborted.
    // The check applies to the asked time even when the option above replaces it.
    const auto found =
        dwCSec < DWORD(CQTime::CSEC_PER_DAY)
            ? Recordings(store).FindByTime(day, bSame ? 0 : dwCSec, bSame || nDirection != 0)
            : std::nullopt;
    if (!found)
    {
        Abort(server, request);
        return;
    }
    // The reply's day comes from the box that was found, not from the request.
    const LONG foundDay = SimRecordings::BoxDay(found->dwBox);
    const SimFrame& f = found->frame;
    const int32_t values[3] = {static_cast<int32_t>(found->dwBox),
                               found->nPosition / SimRecordings::kIndexBlock, found->nItems};
    std::vector<BYTE> body;
    auto put = [&body](const void* p, size_t n)
    { body.insert(body.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n); };
    // The two replies differ at both ends: the older one opens with a zero and closes with a
    // seconds-based id, the newer one opens with day and centisecond and closes with the newer id.
    // The three values between them are the same.
    if (bOld)
    {
        const int32_t value = 0;
        const tagBOX_FRAMEID id{GmtSeconds(foundDay, f.dwCSec), BYTE(f.dwCSec % 100),
                                static_cast<BYTE>(f.dwCamera), 0};
        put(&value, 4);
        put(values, sizeof values);
        put(&id, sizeof id);
    }
    else
    {
        const int32_t when[2] = {static_cast<int32_t>(foundDay), static_cast<int32_t>(f.dwCSec)};
        const tagBOX_FRAMEID2 id = QMakeFrameId(f.dwCamera, foundDay, f.dwCSec);
        put(when, sizeof when);
        put(values, sizeof values);
        put(&id, sizeof id);
    }
    server.Reply(request, SITE_CMD_INDEX_312, nullptr, 0, body.data(),
                 static_cast<int>(body.size()));
}
} // namespace

// These handlers are registered without the store's lock, since Recordings takes it for itself;
// wrapping them in it would block on the first call. They refer to the store, which must outlive
// them.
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
