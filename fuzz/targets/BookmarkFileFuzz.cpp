// "Bookmark.qbk": read as the bookmark dialog reads it, its times read for Goto, a bookmark
// added and the list written back; what is written reads back the same.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "search/Bookmarks.h"

#include <cstdlib>
#include <string>

// Checks that writing is stable: the rows read from the input, plus one added, are built into
// text, and parsing that text and building it again must give identical bytes. The input itself is
// not compared, since it may hold lines the writer would not produce.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bookmark::Rows rows;
    if (bookmark::ReadFile(NorvaleFuzzWriteFile("Bookmark.qbk", data, size), rows) !=
        bookmark::ReadResult::Read)
        return 0;
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -540;
    for (const bookmark::Row& row : rows)
    {
        // Starts from a valid time, and the parse result is ignored, so a malformed time does not
        // end the run.
        CQTime time(CQTime::DAY_OF_1970, 0);
        bookmark::ParseBookmarkTime(row.time, &zone, &time);
    }
    const std::string t = bookmark::FormatBookmarkTime(CQTime(CQTime::DAY_OF_1970 + 20000, 0), &zone);
    const int place = bookmark::InsertPlace(rows, t);
    // A negative place means no insertion; otherwise it is an offset from the first row.
    if (place >= 0)
        rows.insert(rows.begin() + place, bookmark::Row{t, "added"});
    const std::string text = bookmark::BuildText(rows);
    bookmark::Rows again;
    if (!bookmark::ParseText(text.data(), text.size(), again) || bookmark::BuildText(again) != text)
        std::abort();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("two-bookmarks", "[BOOKMARK]\r\nTIME=2024/01/05-09:03:00\r\nDESC=Gate opened\r\n\r\n"
                               "[BOOKMARK]\r\nTIME=2024/01/05-13:05:00\r\nDESC=\r\n\r\n\r\n");
    seeds.Add("empty", "\r\n");
    // Month 13, day 40, bare line feeds and a missing last line end.
    seeds.Add("odd-lines", "DESC=before any\n[BOOKMARK]\nTIME=2024/13/40-99:99:00\n"
                           "DESC=has TIME= and [BOOKMARK] inside\nnoise\n[BOOKMARK]\nTIME=x");
}
