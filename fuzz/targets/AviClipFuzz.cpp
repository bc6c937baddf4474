// Uncompressed AVI clips the animation control reads without a codec library: a clip file is
// handed to the station with its skin. Damaged chunks and sizes must be refused or cut, never
// read past the input's end.
#include "FuzzSeeds.h"
#include "afx/AviClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i));
}

std::string Chunk(const char* id, const std::string& data)
{
    std::string s(id, 4);
    Put32(s, uint32_t(data.size()));
    s += data;
    if (data.size() & 1)
        s += '\0';
    return s;
}

std::string List(const char* type, const std::string& chunks)
{
    return Chunk("LIST", std::string(type, 4) + chunks);
}

// A clip of `frames` frames of w x h at `bits` bits a pixel, rows bottom up.
std::string Clip(int w, int h, int bits, int frames)
{
    std::string avih;
    Put32(avih, 100000); // 10 frames a second
    avih += std::string(28, '\0');
    Put32(avih, uint32_t(w));
    Put32(avih, uint32_t(h));
    avih += std::string(16, '\0');
    std::string strh = "vids";
    strh += std::string(16, '\0');
    Put32(strh, 1);  // scale
    Put32(strh, 10); // rate
    strh += std::string(28, '\0');
    std::string strf;
    Put32(strf, 40);
    Put32(strf, uint32_t(w));
    Put32(strf, uint32_t(h));
    strf += char(1);
    strf += char(0);
    strf += char(bits);
    strf += char(0);
    Put32(strf, 0); // uncompressed
    strf += std::string(20, '\0');
    const size_t stride = (size_t(w) * size_t(bits) + 31) / 32 * 4;
    std::string movi;
    for (int f = 0; f < frames; ++f)
        movi += Chunk("00dc", std::string(stride * size_t(h), char(0x20 * f)));
    const std::string body =
        "AVI " +
        List("hdrl",
             Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf))) +
        List("movi", movi);
    return Chunk("RIFF", body);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AviClip clip;
    if (!ReadPlainAviClip(data, size, {64, 16, size_t(1) << 20}, clip))
        return 0;
    // Every frame the reader found must read back from the same bytes.
    std::vector<uint32_t> pixels(size_t(clip.nWidth) * size_t(clip.nHeight));
    for (size_t f = 0; f < clip.frames.size(); ++f)
        if (!ReadAviFrame(clip, data, size, f, pixels.data()))
            __builtin_trap();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("rgb24", Clip(5, 3, 24, 2));
    seeds.Add("rgb32", Clip(4, 4, 32, 3));
    const std::string cut = Clip(6, 2, 24, 2);
    seeds.Add("cut", cut.substr(0, cut.size() - 7));
}
