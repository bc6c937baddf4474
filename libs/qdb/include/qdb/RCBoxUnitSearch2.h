// Backup data sets ("<drive>\Qdb\BACKUP\<site id>"), played by the box-unit play thread.
#pragma once

#include "qdb/ReadController2.h"

class CRCBoxUnitSearch2 : public CReadController2
{
};
