#include "simmedia/SimOlderRecord.h"

#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "simmedia/SimVideoClip.h"

#include <gtest/gtest.h>

namespace
{
// A newer record made older and converted back is the record it was (older ids keep whole
// centiseconds, which the simulated clock gives). Older records carry no watermark: the camera
// is the one whose pictures are left unmarked.
TEST(SimOlderRecord, ConvertsBackToTheSameRecord)
{
    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(CSimVideoClip::kUnmarkedCamera, QCODEC_H264, kSimCifWidth, kSimCifHeight,
                          30, 2, 2));
    CQIFManager siteInfo;
    for (DWORD n = 0; n < 2; ++n)
    {
        std::vector<BYTE> record;
        ASSERT_TRUE(clip.MakeRecord(n, 740123, CQTime::CSEC_PER_DAY - 2 + n, record));
        std::vector<BYTE> older;
        ASSERT_TRUE(MakeOlderRecord(record.data(), DWORD(record.size()), older));
        ASSERT_EQ(older.size(), record.size() - sizeof(tagBOX_INDEX2) + sizeof(tagBOX_INDEX));

        CQFrame oldFrame;
        ASSERT_TRUE(oldFrame.SetBuffer(older.data(), DWORD(older.size()), 1));
        CQFrame2 converted;
        ASSERT_TRUE(CQFrame2::Convert(oldFrame, converted, siteInfo));
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        ASSERT_TRUE(converted.GetBuffer(&pData, &dwLength));
        EXPECT_EQ(std::vector<BYTE>(pData, pData + dwLength), record) << "frame " << n;
    }
    std::vector<BYTE> older;
    EXPECT_FALSE(MakeOlderRecord(nullptr, 0, older));
}
} // namespace
