/*
 * Encodes a short clip once and serves it as an endless recording by wrapping the running picture
 * number. Open prepares the source and encodes the first picture, and GetPicture encodes the rest
 * on demand under m_lock. MakeRecord and MakeRecordWithKey wrap a picture in a frame record; the
 * first remembers the last key itself, while the second takes it from the caller.
 */
#include "simmedia/SimVideoClip.h"

#include "qdb/QFrame2.h"
#include "qdb/QUtil.h"

bool CSimVideoClip::Open(DWORD dwCamera, BYTE byCodec, int nWidth, int nHeight, int nFps,
                         int nLength, int nGop)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_aFrame.clear();
        m_nLength = 0;
        m_nEncoded = 0;
        m_pSource.reset();
        // The length must be whole groups so that keys stay evenly spaced across the wrap: 30
        // pictures in groups of 10 fit, but 35 would leave a group of 5 before each repeat.
        if (nLength <= 0 || nGop <= 0 || nLength % nGop != 0 || dwCamera >= QDB_MAX_CAMERA)
            return false;
        m_dwCamera = dwCamera;
        m_byCodec = byCodec;
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_lastKey = tagBOX_FRAMEID2{};
        auto pSource = std::make_unique<CSimVideoSource>();
        if (!pSource->Open(dwCamera, byCodec, nWidth, nHeight, nFps, nGop))
            return false;
        m_pSource = std::move(pSource);
        m_aFrame.resize(size_t(nLength));
        m_nLength = nLength;
    }
    // Encoding the first picture shows at once whether the encoder works. It happens after the
    // block above has released m_lock, because GetPicture takes that lock itself and a std::mutex
    // cannot be locked twice by one thread.
    if (GetPicture(0))
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    m_aFrame.clear();
    m_nLength = 0;
    return false;
}

const SimEncodedFrame* CSimVideoClip::GetPicture(DWORD dwRunning)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nLength == 0)
        return nullptr;
    // With 30 pictures, running number 64 gives picture 4.
    const int nPicture = int(dwRunning % DWORD(m_nLength));
    // The encoder takes the pictures in their order.
    while (m_nEncoded <= nPicture)
    {
        if (!m_pSource || !m_pSource->Encode(DWORD(m_nEncoded), m_aFrame[size_t(m_nEncoded)]))
            return nullptr;
        // Once the last picture is stored the encoder is no longer needed, and later calls are
        // served from m_aFrame.
        if (++m_nEncoded == m_nLength)
            m_pSource.reset();
    }
    // The pointer goes into m_aFrame and holds until the next Open, which clears the vector.
    return &m_aFrame[size_t(nPicture)];
}

bool CSimVideoClip::MakeRecord(DWORD dwRunning, DWORD dwDay, DWORD dwCSec,
                               std::vector<BYTE>& record)
{
    const SimEncodedFrame* picture = GetPicture(dwRunning);
    if (!picture)
        return false;
    // Dependent pictures refer to the key stored here, so running numbers should be asked for in
    // order.
    if (picture->bKey)
        m_lastKey = QMakeFrameId(m_dwCamera, dwDay, dwCSec);
    return MakeRecordWithKey(dwRunning, dwDay, dwCSec, m_lastKey, record);
}

bool CSimVideoClip::MakeRecordWithKey(DWORD dwRunning, DWORD dwDay, DWORD dwCSec,
                                      const tagBOX_FRAMEID2& keyId, std::vector<BYTE>& record)
{
    const SimEncodedFrame* pPicture = GetPicture(dwRunning);
    if (!pPicture)
        return false;
    const SimEncodedFrame& picture = *pPicture;
    CSIBoxIndex index{};
    index.id = QMakeFrameId(m_dwCamera, dwDay, dwCSec);
    // A key picture refers to itself, and keyId is then ignored.
    index.keyId = picture.bKey ? index.id : keyId;
    index.wWidth = WORD(m_nWidth);
    index.wHeight = WORD(m_nHeight);
    index.dwFrameNo = dwRunning;
    index.dwPicture = 1;
    index.byCodec = m_byCodec;
    index.byFrameType = picture.bKey ? QFRAME_TYPE_KEY : QFRAME_TYPE_DEPENDENT;
    if (m_dwCamera != kUnmarkedCamera)
        CQUtil::WaterMarkSet(index, picture.data.data(), DWORD(picture.data.size()));
    CQFrame2 frame;
    if (!frame.Build(index, picture.data.data(), DWORD(picture.data.size()), nullptr, 0))
        return false;
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    frame.GetBuffer(&pData, &dwLength);
    record.assign(pData, pData + dwLength);
    return true;
}
