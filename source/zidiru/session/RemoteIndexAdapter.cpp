/*
 * Answers index and frame queries by asking a remote site through m_pRequester. Each query first
 * calls OlderSiteInfo: null means the site speaks the current form and the reply is passed on,
 * otherwise the old structure is requested and converted with that information. Results are 0 for
 * success, the requester's own code, or INDEX_REQUEST_FAILED for missing arguments and failed
 * conversions. The shared pointer is held for the whole query, so the information stays alive
 * until the conversion is done.
 */
#include "session/RemoteIndexAdapter.h"

#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "tools/QTime.h"

#include <vector>

namespace
{
// The box and item count of a frame-id answer (the requester checked both are sound).
void StoreBoxAndItems(int nBox, int nItems, tagIDENTIFY* pBox, UINT* pnItems)
{
    // Either target may be null when the caller has no use for it.
    if (pBox)
        pBox->dwBoxID = DWORD(nBox);
    if (pnItems)
        *pnItems = UINT(nItems);
}
} // namespace

int CRemoteIndexAdapter::GetBoxHeader(const tagIDENTIFY& box, CSIhBoxFileIndex* pHeader)
{
    const DWORD dwBoxId = box.dwBoxID;
    if (!m_pRequester || !pHeader)
        return INDEX_REQUEST_FAILED;
    const std::shared_ptr<const CQIFManager> pOld = m_pRequester->OlderSiteInfo();
    int nResult;
    if (!pOld)
        nResult = m_pRequester->RequestBoxHeader(dwBoxId, pHeader);
    else
    {
        tagBOX_FILE_INDEXHDR old;
        nResult = m_pRequester->RequestBoxHeaderOld(dwBoxId, &old);
        // Convert runs only after a successful request, since old is not filled otherwise.
        if (nResult == 0 && !pHeader->Convert(old, *pOld))
            nResult = INDEX_REQUEST_FAILED;
    }
    // Whatever form the site sent, the header is the station's of its own version.
    if (nResult == 0)
        pHeader->dwVersion = QBOXHDR2_VERSION;
    return nResult;
}

int CRemoteIndexAdapter::FindFrameIdByTime(const CQTime& time, BOOL bForward, int nB,
                                           CQTime* pTimeOut, tagIDENTIFY* pBox, int* pnBlock,
                                           UINT* pnItems, CSIBoxFrameID* pId)
{
    if (!m_pRequester)
        return INDEX_REQUEST_FAILED;
    const int nA = bForward ? 1 : 0;
    int nBox = 0, nItems = 0;
    const std::shared_ptr<const CQIFManager> pOld = m_pRequester->OlderSiteInfo();
    if (!pOld)
    {
        const int nResult =
            m_pRequester->RequestFrameId(time, nA, nB, pTimeOut, &nBox, pnBlock, &nItems, pId);
        if (nResult == 0)
            StoreBoxAndItems(nBox, nItems, pBox, pnItems);
        return nResult;
    }
    tagBOX_FRAMEID old;
    int nFirst = 0;
    const int nResult = m_pRequester->RequestFrameIdOld(LONG(time.GetGMTTimeT()), nA, nB, &nFirst,
                                                        &nBox, pnBlock, &nItems, &old);
    if (nResult != 0)
        return nResult;
    // Stored before the conversion, so box and item count are set even when Convert fails and the
    // query reports failure.
    StoreBoxAndItems(nBox, nItems, pBox, pnItems);
    CSIBoxFrameID id;
    if (!id.Convert(old, *pOld))
        return INDEX_REQUEST_FAILED;
    if (pId)
        *pId = id;
    // The old request returns no separate time, so it is taken from the converted id.
    if (pTimeOut)
        *pTimeOut = id.GetFrameTime();
    return 0;
}

// pnCount carries the room in pEntries in and the number of entries out: with room for 100 and 40
// received, 40 are converted and 40 is returned. For an older site a failure leaves the count
// alone, though some entries may already be overwritten.
int CRemoteIndexAdapter::GetIndexList(const tagIDENTIFY& box, int nValue, CSIBoxIndex* pEntries,
                                      int* pnCount)
{
    const DWORD dwBoxId = box.dwBoxID;
    if (!m_pRequester || !pEntries || !pnCount || *pnCount < 0)
        return INDEX_REQUEST_FAILED;
    const std::shared_ptr<const CQIFManager> pOld = m_pRequester->OlderSiteInfo();
    if (!pOld)
        return m_pRequester->RequestIndexList(dwBoxId, nValue, pEntries, pnCount);
    std::vector<tagBOX_INDEX> old(*pnCount);
    // A copy goes to the request, so the caller's count changes only after all entries are
    // converted.
    int nCount = *pnCount;
    const int nResult = m_pRequester->RequestIndexListOld(dwBoxId, nValue, old.data(), &nCount);
    if (nResult != 0)
        return nResult;
    for (int i = 0; i < nCount; ++i)
        if (!pEntries[i].Convert(old[i], *pOld))
            return INDEX_REQUEST_FAILED;
    *pnCount = nCount;
    return 0;
}

int CRemoteIndexAdapter::GetFrame(const tagIDENTIFY& box, DWORD dwPosition, BOOL bKeyFrame,
                                  CQFrame2** ppFrame)
{
    const DWORD dwBoxId = box.dwBoxID;
    const int nFrame = int(dwPosition);
    const int nSelector = bKeyFrame ? 1 : 0;
    if (!m_pRequester || !ppFrame)
        return INDEX_REQUEST_FAILED;
    const std::shared_ptr<const CQIFManager> pOld = m_pRequester->OlderSiteInfo();
    if (!pOld)
        return m_pRequester->RequestFrame(dwBoxId, nFrame, nSelector, ppFrame);
    CQFrame* pOldFrame = nullptr;
    const int nResult = m_pRequester->RequestFrameOld(dwBoxId, nFrame, nSelector, &pOldFrame);
    if (nResult != 0)
        return nResult;
    auto* pFrame = new CQFrame2;
    const BOOL bOk = CQFrame2::Convert(*pOldFrame, *pFrame, *pOld);
    // The old frame belongs to this method and is released whether or not the conversion worked.
    pOldFrame->Clear();
    delete pOldFrame;
    if (!bOk)
    {
        // The new frame goes to the caller only on success, so a failed one is deleted here and
        // *ppFrame stays untouched.
        delete pFrame;
        return INDEX_REQUEST_FAILED;
    }
    *ppFrame = pFrame;
    return 0;
}
