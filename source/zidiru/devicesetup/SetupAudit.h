// The audit record of the remote setup: written into the site's event log when the site asks for
// remote setup records (log options word at byte 12) and can take them. User-interface thread.
#pragma once

#include "win/WinTypes.h"

class CServiceManager;

// The level's name, "Zididi", this station's address, "Setup" and the message, through the given
// session; nothing without a session, when the site does not ask or cannot take it. TRUE when sent.
BOOL WriteSetupAudit(CServiceManager* pSession, LPCSTR pszMessage);
