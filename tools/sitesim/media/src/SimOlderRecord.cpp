/*
 * Rewrites a frame record in the older layout: a new header is filled field by field from the
 * current one, and the bytes after the header are copied unchanged.
 */
#include "simmedia/SimOlderRecord.h"

#include "qdb/QFrame2.h"
#include "qdb/SIBoxFrameID.h"

#include <cstring>

namespace
{
tagBOX_FRAMEID OlderId(const tagBOX_FRAMEID2& id)
{
    const CQTime time = CSIBoxFrameID(id).GetFrameTime();
    tagBOX_FRAMEID older{};
    older.dwTime = DWORD(time.GetGMTTimeT());
    // The older time counts whole seconds, so the hundredths go separately: 3600025 hundredths
    // into the day leave 25.
    older.byCSec = BYTE(time.GetCSecPDay() % 100);
    older.byCamera = BYTE(QFrameIdCamera(id));
    return older;
}
} // namespace

bool MakeOlderRecord(const BYTE* pRecord, DWORD dwLength, std::vector<BYTE>& older)
{
    // This must come first, as the length is not checked again before the header size is
    // subtracted from it.
    if (!CQFrame2::CheckRecord(pRecord, dwLength))
        return false;
    CSIBoxIndex index;
    memcpy(&index, pRecord, sizeof(index));
    tagBOX_INDEX head{};
    head.dwBoxPos = index.dwBoxPos;
    head.id = OlderId(index.id);
    head.keyId = OlderId(index.keyId);
    head.dwVideoLength = index.dwVideoLength;
    head.dwAudioLength = index.dwAudioLength;
    head.dwFlags = index.dwFlags;
    head.wWidth = index.wWidth;
    head.wHeight = index.wHeight;
    head.byCodec = index.byCodec;
    head.byFrameType = index.byFrameType;
    // Only the low 16 bits fit: frame 65536 becomes 0.
    head.wFrameNo = WORD(index.dwFrameNo);
    const size_t nBody = dwLength - sizeof(index);
    older.resize(sizeof(head) + nBody);
    memcpy(older.data(), &head, sizeof(head));
    memcpy(older.data() + sizeof(head), pRecord + sizeof(index), nBody);
    return true;
}
