// Makes the play thread of a search source over a data set on a drive of the station: the one
// place that knows every kind of local play thread.
#pragma once

#include "playthreads/PlayThreadLocal.h"

#include <memory>

// The play thread of a search source (0 backup data, 1 a removable disk, 2 the station's stored
// live pictures, 3 kept remote-search data) over the data set's folder, as the console makes it
// after the search source choice; null for another source type. Whether it may start is
// IsReadControllerCreate's. User-interface thread.
std::unique_ptr<CPlayThreadLocal> CreatePlayThreadLocal(int nSourceType, CPlaybackConsole* pConsole,
                                                        LPCSTR pszFolder, const GUID& suid,
                                                        const CQIFManager* pSiteInfo);
