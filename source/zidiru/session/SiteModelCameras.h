// How many cameras a site of a model number has. The models are 1004 and 4000 (four cameras),
// 1008 (eight), 1016 (sixteen) and 1032 (thirty-two), and every screen counts them by that table,
// but the screens part on three points, which each variant below names: what a model outside the
// table gives, whether 4000 counts among the four-camera models, and whether a 32-camera model
// shows 32 only on a console that shows 32 cameras. Any thread.
#pragma once

#include "win/WinTypes.h"

struct tagMODELCAMERARULE
{
    int nOtherModel;         // cameras of a model outside the table
    BOOL b4000HasFour;       // 4000 is a four-camera model (else a model outside the table)
    BOOL bThirtyTwoOnlyOn32; // 1032 gives 32 only when the console shows 32 (else 16)
};

// The count by a rule; bConsole32: the console shows 32 cameras (read by that rule alone).
int CameraCountOfModel(int nSiteModel, const tagMODELCAMERARULE& rule, BOOL bConsole32);

// The remote setup pages (hardware, motion, modem, recording, division): a model outside the
// table has 16; 1032 has 32 on a console that shows 32, else 16.
int SetupPageCameraCount(int nSiteModel, BOOL bConsole32);
// The audio page: 1004 has 4, 1008 8, 1032 32; any other model (4000 too) 16.
int AudioPageCameraCount(int nSiteModel);
// The search window's panel: 1008 has 8, 1016 16, 1032 32; any other model (1004 and 4000 too) 4.
int SearchPanelCameraCount(int nSiteModel);
// The live view's camera buttons: 1004 and 4000 have 4, 1008 8, 1032 32; any other model 16.
int LiveButtonCameraCount(int nSiteModel);
// The channels of the site's recordings (CSiteContext::GetChannelCountByModel): 1004 and 4000
// have 4, 1016 16, 1032 32; any other model (1008 too) 8.
int ModelChannelCount(int nSiteModel);
