// The remote playback's way to a site's recorded data: asks in the newer forms, or in the older
// ones for sites before "4.030" and converts their answers to the newer records with the
// information of the requester's own site (never the console's current one, which the
// user-interface thread switches while a search plays).
#pragma once

#include "qdb/QDBFormat.h"
#include "session/RemoteIndexRequester.h"

#include <memory>

class CQTime;
class CQFrame2;
class CSIhBoxFileIndex;
class CSIBoxFrameID;
class CSIBoxIndex;

class CRemoteIndexAdapter
{
public:
    virtual ~CRemoteIndexAdapter() = default;

    // Before the first request; the adapter keeps the requester.
    void SetRequester(std::shared_ptr<CRemoteIndexRequester> pRequester)
    {
        m_pRequester = std::move(pRequester);
    }

    // Each returns 0, or 3001 when the site gave no usable answer. The calling thread waits for
    // the site (any thread but the session's own).
    int GetBoxHeader(const tagIDENTIFY& box, CSIhBoxFileIndex* pHeader);
    // The frame nearest the time: forward the first at or after it, backward the last at or
    // before; its time, box, index-block number, the box's item count and its id.
    int FindFrameIdByTime(const CQTime& time, BOOL bForward, int nB, CQTime* pTimeOut,
                          tagIDENTIFY* pBox, int* pnBlock, UINT* pnItems, CSIBoxFrameID* pId);
    // Index block nBlock of the box (*pnCount: room in, entries out).
    int GetIndexList(const tagIDENTIFY& box, int nBlock, CSIBoxIndex* pEntries, int* pnCount);
    // The frame at the site's position (index word 0), or with bKeyFrame the key frame it
    // depends on.
    int GetFrame(const tagIDENTIFY& box, DWORD dwPosition, BOOL bKeyFrame, CQFrame2** ppFrame);

private:
    std::shared_ptr<CRemoteIndexRequester> m_pRequester;
};
