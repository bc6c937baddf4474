// Settings of the station kept under HKEY_LOCAL_MACHINE "SOFTWARE\DAZ4\SETTINGS".
#pragma once

#include "win/WinTypes.h"

// The site password of new sites, command-line requests and web start: the setting
// "DefaultSitePassword" (decimal 0..65535), 8067 when it is not set or not valid.
WORD GetDefaultSitePassword();
