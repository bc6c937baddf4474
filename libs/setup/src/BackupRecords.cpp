/*
 * Copies an AVI option record out of and into a schedule at one fixed byte offset, using memcpy so
 * that its alignment does not matter.
 */
#include "setup/BackupRecords.h"

#include <cstring>

tagBACKUP_AVIOPTION GetBackupAviOption(const BACKUP_SCHEDULE3& schedule)
{
    tagBACKUP_AVIOPTION option{};
    std::memcpy(&option, reinterpret_cast<const BYTE*>(&schedule) + BACKUP_AVI_OPTION_OFFSET,
                sizeof option);
    return option;
}

void SetBackupAviOption(BACKUP_SCHEDULE3& schedule, const tagBACKUP_AVIOPTION& option)
{
    tagBACKUP_AVIOPTION wire = option;
    // The stored copy carries a zero dwStateRef, whatever the caller passed.
    wire.dwStateRef = 0;
    std::memcpy(reinterpret_cast<BYTE*>(&schedule) + BACKUP_AVI_OPTION_OFFSET, &wire, sizeof wire);
}
