// The program password gate, consulted by the start-up and by the local setup's "Password
// change" button.
#pragma once

#include "win/WinTypes.h"

// TRUE when the station has no program password, or the operator gave it.
BOOL CheckProgramPassword();
