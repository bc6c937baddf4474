// Frame records as sites older than "4.030" send them (tagBOX_INDEX head), made from the newer
// records of the simulated cameras, for a simulator that plays such a site.
#pragma once

#include "win/WinTypes.h"

#include <vector>

// The older form of a newer frame record. False when the record is not a valid one.
bool MakeOlderRecord(const BYTE* pRecord, DWORD dwLength, std::vector<BYTE>& older);
