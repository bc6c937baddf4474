// A simulated camera's clip: a few seconds of stamped pictures encoded once, then played in a
// loop as frame records (the body of a live frame packet). The picture of running frame n is
// clip picture n % GetLength(), whose stamp gives that number back.
#pragma once

#include "simmedia/SimVideoSource.h"

class CSimVideoClip
{
public:
    // nLength pictures with a key frame every nGop (nLength a multiple of nGop, so the loop
    // starts again on a key frame).
    bool Open(DWORD dwCamera, BYTE byCodec, int nWidth, int nHeight, int nFps, int nLength,
              int nGop);

    int GetLength() const { return int(m_aFrame.size()); }
    const SimEncodedFrame& GetPicture(DWORD dwRunning) const
    {
        return m_aFrame[dwRunning % m_aFrame.size()];
    }

    // The frame record of running frame dwRunning taken at (day, centisecond), the next of the
    // stream: dependent frames name the stream's last key frame.
    bool MakeRecord(DWORD dwRunning, DWORD dwDay, DWORD dwCSec, std::vector<BYTE>& record);
    // A record outside the stream, naming keyId as its key frame; the stream is not touched.
    bool MakeRecordWithKey(DWORD dwRunning, DWORD dwDay, DWORD dwCSec, const tagBOX_FRAMEID2& keyId,
                           std::vector<BYTE>& record) const;

private:
    std::vector<SimEncodedFrame> m_aFrame;
    DWORD m_dwCamera = 0;
    BYTE m_byCodec = QCODEC_NONE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    tagBOX_FRAMEID2 m_lastKey{};
};
