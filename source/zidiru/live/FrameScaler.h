// Converts and scales packed YUY2 pictures to 32-bit RGB through libswscale, keeping one
// context per pair of source and destination sizes, so tiles of different sizes do not make
// each other's context again and a picture costs no allocation.
#pragma once

#include "win/WinTypes.h"

#include <array>

struct SwsContext;

class CFrameScaler
{
public:
    // Size pairs kept at once: a grid of mixed cameras uses two or three.
    static constexpr int MAX_CONTEXTS = 8;

    CFrameScaler() = default;
    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;
    ~CFrameScaler();

    // Writes the w x h picture (rows of w * 2 bytes) scaled to dw x dh into pDest (rows of
    // nDestPitch bytes). FALSE when no context can be made for the sizes.
    BOOL Scale(const BYTE* pSrc, int w, int h, BYTE* pDest, int nDestPitch, int dw, int dh);
    // Drops every context.
    void Reset();
    int GetContextCount() const;

private:
    struct Entry
    {
        int sw = 0, sh = 0, dw = 0, dh = 0;
        SwsContext* pContext = nullptr;
        unsigned long long uUsed = 0;
    };
    SwsContext* Find(int w, int h, int dw, int dh);

    std::array<Entry, MAX_CONTEXTS> m_entries{};
    unsigned long long m_uClock = 0;
};
