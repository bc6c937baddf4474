// A simulated camera's clip: a few seconds of stamped pictures, each encoded once, the first time
// it is asked for, then played in a loop as frame records (the body of a live frame packet). The
// picture of running frame n is clip picture n % GetLength(), whose stamp gives that number back.
// A clip may be read from several threads.
#pragma once

#include "simmedia/SimVideoSource.h"

#include <memory>
#include <mutex>
#include <vector>

class CSimVideoClip
{
public:
    // Every camera's records carry the recorder's watermark but this one's (camera 4), as a
    // recorder that keeps no watermark for it: a station that checks them tells the two apart.
    static constexpr DWORD kUnmarkedCamera = 3;

    // nLength pictures with a key frame every nGop (nLength a multiple of nGop, so the loop
    // starts again on a key frame). Only the first picture is encoded here: a camera that starts
    // sends its first frame at once, and the others follow at its frame rate.
    bool Open(DWORD dwCamera, BYTE byCodec, int nWidth, int nHeight, int nFps, int nLength,
              int nGop);

    int GetLength() const { return m_nLength; }
    // The picture of running frame dwRunning, encoded now (with those before it) when it has not
    // been yet; null when the encoder failed.
    const SimEncodedFrame* GetPicture(DWORD dwRunning);

    // The frame record of running frame dwRunning taken at (day, centisecond), the next of the
    // stream: dependent frames name the stream's last key frame.
    bool MakeRecord(DWORD dwRunning, DWORD dwDay, DWORD dwCSec, std::vector<BYTE>& record);
    // A record outside the stream, naming keyId as its key frame; the stream is not touched.
    bool MakeRecordWithKey(DWORD dwRunning, DWORD dwDay, DWORD dwCSec, const tagBOX_FRAMEID2& keyId,
                           std::vector<BYTE>& record);

private:
    // Guards the encoder and the count of pictures encoded; an encoded picture never changes.
    std::mutex m_lock;
    // Open until every picture is encoded.
    std::unique_ptr<CSimVideoSource> m_pSource;
    std::vector<SimEncodedFrame> m_aFrame;
    int m_nLength = 0;
    int m_nEncoded = 0;
    DWORD m_dwCamera = 0;
    BYTE m_byCodec = QCODEC_NONE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    tagBOX_FRAMEID2 m_lastKey{};
};
