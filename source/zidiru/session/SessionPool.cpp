#include "session/SessionPool.h"

CServiceManager* g_pServiceManager = nullptr;
CSiteContext* g_pSiteContext = nullptr;
int g_nCurrentSite = -1;
int g_nLastSite = -1;
