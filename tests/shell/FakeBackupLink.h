// The Backup dialog and the backup thread behind the console's Save, answered by the test, and
// the options dialog answered with its own OK.
#pragma once

#include "afx/Dialog.h"
#include "backup/SaveBackupLink.h"

#include <vector>

// The Backup dialog and backup thread as the console sees them: answers set by the test, calls
// recorded.
class FakeBackupLink : public CSaveBackupLink
{
public:
    INT_PTR RunBackupDialog(const tagDIALOGSETUP& setup, tagCHOICE* pChoice) override
    {
        setups.push_back(setup.nAllowedKinds);
        cameras = setup.nCameras;
        *pChoice = choice;
        return answer;
    }
    void CancelBackupDialog() override { ++cancels; }
    CString ReadClientInfo() override { return "CLIENT01"; }
    BOOL IsBackupProcess() override { return busy; }
    void StopBackup() override { ++stops; }
    int GetBackupType() override { return type; }
    void ShowBackupProgress() override { ++progress; }
    BOOL StartStationBackup(HWND, const tagPLAYDATAINFO&, CQIFManager*, BOOL,
                            const BACKUP_SCHEDULE3& request, const tagCHOICE*) override
    {
        ++stationBackups;
        stationRequest = request;
        return TRUE;
    }
    void RunCdFormatTool(HWND) override { ++cdTools; }

    tagCHOICE choice;
    INT_PTR answer = IDOK;
    std::vector<int> setups;
    BOOL busy = FALSE;
    int type = 0;
    int cameras = 0; // the cameras the last dialog was given
    int cancels = 0, stops = 0, progress = 0, stationBackups = 0, cdTools = 0;
    BACKUP_SCHEDULE3 stationRequest{};
};

// The options dialog answered with its own OK, so its check boxes are read.
inline void AnswerDialogsWithOk()
{
    AfxSetModalHook(
        [](CWnd& dialog)
        {
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return INT_PTR(IDOK);
        });
}
