#include "shell/ProgramPassword.h"

BOOL CheckProgramPassword()
{
    return TRUE;
}
