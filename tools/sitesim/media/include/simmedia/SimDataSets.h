// Data sets as a station finds them on a drive, for tests, benchmarks and the demo: one site's
// folder per kind, under the drive's "Qdb" folder as the search source choice looks for it.
//
//   BACKUP        <drive>/Qdb/BACKUP/<site id>        backup data
//   Qdb           <drive>/Qdb/<site id>               a recorder's removable disk
//   NOWSCREEN     <drive>/Qdb/NOWSCREEN/<site id>     live pictures the station stored (written
//                                                     by the station's own now-screen store)
//   REMOTESEARCH  <drive>/Qdb/REMOTESEARCH/<site id>  site recordings kept from remote searches
//
// Each holds "qsinfo.qif" (the site's id, code and zone) and one box per recorded day, the forms
// of the index box files taking turns (0x100, 0x200, 0x300; the now-screen store writes 0x300).
// A recorded day is day 1 to nDaysPerMonth of nMonths months from the start month; on it camera c
// records nSeconds seconds from 10:00 + c minutes of the site's (UTC) clock at nFps pictures a
// second, real H.264 (CIF, a key frame every 10 pictures, stamped as the simulated cameras are),
// with sound frames of a quarter second (16-bit PCM tone) back to back before the pictures of
// the same time when bSound.
#pragma once

#include "qdb/QDBFormat.h"

#include <string>
#include <vector>

struct SimDataSetOptions
{
    int nCameras = 2;
    int nMonths = 3;
    int nDaysPerMonth = 2;
    int nSeconds = 20;
    int nFps = 5;
    bool bSound = true;
    // The first recorded month (its first day at 00:00 UTC).
    int nStartYear = 2026;
    int nStartMonth = 9;
};

// The kinds by name, as the command line gives them.
const std::vector<std::string>& SimDataSetKinds();
// The site id of a kind's data set (its folder's name is it as text).
GUID SimDataSetSUID(const std::string& kind);
// The folder of a kind's data set under a drive root.
std::string SimDataSetFolder(const std::string& kind, const std::string& driveRoot);

// Writes a kind's data set under the drive root (a Linux folder). False with *pError.
bool WriteSimDataSet(const std::string& kind, const std::string& driveRoot,
                     const SimDataSetOptions& options, std::string* pError);
