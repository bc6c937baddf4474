// Identifiers of the main program's resources: string table entries, dialog templates, icons.
#pragma once

// String table (and the remote setup's texts of it)
#include "devicesetup/SetupResource.h"
#define IDS_SEARCH_MIN_VERSION 61213 // sites from this version on offer the newer search
#define IDS_VERSION_4050 64738       // sites from this version on offer the newer save kinds
#define IDS_LANGUAGE_FILE 64585      // the language file of the user's interface language

// Dialog templates
#define IDD_WAIT_POPUP 96
#define IDD_MAIN_CONSOLE 102
#define IDD_PROGRAM_PASSWORD 110
// IDD_POPUP_BUTTON_MENU (123) is declared with the popup menu (live/PopupButtonMenu.h).

// Timers of the console
#define TIMER_STARTUP_CONNECT 301
