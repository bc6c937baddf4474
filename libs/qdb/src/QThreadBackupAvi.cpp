// The AVI backup: the period of the chosen cameras as one AVI file (or one per division of the
// period), a video stream per camera at a fixed frame rate, each frame the camera's latest
// picture at that moment.
#include "qdb/QThreadBackup.h"

#include "afx/CriticalSection.h"
#include "afx/SingleLock.h"
#include "qdb/AviCaption.h"
#include "ffload/FFmpegLoader.h"
#include "qdb/DecodeManager.h"
#include "vfw/Vfw.h"
#include "win/Path.h"
#include "win/Sync.h"
#include "win/Thread.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

namespace
{
constexpr LONGLONG kCSecPerMinute = 6000;
constexpr LONGLONG kCSecPerSecond = 100;
// Frames waiting for the encoder: enough to keep it busy while a picture decodes, few enough
// that a stop is quick.
constexpr size_t kQueuedFrames = 8;

// One decoded picture in planar 4:2:0 form (the encoder's own), shared by the frames that show
// it. Its buffers are FFmpeg's, laid out as the encoder takes them, so the encoder references the
// picture instead of copying it; once drawn it stays as it is.
struct AviPicture
{
    AVFrame* pFrame = nullptr;

    AviPicture() = default;
    AviPicture(const AviPicture&) = delete;
    AviPicture& operator=(const AviPicture&) = delete;
    ~AviPicture()
    {
        if (pFrame)
            LoadFFmpeg()->av_frame_free(&pFrame);
    }
};
using PictureRef = std::shared_ptr<const AviPicture>;

// The buffers of a camera's pictures, each used again once neither a frame nor the encoder holds
// it. A fresh buffer for each picture is larger than what malloc keeps in its heap: it maps new
// memory, faults its pages in and unmaps it again, which interrupts every thread of the process.
// Laid out as FFmpeg lays out a frame of its own (av_frame_get_buffer), which its encoders take
// as it is. Pictures come from the backup thread; their buffers may come back from any thread.
class CPicturePool
{
public:
    CPicturePool() = default;
    CPicturePool(const CPicturePool&) = delete;
    CPicturePool& operator=(const CPicturePool&) = delete;
    ~CPicturePool() { Reset(); } // buffers still held go when they are let go

    // A planar 4:2:0 frame of the size in a buffer of the pool; null when out of memory.
    AVFrame* NewFrame(const FFmpegApi* ff, int nWidth, int nHeight)
    {
        if ((nWidth != m_nWidth || nHeight != m_nHeight) && !Start(ff, nWidth, nHeight))
            return nullptr;
        AVFrame* f = ff->av_frame_alloc();
        if (f && (f->buf[0] = ff->av_buffer_pool_get(m_pPool)) != nullptr)
        {
            f->format = AV_PIX_FMT_YUV420P;
            f->width = nWidth;
            f->height = nHeight;
            for (int i = 0; i < 3; ++i)
            {
                f->data[i] = f->buf[0]->data + m_anOffset[i];
                f->linesize[i] = m_anPitch[i];
            }
            return f;
        }
        ff->av_frame_free(&f);
        return nullptr;
    }

private:
    // Takes the layout of a frame of the size from FFmpeg and starts a pool of its buffers.
    bool Start(const FFmpegApi* ff, int nWidth, int nHeight)
    {
        Reset();
        AVFrame* f = ff->av_frame_alloc();
        if (f)
        {
            f->format = AV_PIX_FMT_YUV420P;
            f->width = nWidth;
            f->height = nHeight;
        }
        if (f && ff->av_frame_get_buffer(f, 0) >= 0 && f->buf[0] && !f->buf[1])
        {
            for (int i = 0; i < 3; ++i)
            {
                m_anOffset[i] = f->data[i] - f->buf[0]->data;
                m_anPitch[i] = f->linesize[i];
            }
            m_pPool = ff->av_buffer_pool_init(f->buf[0]->size, nullptr);
        }
        ff->av_frame_free(&f);
        if (!m_pPool)
            return false;
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        return true;
    }
    void Reset()
    {
        if (m_pPool)
            LoadFFmpeg()->av_buffer_pool_uninit(&m_pPool);
        m_nWidth = m_nHeight = 0;
    }

    AVBufferPool* m_pPool = nullptr;
    int m_nWidth = 0, m_nHeight = 0;
    ptrdiff_t m_anOffset[3] = {0, 0, 0};
    int m_anPitch[3] = {0, 0, 0};
};

// Encodes and writes the frames of an AVI backup on a thread of its own, so the encoder works
// while the backup thread reads and decodes the next pictures. Push and Finish: the backup
// thread; the rest runs on the encoder's thread.
class CAviEncodePipe
{
public:
    struct Frame
    {
        LONGLONG nPart;                // the file of the division it belongs to
        CQTime moment;                 // what it shows
        std::vector<PictureRef> shown; // a picture per stream; null: black
    };
    // Told on the encoder's thread the moment of each frame written.
    using Written = std::function<void(const CQTime&)>;

    // The encoder's thread starts at once, to be ready when the streams are known (Open).
    // bOverwrite false: a file of a division's name that already exists is kept as it is, and
    // that division's frames are dropped.
    CAviEncodePipe(std::string path, IcEncoderChoice choice, int nFps, bool bOverwrite,
                   HANDLE hStop, Written written)
        : m_path(std::move(path)), m_choice(std::move(choice)), m_nFps(nFps),
          m_bOverwrite(bOverwrite), m_hStop(hStop), m_written(std::move(written)),
          m_hChanged(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
          m_hRoom(CreateEvent(nullptr, FALSE, FALSE, nullptr))
    {
        m_hThread = CreateThread(nullptr, 0, Entry, this, 0, nullptr);
    }
    ~CAviEncodePipe()
    {
        Finish();
        CloseHandle(m_hChanged);
        CloseHandle(m_hRoom);
    }

    // Opens the first file with a stream of each size. Finish before it: no file.
    void Open(std::vector<std::pair<int, int>> sizes)
    {
        CSingleLock lock(&m_lock, TRUE);
        m_sizes = std::move(sizes);
        m_bOpen = true;
        SetEvent(m_hChanged);
    }
    // Queues a frame, waiting for room; false once the encoder failed (or a stop came).
    bool Push(Frame frame)
    {
        for (;;)
        {
            {
                CSingleLock lock(&m_lock, TRUE);
                if (m_bFailed || !m_hThread)
                    return false;
                if (m_queue.size() < kQueuedFrames)
                {
                    // Only an empty queue has the encoder waiting.
                    if (m_queue.empty())
                        SetEvent(m_hChanged);
                    m_queue.push_back(std::move(frame));
                    return true;
                }
            }
            const HANDLE waits[2] = {m_hRoom, m_hStop};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
                return false;
        }
    }
    // Writes what is queued and closes the file; false when anything failed.
    bool Finish()
    {
        if (m_hThread)
        {
            {
                CSingleLock lock(&m_lock, TRUE);
                m_bEnd = true;
                SetEvent(m_hChanged);
            }
            WaitForSingleObject(m_hThread, INFINITE);
            CloseHandle(m_hThread);
            m_hThread = nullptr;
        }
        CSingleLock lock(&m_lock, TRUE);
        return !m_bFailed;
    }
    std::string GetError()
    {
        CSingleLock lock(&m_lock, TRUE);
        return m_error;
    }

private:
    static DWORD WINAPI Entry(LPVOID pThis)
    {
        static_cast<CAviEncodePipe*>(pThis)->Run();
        return 0;
    }
    // Waits for the streams; false when the end comes first.
    bool WaitOpen()
    {
        for (;;)
        {
            {
                CSingleLock lock(&m_lock, TRUE);
                if (m_bOpen || m_bEnd)
                    return m_bOpen;
            }
            WaitForSingleObject(m_hChanged, INFINITE);
        }
    }
    // Takes the next frame; false at the end.
    bool Take(Frame& frame)
    {
        for (;;)
        {
            {
                CSingleLock lock(&m_lock, TRUE);
                if (!m_queue.empty())
                {
                    // Only a full queue has the backup thread waiting.
                    if (m_queue.size() == kQueuedFrames)
                        SetEvent(m_hRoom);
                    frame = std::move(m_queue.front());
                    m_queue.pop_front();
                    return true;
                }
                if (m_bEnd)
                    return false;
            }
            WaitForSingleObject(m_hChanged, INFINITE);
        }
    }
    void Run()
    {
        if (!WaitOpen())
            return;
        CAviFileWriter writer;
        LONGLONG nPart = 0;
        bool bKept = false;    // the division's file existed and stays as it was
        bool bWritten = false; // the file open holds a frame
        auto openPart = [&](LONGLONG n)
        {
            nPart = n;
            bWritten = false;
            bKept = !m_bOverwrite && Exists(PartPath(n));
            return bKept || writer.Create(PartPath(n), m_choice, m_nFps, m_sizes);
        };
        // The first file opens while the first pictures decode.
        bool ok = openPart(0);
        Frame frame;
        while (ok && Take(frame))
        {
            if (frame.nPart != nPart)
                ok = (bKept || writer.Close()) && openPart(frame.nPart);
            for (size_t i = 0; ok && !bKept && i < frame.shown.size(); ++i)
            {
                const AviPicture* p = frame.shown[i].get();
                ok = writer.WriteSharedFrame(int(i), p ? p->pFrame : nullptr);
            }
            bWritten = !bKept;
            if (ok)
                m_written(frame.moment);
        }
        if (ok && bWritten)
            ok = writer.Close();
        else if (ok && !bKept)
            writer.Abandon(); // stopped before its first frame: no file
        Finished(ok, writer.GetLastError());
    }
    void Finished(bool ok, const std::string& error)
    {
        CSingleLock lock(&m_lock, TRUE);
        if (!ok)
        {
            m_bFailed = true;
            m_error = error;
            m_queue.clear();
            SetEvent(m_hRoom);
        }
    }
    static bool Exists(const std::string& path)
    {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    }
    // The file of division n: the given name, then "<name>_02.avi", "<name>_03.avi"...
    std::string PartPath(LONGLONG nPart) const
    {
        if (nPart == 0)
            return m_path;
        const std::filesystem::path p(m_path);
        char suffix[24];
        snprintf(suffix, sizeof suffix, "_%02lld", static_cast<long long>(nPart + 1));
        return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
    }

    const std::string m_path;
    const IcEncoderChoice m_choice;
    const int m_nFps;
    const bool m_bOverwrite;
    std::vector<std::pair<int, int>> m_sizes; // set by Open
    const HANDLE m_hStop;
    const Written m_written;
    HANDLE m_hChanged; // auto-reset: the queue is no longer empty or the end was asked for
    HANDLE m_hRoom;    // auto-reset: the queue is no longer full (or the encoder failed)
    HANDLE m_hThread = nullptr;
    CCriticalSection m_lock; // the streams, the queue, the end and the failure
    std::deque<Frame> m_queue;
    bool m_bOpen = false;
    bool m_bEnd = false;
    bool m_bFailed = false;
    std::string m_error;
};
} // namespace

// A camera's stream: its decoder and latest picture.
struct CQThreadBackup::AviCamera
{
    int nStream = -1;
    CDecodeManager decoder;
    CPicturePool pool;
    PictureRef picture;
};

namespace
{
using CameraPicture = CQThreadBackup::AviCamera;

// What is burnt into the pictures of an AVI backup.
struct CaptionSettings
{
    CAviCaption painter;
    std::string pattern; // empty: no caption
    int nPlace = 0, x = 0, y = 0;
    const TIME_ZONE_INFORMATION* pZone = nullptr;
    const tagBACKUP_DATA_EX* pData = nullptr;
};

void DrawCaption(CaptionSettings& caption, const CQTime& time, DWORD dwCamera, AviPicture& picture)
{
    SYSTEMTIME local{};
    if (caption.pattern.empty() || !time.GetLocalSystemTime(caption.pZone, &local, nullptr))
        return;
    const char* pszName = caption.pData->szCameraName[dwCamera];
    const std::string name(pszName, strnlen(pszName, sizeof caption.pData->szCameraName[0]));
    AVFrame* f = picture.pFrame;
    caption.painter.Draw(f->data, f->linesize, f->width, f->height,
                         CAviCaption::Expand(caption.pattern, int(dwCamera), name, local),
                         caption.nPlace, caption.x, caption.y);
}

// The compressed picture of a frame; false for a frame without one.
bool VideoOf(const CQFrame2& frame, BYTE** ppData, DWORD* pdwLength)
{
    const CSIBoxIndex* pIndex = frame.GetIndex();
    return pIndex->HasPicture() && !pIndex->IsAudioFrame() &&
           frame.GetVideoBuffer(ppData, pdwLength) && *pdwLength;
}

// A copy of the picture a decoder holds, as planar 4:2:0; null when there is none or it cannot
// be converted.
std::shared_ptr<AviPicture> CopyPicture(const CDecodeManager& decoder, CPicturePool& pool)
{
    const CDecodedPicture& decoded = decoder.GetPicture();
    const int nWidth = decoded.GetWidth(), nHeight = decoded.GetHeight();
    const FFmpegApi* ff = LoadFFmpeg();
    if (nWidth <= 0 || nHeight <= 0 || !ff)
        return nullptr;
    auto picture = std::make_shared<AviPicture>();
    AVFrame* f = picture->pFrame = pool.NewFrame(ff, nWidth, nHeight);
    if (!f || !decoded.CopyI420(f->data, f->linesize))
        return nullptr;
    return picture;
}

// Decodes a frame's picture into the camera's latest one (low delay). FALSE when it gives none.
bool Decode(const CQFrame2& frame, CameraPicture& camera)
{
    const CSIBoxIndex* pIndex = frame.GetIndex();
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (!VideoOf(frame, &pData, &dwLength))
        return false;
    if (!camera.decoder.IsMatchCurrentDecompress(pIndex->GetCodec()) &&
        !camera.decoder.RestartDecompress(pIndex->GetCodec(), nullptr))
        return false;
    if (camera.decoder.Decode(pData, dwLength) != 0)
        return false;
    PictureRef picture = CopyPicture(camera.decoder, camera.pool);
    camera.picture = picture ? picture : camera.picture;
    return picture != nullptr;
}

// Decodes the pictures of the period on decoders with threads of their own, which give each
// picture some frames later, and hands them back in the order they were read, so each AVI frame
// still shows the latest picture of its moment. Runs on the backup thread.
class CAviPictureFeed
{
public:
    // A frame's picture on its way: ready once its decoder gave it (null: it gave none).
    struct Pending
    {
        CQTime time;
        DWORD dwCamera = 0;
        bool bReady = false;
        PictureRef picture;
    };

    CAviPictureFeed(std::map<DWORD, CameraPicture>& cameras, CaptionSettings& caption)
        : m_cameras(cameras), m_caption(caption)
    {
    }

    // Sends a frame's picture to its camera's decoder and takes what the decoders give.
    void Add(const CQFrame2& frame)
    {
        const CSIBoxIndex* pIndex = frame.GetIndex();
        auto it = m_cameras.find(pIndex->GetCamera());
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        if (it == m_cameras.end() || !VideoOf(frame, &pData, &dwLength))
            return;
        CameraPicture& camera = it->second;
        if (!camera.decoder.IsMatchCurrentDecompress(pIndex->GetCodec()))
        {
            // The pictures of the last codec first: a new decoder starts empty.
            End(it->first);
            camera.decoder.SetDecodeThreads(kDecodeThreads);
            if (!camera.decoder.RestartDecompress(pIndex->GetCodec(), nullptr))
                return;
        }
        const int64_t nTag = m_nFirstTag + int64_t(m_pending.size());
        if (camera.decoder.SendFrame(pData, dwLength, nTag) != 0)
            return;
        m_pending.push_back({pIndex->GetFrameTime(), it->first, false, nullptr});
        std::deque<int64_t>& waiting = m_waiting[it->first];
        waiting.push_back(nTag);
        Take(it->first);
        // A decoder holds no more frames than its threads; one that keeps more gives nothing.
        while (waiting.size() > kMostWaiting)
        {
            At(waiting.front()).bReady = true;
            waiting.pop_front();
        }
    }

    // No more frames: the decoders give all they hold (once).
    void End()
    {
        if (m_bEnded)
            return;
        m_bEnded = true;
        for (auto& [dwCamera, camera] : m_cameras)
            End(dwCamera);
    }

    // The size of each camera's first picture, for the cameras that gave one.
    const std::map<DWORD, std::pair<int, int>>& FirstSizes() const { return m_firstSizes; }
    // Every camera gave a picture.
    bool AllPictured() const { return m_firstSizes.size() == m_cameras.size(); }
    // Frames on their way or ready but not taken by Next.
    size_t Waiting() const { return m_pending.size(); }

    // The next picture in reading order once it is ready; false while the first one waits.
    bool Next(Pending& next)
    {
        if (m_pending.empty() || !m_pending.front().bReady)
            return false;
        next = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_nFirstTag;
        return true;
    }

private:
    // A camera's decoder threads: enough to keep ahead of the one encoder thread (an H.264
    // picture takes about twice as long to decode as to encode as MPEG-4, and with more cameras
    // the encoder's share of each is smaller), few enough to start at once. Each frame thread is
    // a copy of the decoder made when it opens, and the first picture comes only once every
    // thread has a frame: FFmpeg's own choice (a thread per processor and one) took 2 to 4 ms
    // to open and held the first picture 7 frames back on six processors.
    static constexpr int kDecodeThreads = 3;
    // How many frames a camera's decoder may hold before its oldest count as giving nothing.
    static constexpr size_t kMostWaiting = 20;

    Pending& At(int64_t nTag) { return m_pending[size_t(nTag - m_nFirstTag)]; }

    // Takes the pictures a camera's decoder gives.
    void Take(DWORD dwCamera)
    {
        CameraPicture& camera = m_cameras[dwCamera];
        std::deque<int64_t>& waiting = m_waiting[dwCamera];
        int64_t nTag = 0;
        long lResult = 0;
        while ((lResult = camera.decoder.ReceivePicture(&nTag)) == 0 ||
               lResult == QDECODE_BAD_FRAME)
        {
            // Pictures may come in another order than their frames (a stream that reorders);
            // frames that give none are let go by the bound on waiting frames or at the end.
            const auto it = std::find(waiting.begin(), waiting.end(), nTag);
            if (it == waiting.end())
                continue; // a tag not asked for or given up on
            waiting.erase(it);
            Pending& pending = At(nTag);
            pending.bReady = true;
            if (lResult != 0)
                continue;
            std::shared_ptr<AviPicture> picture = CopyPicture(camera.decoder, camera.pool);
            if (picture)
            {
                DrawCaption(m_caption, pending.time, dwCamera, *picture);
                m_firstSizes.emplace(
                    dwCamera, std::make_pair(picture->pFrame->width, picture->pFrame->height));
            }
            pending.picture = std::move(picture);
        }
    }
    void End(DWORD dwCamera)
    {
        m_cameras[dwCamera].decoder.SendEnd();
        Take(dwCamera);
        std::deque<int64_t>& waiting = m_waiting[dwCamera];
        for (int64_t nTag : waiting)
            At(nTag).bReady = true;
        waiting.clear();
    }

    std::map<DWORD, CameraPicture>& m_cameras;
    CaptionSettings& m_caption;
    std::deque<Pending> m_pending; // in reading order, from tag m_nFirstTag
    int64_t m_nFirstTag = 0;
    std::map<DWORD, std::deque<int64_t>> m_waiting; // a camera's tags its decoder still holds
    std::map<DWORD, std::pair<int, int>> m_firstSizes;
    bool m_bEnded = false;
};

} // namespace

// The compressor the backup writes with: the chosen one with its state, else the first
// installed one.
static bool ChooseEncoder(DWORD fccHandler, const std::vector<BYTE>& state, IcEncoderChoice& choice)
{
    HIC hic = fccHandler ? ICOpen(ICTYPE_VIDEO, fccHandler, ICMODE_COMPRESS) : nullptr;
    if (!hic)
    {
        ICINFO info{};
        if (!ICInfo(ICTYPE_VIDEO, 0, &info))
            return false;
        hic = ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_COMPRESS);
    }
    if (!hic)
        return false;
    if (!state.empty())
        ICSendMessage(hic, ICM_SETSTATE, DWORD_PTR(state.data()), DWORD_PTR(state.size()));
    const bool ok = ICGetEncoderChoice(hic, &choice);
    ICClose(hic);
    return ok;
}

// What an AVI export works with: the period's frames, the chosen cameras with their decoders
// and pictures, and the streams of those that have a picture in the period.
struct CQThreadBackup::AviExport
{
    std::unique_ptr<IBackupFrameSource> pSource;
    std::map<DWORD, AviCamera> cameras; // the chosen ones; a stream once nStream >= 0
    CaptionSettings caption;
    std::unique_ptr<CAviPictureFeed> pFeed;
    std::vector<std::pair<int, int>> sizes; // of the streams, in camera order
    bool bAllRead = false;                  // the source gave its last frame
    std::unique_ptr<CAviEncodePipe> pPipe;
};

namespace
{
// Decoded pictures wait in memory until the cameras' streams are known: at most this many
// frames (half a second of 4 cameras at 30 frames a second, each camera's first picture coming
// 3 frames late on its decoder threads). Beyond, the rest of the period is looked up for the
// cameras still without a picture.
constexpr size_t kMostWaitingForStreams = 64;
// The cameras a camera mask can choose: a bit each.
constexpr DWORD kMaskCameras = 32;

void SetUpCaption(CaptionSettings& caption, const tagBACKUP_DATA_EX& data,
                  const TIME_ZONE_INFORMATION* pZone)
{
    caption.pattern.assign(data.szCaptionPattern,
                           strnlen(data.szCaptionPattern, sizeof data.szCaptionPattern));
    caption.nPlace = data.nCaptionPlace;
    caption.x = data.nCaptionX;
    caption.y = data.nCaptionY;
    caption.pZone = pZone;
    caption.pData = &data;
}
} // namespace

int CQThreadBackup::BackupToAvi()
{
    const std::string designPath(m_schedule.szAviPath,
                                 strnlen(m_schedule.szAviPath, sizeof m_schedule.szAviPath));
    const std::string path = win::NativePath(designPath);
    if (designPath.empty() || path.empty())
        return Fail("the schedule names no AVI file");
    if (!win::MakeFolders(std::filesystem::path(path).parent_path().string()))
        return Fail("cannot create the folder of " + path);
    const tagBACKUP_AVIOPTION option = GetBackupAviOption(m_schedule);
    IcEncoderChoice choice;
    if (!ChooseEncoder(option.fccHandler, m_compressorState, choice))
        return Fail("no video compressor is installed");

    AviExport avi;
    avi.pSource = OpenSource();
    if (!avi.pSource)
        return Fail("the recorded data cannot be read");
    for (DWORD dwCamera = 0; dwCamera < kMaskCameras; ++dwCamera)
        if (option.dwCameraMask & (1u << dwCamera))
            avi.cameras[dwCamera];
    SetUpCaption(avi.caption, m_dataEx, &m_siteInfo.GetTimeZoneInfo());
    avi.pFeed = std::make_unique<CAviPictureFeed>(avi.cameras, avi.caption);
    // The progress follows the frames written.
    avi.pPipe = std::make_unique<CAviEncodePipe>(
        path, choice, int(AVI_FRAMES_PER_SECOND), m_schedule.byOverwrite != 0, GetBackupStopEvent(),
        [this](const CQTime& moment) { SetCurrentTime(moment); });
    const int nFound = FindAviStreams(avi);
    if (nFound != BACKUP_STATE_DONE)
        return nFound;
    SetState(BACKUP_STATE_COPYING);
    return WriteAvi(avi);
}

// The streams, one per chosen camera that has a picture in the period, in camera order, each
// of the size of the camera's first picture. The period's first frames are decoded meanwhile,
// as the file needs them: until each chosen camera gave its first picture, or too many wait.
int CQThreadBackup::FindAviStreams(AviExport& avi)
{
    CAviPictureFeed& feed = *avi.pFeed;
    std::unique_ptr<CQFrame2> frame;
    int nRead = 0;
    while (!m_bExit && !feed.AllPictured() && feed.Waiting() < kMostWaitingForStreams &&
           (nRead = avi.pSource->ReadNext(frame)) == 0)
        feed.Add(*frame);
    if (m_bExit)
        return BACKUP_STATE_STOPPED;
    if (nRead != 0 && nRead != BACKUP_SOURCE_END)
        return Fail("the recorded data could not be read");
    if (nRead == BACKUP_SOURCE_END)
    {
        avi.bAllRead = true;
        feed.End();
    }
    std::map<DWORD, std::pair<int, int>> sizes = feed.FirstSizes();
    if (!feed.AllPictured() && !avi.bAllRead && !LookUpAviCameras(sizes))
        return m_bExit ? BACKUP_STATE_STOPPED : Fail("the recorded data cannot be read");
    for (auto& [dwCamera, camera] : avi.cameras)
    {
        const auto it = sizes.find(dwCamera);
        if (it == sizes.end())
            continue;
        camera.nStream = int(avi.sizes.size());
        avi.sizes.push_back(it->second);
    }
    return avi.sizes.empty() ? BACKUP_STATE_NO_DATA : BACKUP_STATE_DONE;
}

// Reads the period apart from the export until each chosen camera showed a picture, adding the
// size of the first picture of each camera not in `sizes`; false when it cannot be read or on a
// stop.
bool CQThreadBackup::LookUpAviCameras(std::map<DWORD, std::pair<int, int>>& sizes)
{
    std::unique_ptr<IBackupFrameSource> pScan = OpenSource();
    if (!pScan)
        return false;
    std::map<DWORD, CameraPicture> first;
    std::unique_ptr<CQFrame2> frame;
    const size_t nChosen = size_t(__builtin_popcount(GetBackupAviOption(m_schedule).dwCameraMask));
    while (!m_bExit && sizes.size() < nChosen && pScan->ReadNext(frame) == 0)
    {
        const DWORD dwCamera = frame->GetIndex()->GetCamera();
        CameraPicture& camera = first[dwCamera];
        if (!sizes.count(dwCamera) && Decode(*frame, camera))
            sizes.emplace(dwCamera, std::make_pair(camera.picture->pFrame->width,
                                                   camera.picture->pFrame->height));
    }
    return !m_bExit;
}

int CQThreadBackup::WriteAvi(AviExport& avi)
{
    const CQTime start(m_schedule.nStartDay, m_schedule.nStartCSec);
    const CQTime end(m_schedule.nEndDay, m_schedule.nEndCSec);
    const LONGLONG length = std::max<LONGLONG>(0, CQTime::GetDiffCSec(end, start));
    const int nDivision = GetBackupAviOption(m_schedule).nDivision;
    const LONGLONG partLength = nDivision > 0 ? nDivision * kCSecPerMinute : length;
    const LONGLONG fps = AVI_FRAMES_PER_SECOND;
    // Frame k shows the moment start + k / fps; the file holds the frames before the end.
    const LONGLONG nFrames = (length * fps + kCSecPerSecond - 1) / kCSecPerSecond;
    auto partOf = [&](LONGLONG k)
    { return partLength > 0 ? (k * kCSecPerSecond) / (partLength * fps) : 0; };

    CAviEncodePipe& pipe = *avi.pPipe;
    pipe.Open(avi.sizes);
    std::map<DWORD, AviCamera>& cameras = avi.cameras;
    LONGLONG k = 0;
    // Queues the frames up to (not including) the moment `until` centiseconds after the start.
    auto emitUntil = [&](LONGLONG until) -> bool
    {
        for (; k < nFrames && k * kCSecPerSecond < until * fps && !m_bExit; ++k)
        {
            CQTime moment = start;
            moment.OffsetCSecond(k * kCSecPerSecond / fps);
            CAviEncodePipe::Frame frame{partOf(k), moment,
                                        std::vector<PictureRef>(avi.sizes.size())};
            for (auto& [dwCamera, camera] : cameras)
                if (camera.nStream >= 0)
                    frame.shown[size_t(camera.nStream)] = camera.picture;
            if (!pipe.Push(std::move(frame)))
                return m_bExit;
        }
        return true;
    };

    CAviPictureFeed& feed = *avi.pFeed;
    // Shows each decoded picture from its moment on: the frames before it show the ones before.
    auto emitReady = [&]() -> bool
    {
        CAviPictureFeed::Pending next;
        while (feed.Next(next))
        {
            if (!next.picture || cameras[next.dwCamera].nStream < 0)
                continue;
            if (!emitUntil(CQTime::GetDiffCSec(next.time, start)))
                return false;
            cameras[next.dwCamera].picture = std::move(next.picture);
        }
        return true;
    };

    std::unique_ptr<CQFrame2> frame;
    int nRead = avi.bAllRead ? BACKUP_SOURCE_END : 0;
    bool bEmitting = emitReady();
    while (bEmitting && !avi.bAllRead && !m_bExit && (nRead = avi.pSource->ReadNext(frame)) == 0)
    {
        feed.Add(*frame);
        bEmitting = emitReady();
    }
    if (nRead != 0 && nRead != BACKUP_SOURCE_END)
        return pipe.Finish(), Fail("the recorded data could not be read");
    feed.End();
    if (bEmitting && emitReady())
        emitUntil(length);
    // The decoders and the source are done with: their threads end while the encoder finishes.
    for (auto& [dwCamera, camera] : cameras)
        camera.decoder.Destroy();
    avi.pSource.reset();
    if (!pipe.Finish())
        return Fail("the AVI file could not be written: " + pipe.GetError());
    SetCurrentTime(end);
    return m_bExit ? BACKUP_STATE_STOPPED : BACKUP_STATE_DONE;
}
