// Converts and scales pictures, a decoder's planes or packed YUY2, to 32-bit RGB through
// libswscale, keeping one context per source layout and pair of source and destination sizes, so
// tiles of different sizes do not make each other's context again and a picture costs no allocation
// once its size has been seen.
#pragma once

#include "qdb/DecodedPicture.h"
#include "win/WinTypes.h"

#include <array>
#include <vector>

struct SwsContext;

class CFrameScaler
{
public:
    // Size pairs kept at once: a grid of mixed cameras uses two or three, each in up to two
    // source layouts.
    static constexpr int MAX_CONTEXTS = 8;

    CFrameScaler() = default;
    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;
    ~CFrameScaler();

    // Writes the w x h picture (rows of w * 2 bytes) scaled to dw x dh into pDest (rows of
    // nDestPitch bytes), and nothing beside it. FALSE when no context can be made for the sizes.
    // Call from one thread at a time (the scaler keeps its work planes).
    BOOL Scale(const BYTE* pSrc, int w, int h, BYTE* pDest, int nDestPitch, int dw, int dh);
    // The same from a picture's planes as they stand: the top-left w x h pixels of the picture
    // (FALSE when it has fewer). One pass, straight from the decoder's planes to the tile.
    BOOL ScalePlanes(const QPICTUREPLANES& src, int w, int h, BYTE* pDest, int nDestPitch, int dw,
                     int dh);
    // Drops every context.
    void Reset();
    int GetContextCount() const;

private:
    struct Entry
    {
        int format = 0;
        int sw = 0, sh = 0, dw = 0, dh = 0;
        SwsContext* pContext = nullptr;
        unsigned long long uUsed = 0;
    };
    SwsContext* Find(int format, int w, int h, int dw, int dh);
    static int GuardColumns(int w, int nPitch);
    void KeepColumns(const BYTE* pDest, int nPitch, int w, int nGuard, int h);
    void RestoreColumns(BYTE* pDest, int nPitch, int w, int nGuard, int h) const;
    bool SplitQuarterChroma(const BYTE* pSrc, int w, int h);

    std::array<Entry, MAX_CONTEXTS> m_entries{};
    unsigned long long m_uClock = 0;
    // The luma and quarter chroma planes of the last picture split (grown, never shrunk).
    std::vector<BYTE> m_planes;
    int m_nLumaPitch = 0;
    int m_nChromaPitch = 0;
    // The pixels right of the picture while libswscale writes it (grown, never shrunk).
    std::vector<BYTE> m_kept;
};
