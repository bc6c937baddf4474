// The AVI backup: the period of the chosen cameras as one AVI file (or one per division of the
// period), a video stream per camera at a fixed frame rate, each frame the camera's latest
// picture at that moment.
#include "qdb/QThreadBackup.h"

#include "qdb/DecodeManager.h"
#include "vfw/Vfw.h"
#include "win/Path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace
{
constexpr LONGLONG kCSecPerMinute = 6000;
constexpr LONGLONG kCSecPerSecond = 100;

} // namespace

// A camera's stream: its decoder and latest picture.
struct CQThreadBackup::AviCamera
{
    int nStream = -1;
    CDecodeManager decoder;
    std::vector<BYTE> picture; // YUY2
    int nWidth = 0, nHeight = 0;
};

namespace
{
using CameraPicture = CQThreadBackup::AviCamera;

// Decodes a frame's picture into the camera's latest one. FALSE when it gives none.
bool Decode(const CQFrame2& frame, CameraPicture& camera)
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
    camera.picture.assign(pPicture, pPicture + size_t(nWidth) * size_t(nHeight) * 2);
    camera.nWidth = nWidth;
    camera.nHeight = nHeight;
    return true;
}

// The file of division n: the given name, then "<name>_02.avi", "<name>_03.avi"...
std::string PartPath(const std::string& path, int nPart)
{
    if (nPart == 0)
        return path;
    const std::filesystem::path p(path);
    char suffix[16];
    snprintf(suffix, sizeof suffix, "_%02d", nPart + 1);
    return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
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
            if (camera.picture.empty())
                Decode(*frame, camera);
        }
        for (auto& [dwCamera, camera] : first)
            if (!camera.picture.empty())
                cameras[dwCamera].nStream = 0;
        for (auto& [dwCamera, camera] : cameras)
        {
            camera.nStream = int(sizes.size());
            sizes.emplace_back(first[dwCamera].nWidth, first[dwCamera].nHeight);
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
    CAviFileWriter writer;
    LONGLONG nPart = -1;
    LONGLONG k = 0;
    // Writes frames up to (not including) the moment `until` centiseconds after the start.
    auto emitUntil = [&](LONGLONG until) -> bool
    {
        for (; k < nFrames && k * kCSecPerSecond < until * fps; ++k)
        {
            if (m_bExit)
                return true;
            if (partOf(k) != nPart)
            {
                if (nPart >= 0 && !writer.Close())
                    return false;
                nPart = partOf(k);
                if (!writer.Create(PartPath(path, int(nPart)), choice, int(fps), sizes))
                    return false;
            }
            for (auto& [dwCamera, camera] : cameras)
                if (!writer.WriteFrame(camera.nStream,
                                       camera.picture.empty() ? nullptr : camera.picture.data(),
                                       camera.nWidth, camera.nHeight))
                    return false;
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
            return Fail("the AVI file could not be written: " + writer.GetLastError());
        auto it = cameras.find(pIndex->GetCamera());
        if (it != cameras.end())
            Decode(*frame, it->second);
    }
    if (nRead != 0 && nRead != BACKUP_SOURCE_END)
        return Fail("the recorded data could not be read");
    if (!emitUntil(length))
        return Fail("the AVI file could not be written: " + writer.GetLastError());
    if (nPart >= 0 && !writer.Close())
        return Fail("the AVI file could not be written: " + writer.GetLastError());
    SetCurrentTime(end);
    return m_bExit ? BACKUP_STATE_STOPPED : BACKUP_STATE_DONE;
}
