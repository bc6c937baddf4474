// Where a search's play thread puts its pictures: the tiles of the video view. The play thread
// is given the sink and its tiles when the search starts and calls it from its own thread, in
// the order of its pictures: a picture for a tile, or the tiles' pictures cleared (a jump, a
// camera change), so that a tile shows a picture of the time shown, or none.
#pragma once

#include "afx/Time.h"
#include "win/WinTypes.h"

class CQFrame2;

class CPlayPictureSink
{
public:
    virtual ~CPlayPictureSink() = default;

    // Play thread: a decoded picture for the tile code (camera << 8 | site slot) at the site's
    // local wall-clock time: pPicture in packed YUY2, or null when pFrame carries the decoded
    // planes. Both are the caller's, valid for the call only.
    virtual void ShowPlayedPicture(const BYTE* pPicture, CQFrame2* pFrame, WORD wTileCode,
                                   const CTime& time) = 0;
    // Play thread: the tiles (bit n for camera n's tile) show nothing until their next picture.
    virtual void ClearPlayedPictures(DWORD dwTiles) = 0;
};
