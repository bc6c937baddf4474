// The CD writing tool. A packet-writing program the station has installed, found by its
// application path in the registry (value "Path" of the key "DIRECTCD.EXE", "DrgToDsc.exe" or
// "InCD.EXE" under HKLM "Software\Microsoft\Windows\CurrentVersion\App Paths"), is started
// and its window raised for the operator to work in. Where none of them is installed the
// station's own writer does the work: xorriso on the drive that the registry value "CdWriter"
// of HKLM "SOFTWARE\DAZ4\SETTINGS" names (default "/dev/sr0"; "stdio:<file>" writes an image
// file). Programs are started without a shell, each argument whole, and run on while the
// station goes on. A CD drive letter ($NORVALE_DRIVE_X "cdrom:<folder>") is the folder where a
// backup onto it is gathered before it goes onto the disc; the files stay there.
#pragma once

#include "afx/Wnd.h"
#include "setup/BackupRecords.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

// What a start of the tool came to.
struct CdToolStart
{
    enum Result
    {
        PACKET_TOOL, // a packet-writing program is installed: the operator works in it
        STARTED,     // the own writer runs: hProcess, to be waited on and closed
        MISSING,     // no packet-writing program, and xorriso is not installed
        FAILED,      // the own writer could not be started, or had nothing to write
    };
    Result result = MISSING;
    HANDLE hProcess = nullptr;
};

// The own writer's jobs.
enum CdJob : int
{
    CD_JOB_FORMAT = 1,
    CD_JOB_EJECT = 2,
    CD_JOB_WRITE = 3,
};

// How a job of the own writer ended.
enum class CdJobEnd
{
    DONE,
    FAILED,
    MISSING,
};

// "Format CDR/CDRW": a packet-writing program is started or raised; without one, xorriso
// blanks a rewritable disc as it needs. UI thread.
CdToolStart RunCdFormatTool(CWnd* pWnd);
// The end of a time backup onto CD drive cDrive: the same routine; without a packet-writing
// program, xorriso adds the backup's files (Linux paths in the drive's folder) onto the disc in
// a new session, at their places in the folder, keeping what the disc holds. UI thread.
CdToolStart RunCdFormatTool(CWnd* pWnd, char cDrive, const std::vector<std::string>& files);

// "Incd Eject": a running packet-writing program is asked to eject the disc; where none is
// installed, xorriso ejects it. UI thread.
CdToolStart RunCdEjectTool();

// TRUE when a finished backup is one to write onto a disc: a time backup whose medium is a CD
// drive.
BOOL IsCdBackup(int nLastBackupKind, const BACKUP_SCHEDULE3& schedule);

// Tells of a job of the own writer: a log line, and for one not done a message box owned by
// hOwner; a backup that did not reach the disc is named where it stays. UI thread.
void ReportCdJob(HWND hOwner, const std::string& strCaption, int nJob, char cDrive, CdJobEnd end);

// The own writer's command lines (program first), for the tests; empty when xorriso is not
// installed or a backup has no file in the drive's folder.
std::vector<std::string> CdFormatCommand();
std::vector<std::string> CdWriteCommand(char cDrive, const std::vector<std::string>& files);
std::vector<std::string> CdEjectCommand();
