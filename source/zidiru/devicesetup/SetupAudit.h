// The audit record of the remote setup: written into the site's event log when the site asks for
// remote setup records (log options word at byte 12) and can take them.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

class CServiceManager;

// The level's name, "Zididi", this station's address, "Setup" and the message, through the given
// session; nothing without a session, when the site does not ask or cannot take it. TRUE when sent.
// User-interface thread.
BOOL WriteSetupAudit(CServiceManager* pSession, LPCSTR pszMessage);
// The same with the level's name given: any thread but the session's.
BOOL WriteSetupAudit(CServiceManager* pSession, const CString& strLevel, LPCSTR pszMessage);
// The setup user level's name for the audit records, as the console gives it. User-interface
// thread.
CString SetupAuditLevel();
