/*
 * Reads and writes a small block of capture options, formats a SHA-1 digest as text and steps
 * through the installed cameras. The file functions work on a block the caller passes, so the
 * model itself never touches the disk. SetCameras has to come first, since without a list there is
 * no current camera to switch from.
 */
#include "remotesetup/CurrentScreenModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "session/Sha1Hash.h"
#include "win/Path.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
const char kCaptureOptionsFile[] = ".\\Remote\\csCap.dat";
// "XX" and " XX" for 20 bytes, and the end.
constexpr size_t kDigestTextSize = 3 * CSha1Hash::DIGEST_SIZE;

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
} // namespace

std::string CaptureOptionsPath()
{
    return kCaptureOptionsFile;
}

BOOL ReadCaptureOptions(tagCAPTUREOPTIONS* pOptions, const std::string& strPath)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(win::NativePath(strPath).c_str(), "rb"));
    // Read into a local, because a short read may already have filled some of the bytes.
    tagCAPTUREOPTIONS read{};
    if (!file || std::fread(&read, sizeof read, 1, file.get()) != 1)
        return FALSE;
    *pOptions = read;
    return TRUE;
}

BOOL WriteCaptureOptions(const tagCAPTUREOPTIONS* pOptions, const std::string& strPath)
{
    return WriteBlockFile(strPath, pOptions, sizeof *pOptions);
}

std::string MakeSha1Text(const std::string& strPrefix, const std::string& strText)
{
    CSha1Hash hash;
    hash.Reset();
    // Both parts are hashed as one run of bytes with no separator, so "ab" with "c" gives the same
    // digest as "a" with "bc".
    hash.Update(reinterpret_cast<const BYTE*>(strPrefix.data()), UINT(strPrefix.size()));
    hash.Update(reinterpret_cast<const BYTE*>(strText.data()), UINT(strText.size()));
    hash.Final();
    char report[kDigestTextSize] = {};
    hash.FormatDigest(report, sizeof report, CSha1Hash::REPORT_HEX);
    return report;
}

CCurrentScreenModel::CCurrentScreenModel()
{
    m_options.byQuality = INITIAL_QUALITY;
}

void CCurrentScreenModel::SetCameras(const BYTE* pHardware, size_t nSize)
{
    m_cameras.clear();
    for (int c = 1; c <= MAX_CAMERAS && size_t(c) <= nSize; ++c)
        if (pHardware[c - 1])
            m_cameras.push_back(c);
    // A new list always moves the current camera to its first entry, or to 0 when no camera is
    // installed.
    m_nCamera = m_cameras.empty() ? 0 : m_cameras.front();
}

BOOL CCurrentScreenModel::IsMono(int nCamera) const
{
    return nCamera >= 1 && nCamera <= MONO_CAMERAS &&
           (m_options.wMonoMask & (1u << (nCamera - 1))) != 0;
}

void CCurrentScreenModel::SetMono(int nCamera, BOOL bMono)
{
    if (nCamera < 1 || nCamera > MONO_CAMERAS)
        return;
    const WORD bit = WORD(1u << (nCamera - 1));
    m_options.wMonoMask =
        bMono ? WORD(m_options.wMonoMask | bit) : WORD(m_options.wMonoMask & ~bit);
}

BOOL CCurrentScreenModel::SwitchTo(int nCamera, BOOL bShownMono)
{
    // Must come before m_nCamera changes, or the old camera's box would be stored for the new one.
    // SetMono ignores camera 0, so the first switch is harmless.
    SetMono(m_nCamera, bShownMono);
    m_nCamera = nCamera;
    return IsMono(nCamera);
}

int CCurrentScreenModel::NextCamera(int nStep) const
{
    if (m_cameras.empty())
        return 0;
    const auto at = std::find(m_cameras.begin(), m_cameras.end(), m_nCamera);
    const int count = int(m_cameras.size());
    const int index = at == m_cameras.end() ? 0 : int(at - m_cameras.begin());
    // The second remainder handles steps back: with three cameras, index 0 and step -1 give -1,
    // then 2, the last camera. A current camera that is not listed counts as index 0.
    return m_cameras[size_t(((index + nStep) % count + count) % count)];
}

void CCurrentScreenModel::Reset()
{
    // The camera list and the current camera stay as they are; only the options are reset.
    m_options.wMonoMask = 0;
    m_options.byQuality = RESET_QUALITY;
}
