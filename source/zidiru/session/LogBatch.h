// A page of the site's event log as the session hands it to the log window.
#pragma once

#include "protocol/SiteLog.h"

// One page of log records for the log window, with its own copy of the records.
struct tagLOGBATCH
{
    int32_t nReserved;
    int32_t nCount; // records in pRecords
    int32_t nTotal; // records matching the query
    tagSITELOG* pRecords;
};

// Frees a batch and its records.
void FreeLogBatch(tagLOGBATCH* pBatch);
