// Operating-system version gate the controls library calls on entry; on this platform every
// supported system passes, so the check has nothing to do.
#pragma once

class COSV
{
public:
    static void VersionCheck();
};
