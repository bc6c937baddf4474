// The AVI backup: the period of the chosen cameras as one AVI file (or one per division of the
// period), a video stream per camera at a fixed frame rate, each frame the camera's latest
// picture at that moment.
#include "qdb/QThreadBackup.h"

#include "afx/CriticalSection.h"
#include "afx/SingleLock.h"
#include "qdb/AviCaption.h"
#include "qdb/DecodeManager.h"
#include "vfw/Vfw.h"
#include "win/Path.h"
#include "win/Sync.h"
#include "win/Thread.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>

namespace
{
constexpr LONGLONG kCSecPerMinute = 6000;
constexpr LONGLONG kCSecPerSecond = 100;
// Frames waiting for the encoder: enough to keep it busy while a picture decodes, few enough
// that a stop is quick.
constexpr size_t kQueuedFrames = 8;

// One decoded picture (YUY2), shared by the frames that show it.
struct AviPicture
{
    std::vector<BYTE> yuy2;
    int nWidth = 0, nHeight = 0;
};
using PictureRef = std::shared_ptr<const AviPicture>;

// Encodes and writes the frames of an AVI backup on a thread of its own, so the encoder works
// while the backup thread reads and decodes the next pictures. Push and Finish: the backup
// thread; the rest runs on the encoder's thread.
class CAviEncodePipe
{
public:
    struct Frame
    {
        LONGLONG nPart;                // the file of the division it belongs to
        std::vector<PictureRef> shown; // a picture per stream; null: black
    };

    CAviEncodePipe(std::string path, IcEncoderChoice choice, int nFps,
                   std::vector<std::pair<int, int>> sizes, HANDLE hStop)
        : m_path(std::move(path)), m_choice(std::move(choice)), m_nFps(nFps),
          m_sizes(std::move(sizes)), m_hStop(hStop),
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
                    m_queue.push_back(std::move(frame));
                    SetEvent(m_hChanged);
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
    // Takes the next frame; false at the end.
    bool Take(Frame& frame)
    {
        for (;;)
        {
            {
                CSingleLock lock(&m_lock, TRUE);
                if (!m_queue.empty())
                {
                    frame = std::move(m_queue.front());
                    m_queue.pop_front();
                    SetEvent(m_hRoom);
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
        CAviFileWriter writer;
        LONGLONG nPart = -1;
        Frame frame;
        bool ok = true;
        while (ok && Take(frame))
        {
            if (frame.nPart != nPart)
            {
                ok = (nPart < 0 || writer.Close()) &&
                     writer.Create(PartPath(frame.nPart), m_choice, m_nFps, m_sizes);
                nPart = frame.nPart;
            }
            for (size_t i = 0; ok && i < frame.shown.size(); ++i)
            {
                const AviPicture* p = frame.shown[i].get();
                ok = writer.WriteFrame(int(i), p ? p->yuy2.data() : nullptr, p ? p->nWidth : 0,
                                       p ? p->nHeight : 0);
            }
        }
        if (ok && nPart >= 0)
            ok = writer.Close();
        CSingleLock lock(&m_lock, TRUE);
        if (!ok)
        {
            m_bFailed = true;
            m_error = writer.GetLastError();
            m_queue.clear();
            SetEvent(m_hRoom);
        }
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
    const std::vector<std::pair<int, int>> m_sizes;
    const HANDLE m_hStop;
    HANDLE m_hChanged; // auto-reset: a frame was queued or the end was asked for
    HANDLE m_hRoom;    // auto-reset: a frame was taken (or the encoder failed)
    HANDLE m_hThread = nullptr;
    CCriticalSection m_lock; // the queue, the end and the failure
    std::deque<Frame> m_queue;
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

void DrawCaption(CaptionSettings& caption, const CSIBoxIndex& index, AviPicture& picture)
{
    SYSTEMTIME local{};
    if (caption.pattern.empty() ||
        !index.GetFrameTime().GetLocalSystemTime(caption.pZone, &local, nullptr))
        return;
    const DWORD dwCamera = index.GetCamera();
    const char* pszName = caption.pData->szCameraName[dwCamera];
    const std::string name(pszName, strnlen(pszName, sizeof caption.pData->szCameraName[0]));
    caption.painter.Draw(picture.yuy2.data(), picture.nWidth, picture.nHeight,
                         CAviCaption::Expand(caption.pattern, int(dwCamera), name, local),
                         caption.nPlace, caption.x, caption.y);
}

// Decodes a frame's picture into the camera's latest one, with the caption when one is given.
// FALSE when it gives none.
bool Decode(const CQFrame2& frame, CameraPicture& camera, CaptionSettings* pCaption = nullptr)
{
    const CSIBoxIndex* pIndex = frame.GetIndex();
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (!pIndex->HasPicture() || pIndex->IsAudioFrame() ||
        !frame.GetVideoBuffer(&pData, &dwLength) || !dwLength)
        return false;
    if (!camera.decoder.IsMatchCurrentDecompress(pIndex->GetCodec()) &&
        !camera.decoder.RestartDecompress(pIndex->GetCodec(), nullptr))
        return false;
    BYTE* pPicture = nullptr;
    DWORD dwPicture = 0;
    if (camera.decoder.SetFrame(pData, dwLength, &pPicture, &dwPicture) != 0)
        return false;
    int nWidth = 0, nHeight = 0;
    camera.decoder.GetDecompressedImageRes(&nWidth, &nHeight);
    if (size_t(dwPicture) < size_t(nWidth) * size_t(nHeight) * 2)
        return false;
    auto picture = std::make_shared<AviPicture>();
    picture->yuy2.assign(pPicture, pPicture + size_t(nWidth) * size_t(nHeight) * 2);
    picture->nWidth = nWidth;
    picture->nHeight = nHeight;
    if (pCaption)
        DrawCaption(*pCaption, *pIndex, *picture);
    camera.picture = std::move(picture);
    return true;
}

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

    // The streams: one per chosen camera that has a picture in the period, in camera order.
    std::map<DWORD, CameraPicture> cameras;
    std::vector<std::pair<int, int>> sizes;
    {
        std::unique_ptr<IBackupFrameSource> pScan = OpenSource();
        if (!pScan)
            return Fail("the recorded data cannot be read");
        std::map<DWORD, CameraPicture> first;
        std::unique_ptr<CQFrame2> frame;
        while (!m_bExit && pScan->ReadNext(frame) == 0)
        {
            CameraPicture& camera = first[frame->GetIndex()->GetCamera()];
            if (!camera.picture)
                Decode(*frame, camera);
        }
        for (auto& [dwCamera, camera] : first)
            if (camera.picture)
            {
                cameras[dwCamera].nStream = int(sizes.size());
                sizes.emplace_back(camera.picture->nWidth, camera.picture->nHeight);
            }
    }
    if (m_bExit)
        return BACKUP_STATE_STOPPED;
    if (cameras.empty())
        return BACKUP_STATE_NO_DATA;
    SetState(BACKUP_STATE_COPYING);
    return WriteAvi(path, choice, sizes, cameras);
}

int CQThreadBackup::WriteAvi(const std::string& path, const IcEncoderChoice& choice,
                             const std::vector<std::pair<int, int>>& sizes,
                             std::map<DWORD, AviCamera>& cameras)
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

    std::unique_ptr<IBackupFrameSource> pSource = OpenSource();
    if (!pSource)
        return Fail("the recorded data cannot be read");
    CaptionSettings caption;
    caption.pattern.assign(m_dataEx.szCaptionPattern,
                           strnlen(m_dataEx.szCaptionPattern, sizeof m_dataEx.szCaptionPattern));
    caption.nPlace = m_dataEx.nCaptionPlace;
    caption.x = m_dataEx.nCaptionX;
    caption.y = m_dataEx.nCaptionY;
    caption.pZone = &m_siteInfo.GetTimeZoneInfo();
    caption.pData = &m_dataEx;
    CAviEncodePipe pipe(path, choice, int(fps), sizes, GetBackupStopEvent());
    LONGLONG k = 0;
    // Queues the frames up to (not including) the moment `until` centiseconds after the start.
    auto emitUntil = [&](LONGLONG until) -> bool
    {
        for (; k < nFrames && k * kCSecPerSecond < until * fps && !m_bExit; ++k)
        {
            CAviEncodePipe::Frame frame{partOf(k), std::vector<PictureRef>(sizes.size())};
            for (auto& [dwCamera, camera] : cameras)
                frame.shown[size_t(camera.nStream)] = camera.picture;
            if (!pipe.Push(std::move(frame)))
                return m_bExit;
        }
        return true;
    };

    std::unique_ptr<CQFrame2> frame;
    int nRead = 0;
    while (!m_bExit && (nRead = pSource->ReadNext(frame)) == 0)
    {
        const CSIBoxIndex* pIndex = frame->GetIndex();
        const CQTime time = pIndex->GetFrameTime();
        SetCurrentTime(time);
        // The frames before this picture show the ones before it.
        if (!emitUntil(CQTime::GetDiffCSec(time, start)))
            break;
        auto it = cameras.find(pIndex->GetCamera());
        if (it != cameras.end())
            Decode(*frame, it->second, &caption);
    }
    if (nRead != 0 && nRead != BACKUP_SOURCE_END)
        return pipe.Finish(), Fail("the recorded data could not be read");
    emitUntil(length);
    if (!pipe.Finish())
        return Fail("the AVI file could not be written: " + pipe.GetError());
    SetCurrentTime(end);
    return m_bExit ? BACKUP_STATE_STOPPED : BACKUP_STATE_DONE;
}
