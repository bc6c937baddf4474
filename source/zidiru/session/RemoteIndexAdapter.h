// The remote playback's way to a site's recorded data: asks in the newer forms, or in the older
// ones for sites before "4.030" and converts their answers to the newer records with the
// current session's site information.
#pragma once

#include "session/RemoteIndexRequester.h"

class CQTime;
class CQFrame2;
class CSIhBoxFileIndex;
class CSIBoxFrameID;
class CSIBoxIndex;

class CRemoteIndexAdapter
{
public:
    virtual ~CRemoteIndexAdapter() = default;

    void SetRequester(CRemoteIndexRequester* pRequester) { m_pRequester = pRequester; }

    // Each returns 0, or 3001 when the site gave no usable answer.
    int GetBoxHeader(DWORD dwBoxId, CSIhBoxFileIndex* pHeader);
    int FindFrameIdByTime(const CQTime& time, int nA, int nB, CQTime* pTimeOut, int* pnP, int* pnQ,
                          int* pnR, CSIBoxFrameID* pId);
    int GetIndexList(DWORD dwBoxId, int nValue, CSIBoxIndex* pEntries, int* pnCount);
    int GetFrame(DWORD dwBoxId, int nFrame, int nSelector, CQFrame2** ppFrame);

private:
    CRemoteIndexRequester* m_pRequester = nullptr;
};
