/*
 * Generates sets of simulated recordings under a drive root, each kind in its own folder.
 * WriteSimDataSet looks up the kind, derives the folder from its identifier and then either writes
 * one box per recorded day through CSimDataSetWriter or feeds the frames to a now-screen store.
 * Both ways take their frames from DayFrames, which merges the pictures and sound of the cameras
 * into one list in time order. The cameras' clips are encoded once and reused for the later days.
 */
#include "simmedia/SimDataSets.h"

#include "qdb/BoxIndexFormat.h"
#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/QIFManager.h"
#include "qdb/QUtil.h"
#include "qdb/SIBoxIndex.h"
#include "simmedia/SimDataSetWriter.h"
#include "simmedia/SimVideoClip.h"
#include "simmedia/SimVideoSource.h"
#include "tools/QTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace
{
constexpr int kClipLength = 30;
constexpr int kGop = 10;
constexpr DWORD kSoundCSec = 25;
constexpr DWORD kSamplesPerCSec = 80; // 8 kHz
constexpr DWORD kStartCSec = 10 * 360000;
constexpr DWORD kCameraOffsetCSec = 6000; // a minute
// The now-screen store as the station makes it, with boxes small enough to make several a day.
constexpr DWORD kNowScreenBuffer = 307200;
constexpr DWORD kNowScreenBox = 1048576;
constexpr int kNowScreenBoxes = 1000;
const DWORD kForms[] = {QBIX_VERSION_40, QBIX_VERSION_60, QBIX_VERSION_60B};

// One row per kind. The name also goes into the site code, and byId into the identifier that names
// the folder, so both must differ from row to row.
struct Kind
{
    const char* pszName;
    const char* pszSubFolder; // under Qdb, empty for the removable disk
    BYTE byId;
};
const Kind kKinds[] = {
    {"BACKUP", "BACKUP", 1},
    {"Qdb", "", 2},
    {"NOWSCREEN", "NOWSCREEN", 3},
    {"REMOTESEARCH", "REMOTESEARCH", 4},
};

const Kind* FindKind(const std::string& name)
{
    for (const Kind& k : kKinds)
        if (name == k.pszName)
            return &k;
    return nullptr;
}

LONG DayOf(int year, int month, int day)
{
    CQTime t;
    // The zeroed time zone has no bias, so the date is taken as UTC and the day number does not
    // depend on the machine's own zone.
    TIME_ZONE_INFORMATION utc{};
    t.SetLocalTime(year, month, day, 0, 0, 0, 0, &utc, 0);
    return t.GetTotalDay();
}

// A tone per camera, its phase from the time of day so that frames join.
std::vector<BYTE> MakeSound(DWORD dwCamera, DWORD dwCSec)
{
    // 25 hundredths at 80 samples each make 2000 samples, which take 4000 bytes as 16-bit sound.
    const DWORD nSamples = kSoundCSec * kSamplesPerCSec;
    std::vector<BYTE> pcm(nSamples * 2);
    // Camera 0 sounds at 300 Hz and camera 3 at 600 Hz, so they can be told apart by ear.
    const double hz = 300.0 + 100.0 * dwCamera;
    for (DWORD i = 0; i < nSamples; ++i)
    {
        // Samples are counted from midnight: the frame at hundredth 25 starts at sample 2000,
        // directly after the last sample of the frame at 0.
        const double t = (double(dwCSec) * kSamplesPerCSec + i) / 8000.0;
        const auto v = int16_t(std::lround(6000.0 * std::sin(2 * M_PI * hz * t)));
        // Low byte first, as 16-bit PCM is stored on a little-endian machine.
        pcm[2 * i] = BYTE(v & 0xFF);
        pcm[2 * i + 1] = BYTE((v >> 8) & 0xFF);
    }
    return pcm;
}

std::vector<BYTE> SoundRecord(DWORD dwCamera, LONG day, DWORD dwCSec)
{
    CSIBoxIndex index{};
    // Sound needs no earlier frame to be decoded, so the record names itself as its key.
    index.id = index.keyId = QMakeFrameId(dwCamera, DWORD(day), dwCSec);
    index.dwPicture = 1;
    index.dwFlags = QINDEX_FLAG_AUDIO;
    index.byCodec = QCODEC_NONE;
    index.byFrameType = QFRAME_TYPE_KEY;
    index.byAudioFormat = QAUDIO_FORMAT_PCM;
    const std::vector<BYTE> sound = MakeSound(dwCamera, dwCSec);
    CQFrame2 frame;
    BYTE* p = nullptr;
    DWORD n = 0;
    if (!frame.Build(index, nullptr, 0, sound.data(), DWORD(sound.size())) ||
        !frame.GetBuffer(&p, &n))
        return {};
    return std::vector<BYTE>(p, p + n);
}

// The frame records of one recorded day in time order.
class DayFrames
{
public:
    explicit DayFrames(const SimDataSetOptions& options) : m_options(options) {}

    // Lists the pictures and sounds of the day for all cameras, sorts them, and only then makes
    // the records, so that each key is known before the pictures that depend on it. On failure
    // pError is set and records may hold the part already made.
    bool Make(LONG day, std::vector<std::vector<BYTE>>& records, std::string* pError)
    {
        records.clear();
        struct Entry
        {
            DWORD dwCSec;
            DWORD dwCamera;
            bool bSound;
            DWORD dwPicture;
        };
        std::vector<Entry> entries;
        // The step is in whole hundredths: 25 pictures a second give 4. A rate of zero or less
        // counts as 1, a step of 100.
        const DWORD dwStep = 100 / DWORD(std::max(1, m_options.nFps));
        for (int c = 0; c < m_options.nCameras; ++c)
        {
            // Each camera starts a minute after the one before: camera 0 at 10:00 and camera 2 at
            // 10:02, which is 3600000 + 12000 hundredths.
            const DWORD dwFirst = kStartCSec + DWORD(c) * kCameraOffsetCSec;
            const DWORD dwEnd = dwFirst + DWORD(m_options.nSeconds) * 100;
            if (m_options.bSound)
                for (DWORD cs = dwFirst; cs < dwEnd; cs += kSoundCSec)
                    entries.push_back({cs, DWORD(c), true, 0});
            // Pictures are numbered from 0 again each day, so a camera's day opens with the first
            // picture of its clip, which is a key.
            DWORD n = 0;
            for (DWORD cs = dwFirst; cs < dwEnd; cs += dwStep)
                entries.push_back({cs, DWORD(c), false, n++});
        }
        // Time order; at one time the sound comes before the picture.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) {
                             // True sorts before false here, which puts sound first. Entries equal
                             // in both time and kind keep the order they were added in, lower
                             // camera first.
                             return a.dwCSec != b.dwCSec ? a.dwCSec < b.dwCSec
                                                         : a.bSound > b.bSound;
                         });
        // Holds the latest key of each camera. It starts empty every day, so no picture refers to
        // a key in another day's box.
        std::map<DWORD, tagBOX_FRAMEID2> lastKey;
        for (const Entry& e : entries)
        {
            std::vector<BYTE> record;
            if (e.bSound)
                record = SoundRecord(e.dwCamera, day, e.dwCSec);
            else if (CSimVideoClip* pClip = Clip(e.dwCamera, pError))
            {
                const SimEncodedFrame* picture = pClip->GetPicture(e.dwPicture);
                // A missing picture is not reported here: MakeRecordWithKey then leaves record
                // empty, and the check after this chain turns that into the error.
                const bool bKey = picture && picture->bKey;
                const tagBOX_FRAMEID2 id = QMakeFrameId(e.dwCamera, DWORD(day), e.dwCSec);
                if (bKey)
                    lastKey[e.dwCamera] = id;
                pClip->MakeRecordWithKey(e.dwPicture, DWORD(day), e.dwCSec, lastKey[e.dwCamera],
                                         record);
            }
            else
                return false;
            if (record.empty())
            {
                *pError = "a frame could not be made";
                return false;
            }
            records.push_back(std::move(record));
        }
        return true;
    }

private:
    // Encodes a camera's clip on first use and keeps it for the following days. A clip that fails
    // to open is dropped again, so the caller gets null and a later call would start afresh.
    CSimVideoClip* Clip(DWORD dwCamera, std::string* pError)
    {
        auto& pClip = m_clips[dwCamera];
        if (!pClip)
        {
            pClip = std::make_unique<CSimVideoClip>();
            if (!pClip->Open(dwCamera, QCODEC_H264, kSimCifWidth, kSimCifHeight, 30, kClipLength,
                             kGop))
            {
                *pError = "the camera's clip could not be encoded";
                pClip.reset();
            }
        }
        return pClip.get();
    }

    // Only a reference, so the options must outlive this object.
    const SimDataSetOptions& m_options;
    std::map<DWORD, std::unique_ptr<CSimVideoClip>> m_clips;
};

std::vector<LONG> RecordedDays(const SimDataSetOptions& options)
{
    std::vector<LONG> days;
    for (int m = 0; m < options.nMonths; ++m)
    {
        // Months count from 0 here so that the division carries into the year: a start in November
        // has month0 10, and two months later 12 gives January of the next year.
        const int month0 = options.nStartMonth - 1 + m;
        const int year = options.nStartYear + month0 / 12;
        // Stopping at 28 keeps every date valid in February as well.
        for (int d = 1; d <= options.nDaysPerMonth && d <= 28; ++d)
            days.push_back(DayOf(year, month0 % 12 + 1, d));
    }
    return days;
}

tagQDBSITEINFORMATION_3 SiteInfo(const Kind& kind)
{
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    info.siteSUID = SimDataSetSUID(kind.pszName);
    snprintf(info.szSiteCode, sizeof info.szSiteCode, "SIM-%s", kind.pszName);
    snprintf(info.szSiteVersion, sizeof info.szSiteVersion, "4.060");
    snprintf(info.szModel, sizeof info.szModel, "sitesim");
    info.dwTimeZonePresent = 1; // UTC, no daylight saving
    info.dwCameraCount = 4;
    for (int c = 0; c < 4; ++c)
        snprintf(info.aszCameraName[c], sizeof info.aszCameraName[c], "CAM%d", c + 1);
    return info;
}

bool WriteBoxes(const Kind& kind, const std::string& folder, const SimDataSetOptions& options,
                std::string* pError)
{
    CSimDataSetWriter writer;
    if (!writer.Open(folder, SiteInfo(kind)))
    {
        *pError = "cannot write " + folder;
        return false;
    }
    DayFrames maker(options);
    std::vector<std::vector<BYTE>> records;
    DWORD dwBox = 0;
    for (const LONG day : RecordedDays(options))
    {
        if (!maker.Make(day, records, pError))
            return false;
        char name[32];
        // Padding with zeros makes the box names sort in day order.
        snprintf(name, sizeof name, "%08ld", long(day));
        // The box number picks the index form, so successive days cycle through the three
        // versions: boxes 0, 3 and 6 share the first. It also serves as the sort value.
        writer.BeginBox(name, kForms[dwBox % 3], dwBox, LONG(dwBox));
        for (const auto& record : records)
            if (!writer.AddFrame(record))
            {
                *pError = "a box grew too large";
                return false;
            }
        if (!writer.EndBox())
        {
            *pError = "cannot write a box in " + folder;
            return false;
        }
        ++dwBox;
    }
    return true;
}

bool WriteNowScreen(const Kind& kind, const std::string& folder, const SimDataSetOptions& options,
                    std::string* pError)
{
    CQIFManager site;
    // The store is created with site information from the same SiteInfo that the box sets use, so
    // the kinds differ only in name and identifier.
    site.SetSiteInformation(SiteInfo(kind));
    CControllerNowScreenWrite2 store;
    if (!store.Create(folder.c_str(), SimDataSetSUID(kind.pszName), kNowScreenBuffer, kNowScreenBox,
                      kNowScreenBoxes, site))
    {
        *pError = "cannot open the now-screen store in " + folder;
        return false;
    }
    DayFrames maker(options);
    std::vector<std::vector<BYTE>> records;
    // The days go into one store in ascending order, with no box begun or ended here, unlike in
    // WriteBoxes.
    for (const LONG day : RecordedDays(options))
    {
        if (!maker.Make(day, records, pError))
            return false;
        for (auto& record : records)
        {
            CQFrame2 frame;
            if (!frame.Create(record.data(), DWORD(record.size()), 1) || !store.SetFrame(frame, 0))
            {
                *pError = "the now-screen store refused a frame";
                return false;
            }
        }
    }
    return store.Close() != FALSE;
}
} // namespace

const std::vector<std::string>& SimDataSetKinds()
{
    // These names must match those in kKinds, because WriteSimDataSet refuses a name that has no
    // row there.
    static const std::vector<std::string> kinds = {"BACKUP", "Qdb", "NOWSCREEN", "REMOTESEARCH"};
    return kinds;
}

GUID SimDataSetSUID(const std::string& kind)
{
    const Kind* pKind = FindKind(kind);
    // The row's byId fills the low bits: BACKUP gives 0x51A00001. An unknown kind gives
    // 0x51A00000, which no row uses.
    return GUID{0x51A00000u | (pKind ? pKind->byId : 0u), 0x5E7, 0xDA7A, {0, 0, 0, 0, 0, 0, 0, 1}};
}

std::string SimDataSetFolder(const std::string& kind, const std::string& driveRoot)
{
    const Kind* pKind = FindKind(kind);
    std::string folder = driveRoot + "/Qdb/";
    // BACKUP lands in Qdb/BACKUP/ and the kind named Qdb directly in Qdb/, each followed by the
    // identifier as folder name.
    if (pKind && *pKind->pszSubFolder)
        folder += std::string(pKind->pszSubFolder) + "/";
    return folder + CQUtil::SUIDToString(SimDataSetSUID(kind)).GetString();
}

bool WriteSimDataSet(const std::string& kind, const std::string& driveRoot,
                     const SimDataSetOptions& options, std::string* pError)
{
    const Kind* pKind = FindKind(kind);
    if (!pKind)
    {
        *pError = "unknown data set kind " + kind + " (BACKUP, Qdb, NOWSCREEN, REMOTESEARCH)";
        return false;
    }
    const std::string folder = SimDataSetFolder(kind, driveRoot);
    return kind == "NOWSCREEN" ? WriteNowScreen(*pKind, folder, options, pError)
                               : WriteBoxes(*pKind, folder, options, pError);
}
