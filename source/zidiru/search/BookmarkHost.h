// What the bookmark dialog asks of the window that opens it (the search window): the play
// position and its site's time zone, the played site's folder, and playback moved to a minute.
#pragma once

#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <string>

class CBookmarkHost
{
public:
    virtual ~CBookmarkHost() = default;
    // User-interface thread, all of them.
    virtual CQTime GetPlayTime() = 0;
    virtual void GetPlaySiteTimeZone(TIME_ZONE_INFORMATION* pZone) = 0;
    // The played site's own folder, ending in a separator; empty while no site is played, as
    // bookmarks kept then would be shared by every site.
    virtual std::string GetBookmarkFolder() = 0;
    // Loads the day that holds the time and moves playback to its minute.
    virtual void GoToBookmark(const CQTime& time) = 0;
};
