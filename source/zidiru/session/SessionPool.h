// The session pool's globals: the current slot's session and site data and the slots in use.
#pragma once

class CServiceManager;
class CSiteContext;

extern CServiceManager* g_pServiceManager;
extern CSiteContext* g_pSiteContext;
extern int g_nCurrentSite; // -1 when no session exists
extern int g_nLastSite;    // highest slot in use, -1 when none
