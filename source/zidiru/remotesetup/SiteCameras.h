// The cameras a setup page edits: how many the site's model has and the site's hardware record,
// which tells the cameras fitted. User-interface thread.
#pragma once

#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

class CSetupSite;

// 1004 and 4000 have 4 cameras, 1008 8, 1016 16, 1032 32 where the station shows 32 (else 16);
// any other model 16.
int CameraCountOfModel(int nSiteModel, BOOL bSupports32);
// The site model number of the current site slot (0 without one).
int CurrentSiteModel();
// The station's console shows 32 cameras (FALSE without a console).
BOOL ConsoleSupports32Cameras();
// The hardware record of the current site slot as loaded at connect, else the site's own; FALSE
// (zeroed: no camera fitted) when neither is at hand.
BOOL GetSiteHardware(CSetupSite* pSite, tagHWSETUP* pHardware);
