// What tests of search mode do on the console's search face: the search camera buttons checked
// as a mouse leaves them, whether the video view holds a camera's picture, and the clock as the
// screen shows it.
#pragma once

#include "afx/AfxQt.h"
#include "live/DisplayManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/SearchControlIds.h"
#include "shell/SkinCells.h"

#include <QImage>

// Checks search cameras 1..nCameras as the mask says, then lets the console take them up.
inline void CheckSearchCameras(CMainSkinDlg& console, DWORD dwMask, UINT nCameras)
{
    for (UINT i = 0; i < nCameras; ++i)
        if (CSkinButton* b = console.GetButton(IDC_SEARCH_CAMERA_FIRST + i))
            b->SetCheck((dwMask >> i) & 1);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEARCH_CAMERA_FIRST, BN_CLICKED), 0);
}

// Whether the video view holds a picture for the tile (the camera's cell of the grid).
inline bool TilePictured(CDisplayManager* display, int nTile)
{
    SIZE size{};
    return display->GetView() && !display->GetView()->GetTilePicture(nTile, &size).empty();
}

// The console's clock digits as the screen shows them.
inline QImage ClockPicture(const CMainSkinDlg& console)
{
    static const COemProfile own;
    const tagSKINPOINT& at = (g_pOemProfile ? *g_pOemProfile : own).m_ptClock;
    const int width = 6 * skincells::kDigitWidth + 2 * skincells::kSeparatorWidth;
    return AfxGrabWindow(console.m_hWnd).copy(at.x, at.y, width, skincells::kDigitHeight);
}
