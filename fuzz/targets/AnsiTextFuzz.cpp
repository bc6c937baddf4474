// A site's texts in the station's code page (camera names, locations): read as UTF-8 for the
// window layer, written back, and cut on character boundaries.
#include "FuzzSeeds.h"
#include "win/CodePage.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace
{
// The code pages a station may have; the input's first byte picks one.
constexpr UINT kCodePages[] = {CP_UTF8, 949, 932, 936, 950, 1252, 1250, 1251, 874, 28591};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const UINT codePage = kCodePages[data[0] % std::size(kCodePages)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // What the window layer shows is UTF-8 whatever the site sent.
    const std::string utf8 = win::AnsiToUtf8(text, codePage);
    bool usedDefault = false;
    win::Utf8ToAnsi(utf8, CP_UTF8, &usedDefault);
    if (usedDefault)
        std::abort();
    const std::string back = win::Utf8ToAnsi(utf8, codePage, &usedDefault);
    for (const std::string_view bytes : {text, std::string_view(back)})
        for (const size_t room : {size_t(0), bytes.size() / 2, bytes.size() + 1})
            if (win::FitAnsi(bytes, room, codePage) > std::min(room, bytes.size()))
                std::abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("korean", "\x01\xC1\xA4\xB9\xAE \xB0");
    seeds.Add("japanese", "\x02\x82\xBB\x82\xCC\x91\xBC");
    seeds.Add("latin", "\x05"
                       "Caf\xE9 \x80");
    seeds.Add("utf8", std::string("\0Caf\xC3\xA9 \xFF\xC0\xAF", 11));
    // A six-byte form of UTF-8's first design, which no UTF-8 text holds now.
    seeds.Add("old-utf8-form", std::string("\0\xFD\xB4\xB4\xB4\xB4\xB4", 7));
}
