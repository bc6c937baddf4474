// A connected site's recordings as the station keeps them while it plays them: a store on a
// local drive, empty at first, filled on demand with the box headers, index blocks and frames
// fetched from the site, from which the frame moves are served.
//
// Layout under the store's folder (docs/formats.md): "box<id>\header.qbh" (the box header),
// "box<id>\index<block>.qbi" (up to 1024 index entries) and "box<id>\frame<position>.qfr" (one
// frame record). Every file is written whole under a temporary name and renamed. A box's
// positions count its index entries from 0; index word 0 stays the site's own frame position.
//
// The play thread uses a store; SetCameraSelect and SearchStop may come from any thread.
#pragma once

#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIhBoxFileIndex.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class CQIFManager;

class CRCZidiruRemoteSearch2
{
public:
    // Results besides 0.
    enum
    {
        RC_INDEX_MISSING = 2705, // the index block is not in the store: fetch it
        RC_BOX_MISSING = 2805,   // the box is not in the store: fetch its header
        RC_END_OF_BOX = 2807,    // the move left the box: the site says where the next frame is
        RC_NOT_FOUND = 2808,     // no entry with that frame id in the box
        RC_BAD_RECORD = 2809,    // a header, index block or frame that does not fit its box
        RC_NOT_CREATED = 2810,
        RC_WRITE_FAILED = 2811,
        RC_STOPPED = 2812, // SearchStop during the move
    };
    // Move modes: a direction, where to start, and which frames count.
    enum : DWORD
    {
        MOVE_BOX_FIRST = 0x1,      // start at the box's first position
        MOVE_BOX_LAST = 0x2,       // start at the box's last position
        MOVE_KEY_ONLY = 0x10,      // key frames only
        MOVE_AT_ID = 0x10000,      // start at the frame id, in the given box and block
        MOVE_FORWARD = 0x20000,    //
        MOVE_BACKWARD = 0x40000,   //
        MOVE_ONE_CAMERA = 0x80000, // the given camera only (else the selected cameras)
        MOVE_FROM_ID = 0x100000,   // start at the frame id, in the current box
        MOVE_INCLUDE = 0x800000,   // the start position itself counts
    };
    static constexpr int INDEX_BLOCK = 1024;
    // A box larger than this is refused as damaged.
    static constexpr DWORD MAX_BOX_ITEMS = 4096u * INDEX_BLOCK;

    CRCZidiruRemoteSearch2() = default;
    CRCZidiruRemoteSearch2(const CRCZidiruRemoteSearch2&) = delete;
    CRCZidiruRemoteSearch2& operator=(const CRCZidiruRemoteSearch2&) = delete;
    virtual ~CRCZidiruRemoteSearch2() = default;

    // Opens the store in the folder (it must exist) and takes up the boxes kept there; files
    // that do not fit are left out. pSiteInfo is not kept. 0 or RC_NOT_CREATED.
    int Create(LPCSTR pszFolder, const CQIFManager* pSiteInfo);
    void Close();

    // 0 when the box is in the store, nonzero when not.
    int IsBoxExist(const tagIDENTIFY& box) const;
    // The box's item count from its stored header; 0 or RC_BOX_MISSING.
    int GetItemCount(const tagIDENTIFY& box, UINT* pnItems) const;
    // Adds or refreshes a box from its header. A refresh that shows more items drops the
    // last, partial index block (it is fetched again); one that shows fewer drops the box's
    // blocks and frames. 0, RC_BAD_RECORD or RC_WRITE_FAILED.
    int AddBox(const CSIhBoxFileIndex& header);
    // 0 when the index block is in the store, nonzero when not.
    int IsSubIDExist(const tagIDENTIFY& box, int nBlock) const;
    // Adds an index block of at most 1024 entries; entries past the box's item count (a box
    // the site goes on writing) are left for the next refresh.
    int AddIndex(const tagIDENTIFY& box, int nBlock, const CSIBoxIndex* pEntries, int nCount);
    // The same for the box the last move reported RC_INDEX_MISSING for.
    int AddIndex(int nBlock, const CSIBoxIndex* pEntries, int nCount);

    // Moves to the next frame that counts (see the move modes; sound frames without a picture
    // never count: the site's recordings play without sound) and gives it in *ppFrame, from
    // the stored frame record or, when none is stored, as its index alone (no picture). On
    // RC_BOX_MISSING, RC_INDEX_MISSING and RC_END_OF_BOX *pOutBox (and *pnOutBlock) say which
    // box and block; after RC_INDEX_MISSING the position is on the missing entry, so a move
    // with MOVE_INCLUDE goes on from there once the block is added.
    int MoveFrame(DWORD dwMode, int nCamera, const CSIBoxFrameID* pId, UINT nItems,
                  const tagIDENTIFY& box, int nBlock, tagIDENTIFY* pOutBox, int* pnOutBlock,
                  CQFrame2** ppFrame);
    // Stores a fetched frame under its entry in the current box (found by its frame id).
    // *pqwBytes (when given) gets the bytes written. 0, RC_NOT_FOUND or RC_WRITE_FAILED.
    int WriteFrame(const CQFrame2* pFrame, ULONGLONG* pqwBytes = nullptr);
    // Removes the stored box of the lowest id other than the current one, with its files;
    // *pqwBytes gets the bytes its files held. RC_BOX_MISSING when there is none to remove.
    int RemoveFirstBox(ULONGLONG* pqwBytes = nullptr);

    // Any thread.
    void SetCameraSelect(DWORD dwMask) { m_dwCameraMask = dwMask; }
    void SearchStop(int nStop) { m_nStop = nStop; }

    // The time of the frame at the current position's edge of its box, for asking the site
    // where the recordings go on: the box's last frame time forward, its first backward.
    BOOL GetBoxEdge(const tagIDENTIFY& box, BOOL bForward, CSIBoxFrameID* pId) const;

private:
    struct Box
    {
        CSIhBoxFileIndex header;
        std::map<int, std::vector<CSIBoxIndex>> blocks;
    };

    std::string BoxFolder(DWORD dwBox) const;
    std::string FramePath(DWORD dwBox, int nPosition) const;
    void LoadBoxes();
    void LoadBox(DWORD dwBox);
    int ExpectedEntries(const Box& box, int nBlock) const;
    const CSIBoxIndex* EntryAt(const Box& box, int nPosition) const;
    // The position of a frame id in the stored blocks of a box, or -1.
    int FindPosition(const Box& box, const tagBOX_FRAMEID2& id, int nHint) const;
    BOOL Counts(const CSIBoxIndex& entry, DWORD dwMode, int nCamera) const;
    // The stored frame of a position, or a frame of the entry alone.
    int MakeFrame(const Box& box, int nPosition, const CSIBoxIndex& entry, CQFrame2** ppFrame);

    std::string m_folder; // Linux path; empty while closed
    std::map<DWORD, Box> m_boxes;
    DWORD m_dwCurrentBox = 0;
    int m_nCurrentPos = -1;
    DWORD m_dwMissingBox = 0;
    std::atomic<DWORD> m_dwCameraMask{0xFFFFFFFF};
    std::atomic<int> m_nStop{0};
};
