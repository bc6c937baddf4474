// CSaveBackupLink: what the console's Save command and its backup animation ask of the Backup
// dialog and of the station's backup thread, which belong with the backups. The console holds
// one link (none: the station offers no backups, and Save does nothing). User-interface thread.
#pragma once

#include "afx/String.h"
#include "setup/BackupRecords.h"
#include "win/Time.h"
#include "win/WinTypes.h"

#include <string>

class CQIFManager;
struct tagPLAYDATAINFO;

class CSaveBackupLink
{
public:
    // The kinds the Backup dialog may offer (bits) and the kind it returns.
    static constexpr int ALLOW_PICTURE = 1;
    static constexpr int ALLOW_BACKUP = 2;
    static constexpr int ALLOW_AVI = 4;
    enum : int
    {
        KIND_PICTURE = 0,
        KIND_BACKUP = 1,
        KIND_AVI = 2
    };
    static constexpr int CAMERA_TITLES = 32;
    // The compressor choice for none.
    static constexpr int NO_COMPRESSOR = 99;

    // What the dialog opens with.
    struct tagDIALOGSETUP
    {
        TIME_ZONE_INFORMATION zone; // the played site's
        SYSTEMTIME playPosition;    // in that zone
        std::string astrTitles[CAMERA_TITLES];
        int nCameras = CAMERA_TITLES; // the site's cameras: titles beyond them get no box
        BOOL bRemoteSite;             // the current session is connected
        int nAllowedKinds;            // ALLOW_* bits
    };
    // What the dialog's OK gives back.
    struct tagCHOICE
    {
        int nKind = KIND_PICTURE;
        BACKUP_SCHEDULE3 request{}; // the span, the destination drive "%c:" at 164...
        int nAviWidth = 0;
        int nAviHeight = 0;
        int nAviSize = 0;          // the size choice (menu position)
        std::string strCompressor; // the compressor's name
        int nCompressor = NO_COMPRESSOR;
    };

    virtual ~CSaveBackupLink() = default;
    // Runs the Backup dialog modally; IDOK with the choice filled.
    virtual INT_PTR RunBackupDialog(const tagDIALOGSETUP& setup, tagCHOICE* pChoice) = 0;
    // Ends an open Backup dialog as Cancel would (the played site went away).
    virtual void CancelBackupDialog() = 0;
    // The first 8 bytes of the station's client information file, as text.
    virtual CString ReadClientInfo() = 0;
    // The backup thread: a backup runs; stop it; the kind of the running one (1: a backup of
    // recorded data, whose progress window the animation's double click shows).
    virtual BOOL IsBackupProcess() = 0;
    virtual void StopBackup() = 0;
    virtual int GetBackupType() = 0;
    virtual void ShowBackupProgress() = 0;
    // Starts the station's own backup of the played data: the request record as Save filled
    // it, and for an AVI backup the dialog's AVI choices (null: recorded data). bPlainText is
    // FALSE for the one language whose texts the backup writes in its own encoding. FALSE when
    // the backup thread refused.
    virtual BOOL StartStationBackup(HWND hConsole, const tagPLAYDATAINFO& data,
                                    CQIFManager* pSiteInfo, BOOL bPlainText,
                                    const BACKUP_SCHEDULE3& request, const tagCHOICE* pAvi) = 0;
    // The CD writing tool the Backup dialog chose, run when the backup animation ends.
    virtual void RunCdFormatTool(HWND hWnd) = 0;
};
