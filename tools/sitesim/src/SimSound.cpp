#include "SimSound.h"

#include "qdb/QDBFormat.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int kRate = 8000;
constexpr double kAmplitude = 8000;

// G.711 encodings of one 16-bit sample.
BYTE MuLaw(int16_t sample)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    int s = sample;
    const BYTE sign = s < 0 ? 0x80 : 0;
    s = std::abs(s);
    s = (s > kClip ? kClip : s) + kBias;
    int exponent = 7;
    for (int mask = 0x4000; !(s & mask) && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return BYTE(~(sign | (exponent << 4) | mantissa));
}

BYTE ALaw(int16_t sample)
{
    int s = sample >> 3; // 13 bits
    BYTE sign = 0x80;
    if (s < 0)
    {
        s = -s - 1;
        sign = 0;
    }
    int exponent = 0;
    for (int v = s >> 5; v && exponent < 7; v >>= 1)
        ++exponent;
    const int mantissa = exponent ? (s >> exponent) & 0x0F : (s >> 1) & 0x0F;
    return BYTE((sign | (exponent << 4) | mantissa) ^ 0x55);
}
} // namespace

bool MakeSimSound(int nFormat, DWORD dwCamera, LONG /*day*/, DWORD dwCSec, DWORD dwLengthCSec,
                  std::vector<BYTE>& sound)
{
    if (nFormat != QAUDIO_FORMAT_PCM && nFormat != QAUDIO_FORMAT_MULAW &&
        nFormat != QAUDIO_FORMAT_ALAW)
        return false;
    const double hz = 300.0 + 100.0 * dwCamera;
    const long long first = (long long)dwCSec * kRate / 100;
    const int n = int(dwLengthCSec * kRate / 100);
    sound.clear();
    for (int i = 0; i < n; ++i)
    {
        const double t = double(first + i) / kRate;
        const auto v = int16_t(kAmplitude * std::sin(2 * M_PI * hz * t));
        if (nFormat == QAUDIO_FORMAT_PCM)
        {
            sound.push_back(BYTE(v & 0xFF));
            sound.push_back(BYTE((v >> 8) & 0xFF));
        }
        else
            sound.push_back(nFormat == QAUDIO_FORMAT_MULAW ? MuLaw(v) : ALaw(v));
    }
    return true;
}
