// Where the console shows its skinned buttons, as a test reads them.
#pragma once

#include "live/SkinButton.h"
#include "shell/MainSkinDlg.h"

// Whether the console's button is there and shown.
inline bool ButtonShown(const CMainSkinDlg& console, UINT id)
{
    CSkinButton* b = console.GetButton(id);
    return b && b->IsWindowVisible();
}

// The button's rectangle in the console's client coordinates.
inline CRect ButtonPlace(CMainSkinDlg& console, UINT id)
{
    CRect rc;
    console.GetButton(id)->GetWindowRect(&rc);
    console.ScreenToClient(&rc);
    return rc;
}
