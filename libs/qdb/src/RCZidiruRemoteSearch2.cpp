/*
 * Keeps a disk copy of a remote site's boxes: a folder per box with its header, index blocks and
 * stored frames, the header and blocks mirrored in m_boxes. Create loads what the folder already
 * holds. AddBox must precede AddIndex for a box, since the header's item count limits its blocks.
 * MoveFrame walks the index from a start position; at a block not held it returns RC_INDEX_MISSING
 * with the block's number, so the caller can supply it through AddIndex and move again. WriteFrame
 * files a picture under its index position, where later moves find it.
 */
#include "qdb/RCZidiruRemoteSearch2.h"

#include "qdb/QUtil.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/RegularFile.h"

#include "QdbTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kBoxPrefix = "box";

// The whole file, when it is a regular file no larger than nMax bytes: the store's folder is
// outside input, and a pipe or a device under a box's name is refused, not waited on.
bool ReadWhole(const std::string& path, size_t nMax, std::vector<BYTE>& data)
{
    return win::ReadRegularFile(path, nMax, data);
}

bool SameId(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b)
{
    return CQUtil::FrameIDCompareTime(a, b) == 0;
}

// Applied both to headers read from disk and to those given to AddBox. The cap on dwIndexCount
// bounds the block loop in LoadBox and the walk in MoveFrame.
BOOL IsHeaderSound(const CSIhBoxFileIndex& header)
{
    return header.dwMagic == QBOXHDR2_MAGIC && header.dwVersion == QBOXHDR2_VERSION &&
           header.dwIndexCount <= CRCZidiruRemoteSearch2::MAX_BOX_ITEMS;
}

// Counts the regular files directly in the folder and does not descend into subfolders. A folder
// that cannot be opened gives 0.
ULONGLONG FolderBytes(const std::string& folder)
{
    ULONGLONG total = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            total += it->file_size(error);
    return total;
}
} // namespace

int CRCZidiruRemoteSearch2::Create(LPCSTR pszFolder, const CQIFManager* /*pSiteInfo*/)
{
    // The old store is dropped before the new folder is checked, so a failed open leaves the
    // object closed.
    Close();
    if (!pszFolder || !CQUtil::IsDirectory(pszFolder))
    {
        QdbTrace("remote store not opened: no folder %s", pszFolder ? pszFolder : "(none)");
        return RC_NOT_CREATED;
    }
    m_folder = win::NativePath(pszFolder);
    LoadBoxes();
    return 0;
}

void CRCZidiruRemoteSearch2::Close()
{
    m_folder.clear();
    m_boxes.clear();
    m_dwCurrentBox = 0;
    // One before the first item, so a plain forward move starts at item 0.
    m_nCurrentPos = -1;
}

std::string CRCZidiruRemoteSearch2::BoxFolder(DWORD dwBox) const
{
    // Names made of numbers alone: no id from a site leads out of the folder.
    return m_folder + "/" + kBoxPrefix + std::to_string(dwBox);
}

std::string CRCZidiruRemoteSearch2::FramePath(DWORD dwBox, int nPosition) const
{
    return BoxFolder(dwBox) + "/frame" + std::to_string(nPosition) + ".qfr";
}

void CRCZidiruRemoteSearch2::LoadBoxes()
{
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (!it->is_directory(error) || name.rfind(kBoxPrefix, 0) != 0)
            continue;
        char* pEnd = nullptr;
        // Parsing starts after the three letters of kBoxPrefix and must reach the end of the name:
        // "box12" gives 12, while "box12a" and a bare "box" are passed over.
        const unsigned long id = std::strtoul(name.c_str() + 3, &pEnd, 10);
        if (pEnd && *pEnd == '\0' && id <= 0xFFFFFFFFul && name.size() > 3)
            LoadBox(DWORD(id));
    }
}

// A box is taken only when its header has the exact size, is sound and carries the folder's own
// number. Index blocks are judged one by one: a missing or unfit block is left out of box.blocks,
// and a move that reaches it asks for it with RC_INDEX_MISSING.
void CRCZidiruRemoteSearch2::LoadBox(DWORD dwBox)
{
    std::vector<BYTE> data;
    Box box;
    if (!ReadWhole(BoxFolder(dwBox) + "/header.qbh", sizeof box.header, data) ||
        data.size() != sizeof box.header)
        return;
    memcpy(static_cast<tagBOX_FILE_INDEXHDR2*>(&box.header), data.data(), data.size());
    if (!IsHeaderSound(box.header) || box.header.dwBoxID != dwBox)
        return;
    // Rounds up so that a last partial block counts: were INDEX_BLOCK 100, 250 items would give
    // (250 + 99) / 100 = 3 blocks.
    const int nBlocks = int((box.header.dwIndexCount + INDEX_BLOCK - 1) / INDEX_BLOCK);
    for (int b = 0; b < nBlocks; ++b)
    {
        const std::string path = BoxFolder(dwBox) + "/index" + std::to_string(b) + ".qbi";
        // A block must hold whole entries and no more than the header allows at its place. A
        // shorter one is accepted, because EntryAt checks the real size.
        if (!ReadWhole(path, size_t(INDEX_BLOCK) * sizeof(CSIBoxIndex), data) ||
            data.size() % sizeof(CSIBoxIndex) != 0 || data.empty() ||
            int(data.size() / sizeof(CSIBoxIndex)) > ExpectedEntries(box, b))
            continue;
        std::vector<CSIBoxIndex> entries(data.size() / sizeof(CSIBoxIndex));
        memcpy(static_cast<void*>(entries.data()), data.data(), data.size());
        box.blocks[b] = std::move(entries);
    }
    m_boxes[dwBox] = std::move(box);
}

// The number of entries the header places in a block, held between 0 and INDEX_BLOCK. With blocks
// of 100 and 250 items, block 2 gets 250 - 200 = 50 and block 3 gets 0. A negative block number
// comes out as a full block, so AddIndex tests for that itself.
int CRCZidiruRemoteSearch2::ExpectedEntries(const Box& box, int nBlock) const
{
    const long long left = (long long)box.header.dwIndexCount - (long long)nBlock * INDEX_BLOCK;
    return int(std::max(0LL, std::min<long long>(left, INDEX_BLOCK)));
}

// Success is 0 here, so the result must not be read as a truth value.
int CRCZidiruRemoteSearch2::IsBoxExist(const tagIDENTIFY& box) const
{
    return m_boxes.count(box.dwBoxID) ? 0 : RC_BOX_MISSING;
}

// The count comes from the header and so includes items whose index blocks are not held yet.
int CRCZidiruRemoteSearch2::GetItemCount(const tagIDENTIFY& box, UINT* pnItems) const
{
    const auto it = m_boxes.find(box.dwBoxID);
    if (it == m_boxes.end())
        return RC_BOX_MISSING;
    if (pnItems)
        *pnItems = it->second.header.dwIndexCount;
    return 0;
}

int CRCZidiruRemoteSearch2::AddBox(const CSIhBoxFileIndex& header)
{
    if (m_folder.empty())
        return RC_NOT_CREATED;
    if (!IsHeaderSound(header))
    {
        QdbTrace("remote store: box header refused (magic %08X, %u items)", header.dwMagic,
                 header.dwIndexCount);
        return RC_BAD_RECORD;
    }
    const DWORD dwBox = header.dwBoxID;
    auto it = m_boxes.find(dwBox);
    if (it != m_boxes.end() && header.dwIndexCount < it->second.header.dwIndexCount)
    {
        // The site holds less than before: what was kept no longer matches it.
        std::error_code error;
        fs::remove_all(BoxFolder(dwBox), error);
        m_boxes.erase(it);
        it = m_boxes.end();
    }
    // The header goes to disk first, and the new one enters memory only when that succeeded.
    if (!win::MakeFolders(BoxFolder(dwBox)) ||
        !win::SaveFileAtomic(BoxFolder(dwBox) + "/header.qbh",
                             static_cast<const tagBOX_FILE_INDEXHDR2*>(&header), sizeof header))
        return RC_WRITE_FAILED;
    // For a box already known this is the existing entry, so its index blocks survive the refresh.
    Box& box = m_boxes[dwBox];
    // Must be set before the loop below, because ExpectedEntries reads the new count. With blocks
    // of 100 and a growth from 250 to 320 items, block 2 holds 50 of an expected 100 and is
    // dropped, while blocks 0 and 1 stay.
    box.header = header;
    // A partial block grows with the box: it is fetched again.
    for (auto b = box.blocks.begin(); b != box.blocks.end();)
        b = int(b->second.size()) < ExpectedEntries(box, b->first) ? box.blocks.erase(b)
                                                                   : std::next(b);
    return 0;
}

// Looks in memory only. A box that is not held also gives RC_INDEX_MISSING, not RC_BOX_MISSING.
int CRCZidiruRemoteSearch2::IsSubIDExist(const tagIDENTIFY& box, int nBlock) const
{
    const auto it = m_boxes.find(box.dwBoxID);
    return it != m_boxes.end() && it->second.blocks.count(nBlock) ? 0 : RC_INDEX_MISSING;
}

// Files the block under the box that MoveFrame noted in m_dwMissingBox, so it belongs after a move
// that returned RC_INDEX_MISSING.
int CRCZidiruRemoteSearch2::AddIndex(int nBlock, const CSIBoxIndex* pEntries, int nCount)
{
    return AddIndex(tagIDENTIFY{m_dwMissingBox}, nBlock, pEntries, nCount);
}

int CRCZidiruRemoteSearch2::AddIndex(const tagIDENTIFY& boxId, int nBlock,
                                     const CSIBoxIndex* pEntries, int nCount)
{
    const auto it = m_boxes.find(boxId.dwBoxID);
    if (it == m_boxes.end())
        return RC_BOX_MISSING;
    Box& box = it->second;
    const int nExpected = ExpectedEntries(box, nBlock);
    if (nBlock < 0 || nCount <= 0 || !pEntries || nCount > INDEX_BLOCK || nExpected == 0)
    {
        QdbTrace("remote store: index block %d of box %u refused (%d entries)", nBlock,
                 boxId.dwBoxID, nCount);
        return RC_BAD_RECORD;
    }
    // A box still being written gives more entries than its header held: those beyond it are
    // fetched again with the refreshed header.
    nCount = std::min(nCount, nExpected);
    // One camera number out of range refuses the whole block, before anything is written.
    for (int i = 0; i < nCount; ++i)
        if (pEntries[i].GetCamera() >= QDB_MAX_CAMERA)
            return RC_BAD_RECORD;
    const std::string path = BoxFolder(boxId.dwBoxID) + "/index" + std::to_string(nBlock) + ".qbi";
    // Saved before it is put in memory: after a failed write box.blocks is unchanged and the call
    // can be repeated.
    if (!win::SaveFileAtomic(path, pEntries, size_t(nCount) * sizeof(CSIBoxIndex)))
        return RC_WRITE_FAILED;
    box.blocks[nBlock].assign(pEntries, pEntries + nCount);
    return 0;
}

// Null means that the block is not held or is too short for the position; MoveFrame looks for the
// block first to tell the two apart. With blocks of 100, position 250 is entry 50 of block 2. The
// pointer is good only until the block is replaced or its box removed.
const CSIBoxIndex* CRCZidiruRemoteSearch2::EntryAt(const Box& box, int nPosition) const
{
    const auto it = box.blocks.find(nPosition / INDEX_BLOCK);
    if (it == box.blocks.end() || size_t(nPosition % INDEX_BLOCK) >= it->second.size())
        return nullptr;
    return &it->second[nPosition % INDEX_BLOCK];
}

// Tries the hint first to spare the scan over the held blocks. An id in a block not held is not
// found, so -1 does not prove that the box lacks the frame.
int CRCZidiruRemoteSearch2::FindPosition(const Box& box, const tagBOX_FRAMEID2& id, int nHint) const
{
    const CSIBoxIndex* pHint = nHint >= 0 ? EntryAt(box, nHint) : nullptr;
    if (pHint && SameId(pHint->id, id))
        return nHint;
    for (const auto& [block, entries] : box.blocks)
        for (size_t i = 0; i < entries.size(); ++i)
            if (SameId(entries[i].id, id))
                return block * INDEX_BLOCK + int(i);
    return -1;
}

BOOL CRCZidiruRemoteSearch2::Counts(const CSIBoxIndex& entry, DWORD dwMode, int nCamera) const
{
    const DWORD dwCamera = entry.GetCamera();
    // LoadBox does not check the cameras of entries read from disk, so the test is needed here
    // before the shift below.
    if (dwCamera >= QDB_MAX_CAMERA)
        return FALSE;
    if ((dwMode & MOVE_KEY_ONLY) && !entry.IsKeyFrame())
        return FALSE;
    // The site's player has no sound: a sound frame without a picture is passed over (a
    // picture that carries sound still plays, its sound left aside).
    if (entry.IsAudioFrame() && entry.dwVideoLength == 0)
        return FALSE;
    // A named camera overrides the mask: it is played even when its bit there is clear.
    if (dwMode & MOVE_ONE_CAMERA)
        return int(dwCamera) == nCamera;
    // One bit per camera: a mask of 5 lets cameras 0 and 2 through.
    return (m_dwCameraMask.load() >> dwCamera) & 1;
}

// Gives the stored picture if its file parses and its id matches the entry; the id is compared
// because the file name holds only a position. Otherwise the frame is built from the index entry
// alone, which is also a success, with dwPicture at 0.
int CRCZidiruRemoteSearch2::MakeFrame(const Box& box, int nPosition, const CSIBoxIndex& entry,
                                      CQFrame2** ppFrame)
{
    auto pFrame = std::make_unique<CQFrame2>();
    std::vector<BYTE> data;
    const std::string path = FramePath(box.header.dwBoxID, nPosition);
    if (ReadWhole(path, sizeof(CSIBoxIndex) + QFRAME_MAX_VIDEO + QFRAME_MAX_AUDIO, data) &&
        pFrame->Create(data.data(), DWORD(data.size()), 1) &&
        SameId(pFrame->GetIndex()->id, entry.id))
    {
        *ppFrame = pFrame.release();
        return 0;
    }
    // No stored picture: the entry alone, its picture flag cleared.
    CSIBoxIndex index = entry;
    index.dwPicture = 0;
    if (!pFrame->Build(index, nullptr, 0, nullptr, 0))
        return RC_BAD_RECORD;
    // Set again after Build, so the cleared flag does not depend on what Build does with it.
    pFrame->GetIndex()->dwPicture = 0;
    *ppFrame = pFrame.release();
    return 0;
}

int CRCZidiruRemoteSearch2::MoveFrame(DWORD dwMode, int nCamera, const CSIBoxFrameID* pId,
                                      UINT /*nItems*/, const tagIDENTIFY& boxId, int nBlock,
                                      tagIDENTIFY* pOutBox, int* pnOutBlock, CQFrame2** ppFrame)
{
    if (m_folder.empty())
        return RC_NOT_CREATED;
    if (!ppFrame || !pOutBox || !pnOutBlock)
        return RC_BAD_RECORD;
    // Forgets earlier stop requests: only one made during this move can end it.
    m_nStop = 0;
    *ppFrame = nullptr;
    // MOVE_FROM_ID is not among these: it searches the current box, whatever boxId says.
    const BOOL bNamedBox = (dwMode & (MOVE_AT_ID | MOVE_BOX_FIRST | MOVE_BOX_LAST)) != 0;
    const DWORD dwBox = bNamedBox ? boxId.dwBoxID : m_dwCurrentBox;
    *pOutBox = tagIDENTIFY{dwBox};
    *pnOutBlock = nBlock;
    const auto it = m_boxes.find(dwBox);
    if (it == m_boxes.end())
        return RC_BOX_MISSING;
    const Box& box = it->second;
    const int nItems = int(box.header.dwIndexCount);
    const int step = (dwMode & MOVE_BACKWARD) ? -1 : 1;

    int pos;
    BOOL bInclude = (dwMode & MOVE_INCLUDE) != 0;
    if (dwMode & (MOVE_AT_ID | MOVE_FROM_ID))
    {
        // Asked before the search, which sees only held blocks; otherwise a frame whose block is
        // still to be fetched would be reported as RC_NOT_FOUND.
        if ((dwMode & MOVE_AT_ID) && !box.blocks.count(nBlock))
        {
            m_dwMissingBox = dwBox;
            return RC_INDEX_MISSING;
        }
        // The current position is a useful hint only inside the box it belongs to.
        pos = pId ? FindPosition(box, *pId, dwBox == m_dwCurrentBox ? m_nCurrentPos : -1) : -1;
        if (pos < 0)
            return RC_NOT_FOUND;
        bInclude = TRUE;
    }
    else if (dwMode & (MOVE_BOX_FIRST | MOVE_BOX_LAST))
    {
        // In an empty box this gives 0 or -1, both out of range, so the loop ends at once with
        // RC_END_OF_BOX.
        pos = (dwMode & MOVE_BOX_FIRST) ? 0 : nItems - 1;
        bInclude = TRUE;
    }
    else
        pos = m_nCurrentPos;
    // Changed only after the search above, which compares dwBox with the previous box. The box
    // stays current even if the move then delivers no frame.
    m_dwCurrentBox = dwBox;

    for (int p = bInclude ? pos : pos + step;; p += step)
    {
        if (m_nStop)
            return RC_STOPPED;
        if (p < 0 || p >= nItems)
        {
            // Parks just outside the box so that the opposite move re-enters at its edge: with 250
            // items a forward move ends at 250, and the next plain backward one starts at 249.
            m_nCurrentPos = p < 0 ? -1 : nItems;
            return RC_END_OF_BOX;
        }
        const int b = p / INDEX_BLOCK;
        if (!box.blocks.count(b))
        {
            // The position rests on the entry that could not be looked at. A relative move
            // repeated after AddIndex needs MOVE_INCLUDE, or it would step over that entry.
            m_nCurrentPos = p;
            m_dwMissingBox = dwBox;
            *pnOutBlock = b;
            return RC_INDEX_MISSING;
        }
        const CSIBoxIndex* pEntry = EntryAt(box, p);
        if (!pEntry)
        {
            // The block is shorter than the header says: the site has no more yet.
            m_nCurrentPos = step > 0 ? nItems : -1;
            return RC_END_OF_BOX;
        }
        if (!Counts(*pEntry, dwMode, nCamera))
            continue;
        m_nCurrentPos = p;
        *pnOutBlock = b;
        return MakeFrame(box, p, *pEntry, ppFrame);
    }
}

// Works on the box of the last move and needs the index block with the frame's id to be held,
// since the id gives the position that names the file.
int CRCZidiruRemoteSearch2::WriteFrame(const CQFrame2* pFrame, ULONGLONG* pqwBytes)
{
    const CSIBoxIndex* pIndex = pFrame ? pFrame->GetIndex() : nullptr;
    const auto it = m_boxes.find(m_dwCurrentBox);
    if (!pIndex || it == m_boxes.end())
        return RC_NOT_FOUND;
    const int pos = FindPosition(it->second, pIndex->id, m_nCurrentPos);
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (pos < 0 || !pFrame->GetBuffer(&pData, &dwLength))
        return RC_NOT_FOUND;
    if (!win::SaveFileAtomic(FramePath(m_dwCurrentBox, pos), pData, dwLength))
        return RC_WRITE_FAILED;
    if (pqwBytes)
        *pqwBytes = dwLength;
    return 0;
}

// Makes room by dropping the first box in m_boxes that is not the current one. If only the current
// box is left, nothing is removed and RC_BOX_MISSING comes back.
int CRCZidiruRemoteSearch2::RemoveFirstBox(ULONGLONG* pqwBytes)
{
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
    {
        if (it->first == m_dwCurrentBox)
            continue;
        const std::string folder = BoxFolder(it->first);
        // Measured before the removal, while the files are still there.
        if (pqwBytes)
            *pqwBytes = FolderBytes(folder);
        std::error_code error;
        fs::remove_all(folder, error);
        m_boxes.erase(it);
        return 0;
    }
    return RC_BOX_MISSING;
}

// Gives the edge a move in that direction runs towards: the header's end when forward, its start
// when backward. No index block has to be held.
BOOL CRCZidiruRemoteSearch2::GetBoxEdge(const tagIDENTIFY& boxId, BOOL bForward,
                                        CSIBoxFrameID* pId) const
{
    const auto it = m_boxes.find(boxId.dwBoxID);
    if (it == m_boxes.end() || !pId)
        return FALSE;
    *pId = bForward ? it->second.header.end : it->second.header.start;
    return TRUE;
}
