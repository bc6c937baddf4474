// The backup planning files a fresh site holds: "BackupSchedule.dat" with two schedules of the
// day the site starts on, and "backupdisklist.dat" with its disks.
#pragma once

#include <ctime>
#include <vector>

// The schedule file in the current form, or in the older one (older sites).
std::vector<unsigned char> DefaultBackupSchedule(time_t now, bool older);
std::vector<unsigned char> DefaultBackupDiskList();
