// Ids of the texts in the program's own string table that the remote setup shows or compares
// with; the console serves them (CRemoteSetupConsole::LoadResString), the shell registers them.
#pragma once

#define IDS_VERSION 61207              // the program's version text
#define IDS_ICON_FILE 61208            // the icon file in the program folder
#define IDS_VERSION_4010_PATCH1 61211  // the motion page hides its older rows above this version
#define IDS_HARDWARE_SEND_FAILED 65258 // the older hardware page's failed send
