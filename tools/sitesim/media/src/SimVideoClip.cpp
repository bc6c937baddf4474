#include "simmedia/SimVideoClip.h"

#include "qdb/QFrame2.h"

bool CSimVideoClip::Open(DWORD dwCamera, BYTE byCodec, int nWidth, int nHeight, int nFps,
                         int nLength, int nGop)
{
    m_aFrame.clear();
    if (nLength <= 0 || nGop <= 0 || nLength % nGop != 0 || dwCamera >= QDB_MAX_CAMERA)
        return false;
    CSimVideoSource source;
    if (!source.Open(dwCamera, byCodec, nWidth, nHeight, nFps, nGop))
        return false;
    m_aFrame.resize(size_t(nLength));
    for (int i = 0; i < nLength; ++i)
    {
        if (!source.Encode(DWORD(i), m_aFrame[size_t(i)]))
        {
            m_aFrame.clear();
            return false;
        }
    }
    m_dwCamera = dwCamera;
    m_byCodec = byCodec;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_lastKey = tagBOX_FRAMEID2{};
    return true;
}

bool CSimVideoClip::MakeRecord(DWORD dwRunning, DWORD dwDay, DWORD dwCSec,
                               std::vector<BYTE>& record)
{
    if (m_aFrame.empty())
        return false;
    if (GetPicture(dwRunning).bKey)
        m_lastKey = QMakeFrameId(m_dwCamera, dwDay, dwCSec);
    return MakeRecordWithKey(dwRunning, dwDay, dwCSec, m_lastKey, record);
}

bool CSimVideoClip::MakeRecordWithKey(DWORD dwRunning, DWORD dwDay, DWORD dwCSec,
                                      const tagBOX_FRAMEID2& keyId, std::vector<BYTE>& record) const
{
    if (m_aFrame.empty())
        return false;
    const SimEncodedFrame& picture = GetPicture(dwRunning);
    CSIBoxIndex index{};
    index.id = QMakeFrameId(m_dwCamera, dwDay, dwCSec);
    index.keyId = picture.bKey ? index.id : keyId;
    index.wWidth = WORD(m_nWidth);
    index.wHeight = WORD(m_nHeight);
    index.dwFrameNo = dwRunning;
    index.dwPicture = 1;
    index.byCodec = m_byCodec;
    index.byFrameType = picture.bKey ? QFRAME_TYPE_KEY : QFRAME_TYPE_DEPENDENT;
    CQFrame2 frame;
    if (!frame.Build(index, picture.data.data(), DWORD(picture.data.size()), nullptr, 0))
        return false;
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    frame.GetBuffer(&pData, &dwLength);
    record.assign(pData, pData + dwLength);
    return true;
}
