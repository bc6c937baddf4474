// What the site information page tells of the station's own computer: its drives, the user the
// program runs as and the machine's name, its system, processor and memory. Only questions to
// the system, none of which changes anything; any thread.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

#include <vector>

// One drive of the station as its list tells it.
struct tagSTATIONDRIVE
{
    char cLetter = 'C';
    UINT nType = 0;           // DRIVE_REMOVABLE, DRIVE_FIXED...
    BOOL bSpaceKnown = FALSE; // a fixed drive's space was told
    ULONGLONG ullTotal = 0;   // bytes
    ULONGLONG ullFreeAll = 0; // bytes free, those kept from the user included
};

// The drives A to Z the system has, each with its kind (and its space, for a fixed one).
std::vector<tagSTATIONDRIVE> GetStationDrives();
// The list's lines of one drive: its letter, then what kind of drive it is or, for a fixed one,
// its total and free space in MB; none for a drive of a kind the list does not show.
std::vector<CString> StationDriveLines(const tagSTATIONDRIVE& drive);

// The user's name, the computer's name, then "Product ID : " and the product's name.
CString StationUserAndComputer(LPCSTR pszProductId);
// "SYSTEM :" with the system's family and version.
CString StationSystemText();
// "COMPUTER :" with the processor and the memory.
CString StationComputerText();

// The family a system's platform id (and minor version) names; "Unknown" for any other.
CString SystemFamilyName(DWORD dwPlatformId, DWORD dwMinorVersion);
// The processor a processor type names; "Unknown" for any other.
CString ProcessorName(DWORD dwProcessorType);
