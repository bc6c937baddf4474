// A recorder's removable disk ("<drive>\Qdb\<site id>") and the live pictures the station
// stored ("<drive>\Qdb\NOWSCREEN\<site id>"), played by the backup-drive play thread.
#pragma once

#include "qdb/ReadController2.h"

class CRCBackupDriveSearch2 : public CReadController2
{
};
