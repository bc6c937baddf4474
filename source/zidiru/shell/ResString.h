// Texts of the program's own string table, by id: the few texts that come from the resources
// rather than the language file (the language file's name, the icon file, the version).
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

// The text of the id in the user's interface language (else US English); empty when the string
// table has no such id.
CString LoadResString(UINT nID);
