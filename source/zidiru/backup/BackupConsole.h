// What the backup dialogs ask of the console, which implements it: the model name their message
// boxes carry, what is being played and the kind of the last backup started from the dialog.
#pragma once

#include "playengine/QThreadPlay.h"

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
};
