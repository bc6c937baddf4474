// What the backup dialogs ask of the console, which implements it: the model name their message
// boxes carry, what is being played, the kind of the last backup started from the dialog, and
// a watch on the CD writing tool its buttons started.
#pragma once

#include "playengine/QThreadPlay.h"
#include "win/WinTypes.h"

#include <string>

class CBackupConsole
{
public:
    virtual ~CBackupConsole() = default;
    // UI thread.
    virtual std::string GetModelName() = 0;
    // The current play thread's data; FALSE when nothing is played.
    virtual BOOL GetPlayDataInfo(tagPLAYDATAINFO* pInfo) = 0;
    // Read when a backup ends: only a time backup starts the CD tool.
    virtual void SetLastBackupKind(int nKind) = 0;
    // Takes the process handle of a CD writing job the dialog started (CD_JOB_...) and tells
    // the operator when it failed.
    virtual void WatchCdTool(HANDLE hProcess, int nJob) = 0;
};
