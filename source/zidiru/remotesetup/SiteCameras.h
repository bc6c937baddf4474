// The cameras a setup page edits: how many the site's model has and the site's hardware record,
// which tells the cameras fitted. User-interface thread.
#pragma once

#include "session/SiteModelCameras.h" // SetupPageCameraCount
#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

class CSetupSite;

// The site model number of the current site slot (0 without one).
int CurrentSiteModel();
// The station's console shows 32 cameras (FALSE without a console).
BOOL ConsoleSupports32Cameras();
// The hardware record of the current site slot as loaded at connect, else the site's own; FALSE
// (zeroed: no camera fitted) when neither is at hand.
BOOL GetSiteHardware(CSetupSite* pSite, tagHWSETUP* pHardware);
