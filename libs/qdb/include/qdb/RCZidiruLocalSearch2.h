// Site recordings kept by earlier remote searches ("<drive>\Qdb\REMOTESEARCH\<site id>"),
// played by the local kept-data play thread.
#pragma once

#include "qdb/ReadController2.h"

class CRCZidiruLocalSearch2 : public CReadController2
{
public:
    // The site's id is that of the site information (the folder's own).
    int Create(LPCSTR pszFolder, const CQIFManager* pSiteInfo);
};
