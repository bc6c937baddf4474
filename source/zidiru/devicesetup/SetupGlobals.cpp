// The remote setup's links to the console and to the open sheet.
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"

CRemoteSetupConsole* g_pRemoteSetupConsole = nullptr;
CRemoteSetupSheetLink* g_pRemoteSetupSheet = nullptr;
