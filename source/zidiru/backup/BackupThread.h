// The station's backup thread: the recorded-data library's backup with a warning to the operator
// when copying fails and the played site's information copied into the backup, so the backed-up
// data set can be searched later like any other.
#pragma once

#include "qdb/QThreadBackup.h"

#include <string>

class CBackupThread : public CQThreadBackup
{
public:
    // strCaption: the caption of the warning (the OEM profile's model name).
    explicit CBackupThread(std::string strCaption = {});
    // Stops a running backup and waits for it.
    ~CBackupThread() override;

protected:
    // Backup thread. State 5 (copy failure) shows a warning owned by the owner window and waits
    // until the operator closes it; nothing is shown once a stop was asked for.
    int OnStateChange(int nState) override;
    int OnBackupHook(void* pArg) override;
    // Backup thread. Copies "qsinfo.qif" of the played data set over the destination's; FALSE
    // when it could not, which fails the backup.
    BOOL CopySiteInfoFile(char** ppszDestination) override;

private:
    // The warning of a failed copy; a full medium is named with the space needed and free.
    std::string CopyFailureText() const;

    std::string m_strCaption;
};
