/*
 * Writes frames into a ring of numbered box files, each with a separate index file, and deletes
 * the lowest numbers once there are more than the configured count. SetFrame collects frames in
 * memory and FlushLocked appends them to the open box, then rewrites the box header and saves the
 * index. When the next frame would overfill the box, it is closed and the following number opened.
 * One mutex guards this state; OpenBox and the methods ending in Locked expect it to be held
 * already.
 */
#include "qdb/ControllerNowScreenWrite2.h"

#include "qdb/QUtil.h"
#include "win/Path.h"

#include "QdbTrace.h"

#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{
constexpr char kBoxPrefix[] = "NS";
constexpr char kBoxSuffix[] = ".qbx";
constexpr char kIndexSuffix[] = ".bix";

// Box numbers found in a folder, oldest first.
std::set<DWORD> FindBoxes(const std::string& folder)
{
    std::set<DWORD> boxes;
    std::error_code error;
    // With an error code passed, a folder that cannot be opened gives an empty set instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        unsigned nBox = 0;
        char szRest[8] = {};
        const std::string name = entry.path().filename().string();
        // The length test demands the full eight digits: NS00000012.qbx has 14 characters and
        // gives 12, while NS12.qbx is passed over.
        if (name.size() == 2 + 8 + 4 && sscanf(name.c_str(), "NS%8u%4s", &nBox, szRest) == 2 &&
            strcmp(szRest, kBoxSuffix) == 0)
            boxes.insert(nBox);
    }
    return boxes;
}
} // namespace

CControllerNowScreenWrite2::~CControllerNowScreenWrite2()
{
    Close();
}

std::string CControllerNowScreenWrite2::BoxFileName(DWORD dwBox)
{
    char szName[32];
    snprintf(szName, sizeof(szName), "%s%08u%s", kBoxPrefix, dwBox, kBoxSuffix);
    return szName;
}

std::string CControllerNowScreenWrite2::BoxIndexFileName(DWORD dwBox)
{
    char szName[32];
    snprintf(szName, sizeof(szName), "%s%08u%s", kBoxPrefix, dwBox, kIndexSuffix);
    return szName;
}

BOOL CControllerNowScreenWrite2::Create(LPCSTR pszFolder, const GUID& suid, DWORD dwBufferSize,
                                        DWORD dwBoxSize, int nBoxCount, const CQIFManager& siteInfo)
{
    // Close takes m_mutex itself, and a std::mutex cannot be locked twice by one thread, so this
    // must come before the lock below.
    Close();
    if (!pszFolder || dwBoxSize <= sizeof(tagBOX_FILE_INDEXHDR2) || nBoxCount <= 0 ||
        dwBufferSize > dwBoxSize)
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folder = win::NativePath(pszFolder);
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (!fs::is_directory(m_folder, error))
    {
        QdbTrace("now-screen store not opened: no folder %s", m_folder.c_str());
        return FALSE;
    }
    // Works on a copy, so the caller's site information keeps its own id.
    tagQDBSITEINFORMATION_3 info = *siteInfo.GetSiteInformation();
    info.siteSUID = suid;
    CQIFManager writer;
    if (!writer.WriteQIF((m_folder + "/qsInfo.qif").c_str(), &info))
        return FALSE;
    m_dwBufferSize = dwBufferSize;
    m_dwBoxSize = dwBoxSize;
    m_nBoxCount = nBoxCount;
    m_buffer.clear();
    m_buffer.reserve(dwBufferSize);
    // With boxes 3, 4 and 7 present the next is 8; an empty folder starts at 0.
    const std::set<DWORD> boxes = FindBoxes(m_folder);
    // A store opened again goes on after the boxes it already holds.
    return OpenBox(boxes.empty() ? 0 : *boxes.rbegin() + 1);
}

bool CControllerNowScreenWrite2::OpenBox(DWORD dwBox)
{
    const std::string path = m_folder + "/" + BoxFileName(dwBox);
    // This mode empties a file that already has the name, which is why the number must be a new
    // one.
    m_pBox = fopen(path.c_str(), "w+b");
    if (!m_pBox)
    {
        QdbTrace("now-screen box not created: %s", path.c_str());
        return false;
    }
    m_dwBox = dwBox;
    m_header = CSIhBoxFileIndex();
    m_header.dwBoxID = dwBox;
    // Counts the bytes that belong to the file, header included; frames still in m_buffer are not
    // part of it.
    m_dwBoxLength = sizeof(m_header);
    // Boxes play in the order of their numbers; numbers past the sort value's range would read
    // as boxes not in use.
    m_pIndex = std::make_unique<CBoxIndexWriter>(QBIX_VERSION_60B, dwBox, LONG(dwBox & 0x7FFFFFFF),
                                                 m_header.szSiteCode);
    m_nIndexWritten = 0;
    if (fwrite(&m_header, sizeof(m_header), 1, m_pBox) != 1)
    {
        fclose(m_pBox);
        // A null m_pBox makes SetFrame refuse frames until Create succeeds.
        m_pBox = nullptr;
        return false;
    }
    // Runs once the new file exists, so that one counts too: with a limit of 3 and boxes 5, 6 and
    // 7, opening 8 removes 5.
    RemoveOldBoxesLocked();
    return true;
}

void CControllerNowScreenWrite2::RemoveOldBoxesLocked()
{
    std::set<DWORD> boxes = FindBoxes(m_folder);
    while (boxes.size() > size_t(m_nBoxCount))
    {
        std::error_code error;
        // The index first: a box is never listed without its frames.
        fs::remove(m_folder + "/" + BoxIndexFileName(*boxes.begin()), error);
        fs::remove(m_folder + "/" + BoxFileName(*boxes.begin()), error);
        boxes.erase(boxes.begin());
    }
}

BOOL CControllerNowScreenWrite2::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pBox != nullptr;
}

BOOL CControllerNowScreenWrite2::SetFrame(CQFrame2& frame, int /*nReserved*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (!m_pBox || !frame.GetBuffer(&pData, &dwLength))
        return FALSE;
    // Such a frame would not fit an empty box either, so changing boxes could not help.
    if (sizeof(tagBOX_FILE_INDEXHDR2) + size_t(dwLength) > m_dwBoxSize)
    {
        QdbTrace("now-screen frame of %u bytes does not fit a box", dwLength);
        return FALSE;
    }
    // Frames still in memory count as well: with 900 bytes in the file, 80 waiting and a limit of
    // 1000, a frame of 40 goes to the next box. CloseBoxLocked writes the waiting 80 to the old
    // one first.
    if (size_t(m_dwBoxLength) + m_buffer.size() + dwLength > m_dwBoxSize)
    {
        if (!CloseBoxLocked() || !OpenBox(m_dwBox + 1))
            return FALSE;
    }
    CSIBoxIndex index = *frame.GetIndex();
    // The offset the frame will have once the buffer is written: 600 bytes in the file and 150
    // waiting give 750.
    index.dwBoxPos = DWORD(m_dwBoxLength + m_buffer.size());
    const size_t nAt = m_buffer.size();
    m_buffer.insert(m_buffer.end(), pData, pData + dwLength);
    // Puts the index with the new offset over the start of the buffered copy; the caller's frame
    // keeps its own.
    memcpy(m_buffer.data() + nAt, &index, sizeof(index));
    m_pIndex->Add(index, index.dwBoxPos, dwLength);

    const DWORD dwCamera = index.GetCamera();
    // Must be tested before the camera's bit is set below, or the first frame of a camera would
    // never be recorded. The frame count is likewise tested before it is raised.
    if (!(m_header.dwCameraMask & (1u << dwCamera)))
        m_header.aCameraFirst[dwCamera] = index.id;
    if (!m_header.dwFrameCount)
        m_header.start = index.id;
    m_header.end = index.id;
    m_header.dwCameraMask |= 1u << dwCamera;
    m_header.aCameraLast[dwCamera] = index.id;
    ++m_header.adwCameraFrames[dwCamera];
    ++m_header.dwFrameCount;
    ++m_header.dwIndexCount;
    // A buffer size of zero writes each frame at once.
    if (m_buffer.size() >= m_dwBufferSize)
        return FlushLocked();
    return TRUE;
}

bool CControllerNowScreenWrite2::FlushLocked()
{
    if (!m_pBox)
        return false;
    bool bWritten = true;
    if (!m_buffer.empty())
    {
        // The seek is needed because the previous flush left the file position behind the header.
        // The length grows only after a complete write, so the next flush starts at the same
        // offset if this one fails.
        bWritten = fseek(m_pBox, long(m_dwBoxLength), SEEK_SET) == 0 &&
                   fwrite(m_buffer.data(), m_buffer.size(), 1, m_pBox) == 1;
        if (bWritten)
            m_dwBoxLength += DWORD(m_buffer.size());
        m_buffer.clear();
    }
    // The header follows the frames written, so a box read at any time is whole.
    m_header.dwDataSize = m_dwBoxLength - DWORD(sizeof(m_header));
    bWritten = bWritten && fseek(m_pBox, 0, SEEK_SET) == 0 &&
               fwrite(&m_header, sizeof(m_header), 1, m_pBox) == 1 && fflush(m_pBox) == 0;
    if (!bWritten)
        QdbTrace("now-screen box %u not written", m_dwBox);
    // The index follows the frames (a record whose frame failed to reach the file is passed
    // over by the readers, which check every offset).
    if (bWritten && m_pIndex && m_pIndex->GetCount() != m_nIndexWritten)
    {
        bWritten = m_pIndex->Save(m_folder + "/" + BoxIndexFileName(m_dwBox)) != FALSE;
        if (bWritten)
            m_nIndexWritten = m_pIndex->GetCount();
    }
    return bWritten;
}

bool CControllerNowScreenWrite2::CloseBoxLocked()
{
    if (!m_pBox)
        return true;
    // The file is closed even if the flush failed; both results are kept so that either failure
    // reaches the caller.
    const bool bFlushed = FlushLocked();
    const bool bClosed = fclose(m_pBox) == 0;
    m_pBox = nullptr;
    return bFlushed && bClosed;
}

BOOL CControllerNowScreenWrite2::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CloseBoxLocked();
}
