// The CD writing tool: the station prepares and writes discs with the system's xorriso and
// ejects them with eject, started as programs of their own (no shell) that run on while the
// station goes on. The disc writer is the registry value "CdWriter" of
// HKLM "SOFTWARE\DAZ4\SETTINGS" (default "/dev/sr0"; "stdio:<file>" writes an image file). A
// CD drive letter ($NORVALE_DRIVE_X "cdrom:<folder>") is the folder where what goes onto the
// disc is gathered. A tool that is not installed is passed over silently.
#pragma once

#include "afx/Wnd.h"
#include "setup/BackupRecords.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

// "Format CDR/CDRW" (cDrive 0): blanks or formats a rewritable disc as it needs. After a time
// backup onto CD drive cDrive: the drive's gathered folder is added onto the disc. UI thread. The
// started tool's process handle (to wait on; the caller closes it), or null when no tool was
// started.
HANDLE RunCdFormatTool(CWnd* pWnd, char cDrive = 0);

// "Incd Eject": ejects the disc. UI thread. The process handle as above, or null.
HANDLE RunCdEjectTool();

// TRUE when a finished backup is one to write onto a disc: a time backup whose medium is a CD
// drive.
BOOL IsCdBackup(int nLastBackupKind, const BACKUP_SCHEDULE3& schedule);

// The command lines the tools are started with (program first), for the tests; empty when the
// program is not installed.
std::vector<std::string> CdFormatCommand(char cDrive);
std::vector<std::string> CdEjectCommand();
