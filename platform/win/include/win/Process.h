// Processes: start a program, wait for it (WaitForSingleObject on its handle), read its exit
// code, end it; list running processes. Started programs inherit no descriptor besides 0, 1
// and 2, and start with default signal handling.
//
// Finding the program: a name with a folder goes through win::NativePath; a bare name is looked
// for in the program folder (the station root), the current folder and then $PATH. A name ending
// in ".exe" that does not exist as given is also tried without it.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"
#include "win/Handle.h"
#include "win/Thread.h" // STILL_ACTIVE

#include <string>
#include <vector>

#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008
#define NORMAL_PRIORITY_CLASS 0x00000020

#define STARTF_USESHOWWINDOW 0x00000001

#define TH32CS_SNAPPROCESS 0x00000002

typedef struct _STARTUPINFOA
{
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA, STARTUPINFO, *LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct tagPROCESSENTRY32
{
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[MAX_PATH]; // the program's file name, without its folder
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;

// Starts a program. The command line is split as the Windows C run-time splits it; without an
// application name its first word names the program. hProcess is the process's waitable
// handle; hThread stands for its first thread and is signalled when the process ends. Close both.
BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                   LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                   DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                   LPSTARTUPINFO lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// Starts a program and lets it run; above 31 on success, else ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_BAD_EXE_FORMAT.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
// Opens a program with its parameters (operation "open" or null; others fail with
// SE_ERR_NOASSOC): lpFile is found as CreateProcess finds it and is the program's name as it
// stands (never joined into a line and split again), the parameters are split as a command
// line's words after the name are, and no shell reads them. Above 32 on success, else
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or ERROR_BAD_EXE_FORMAT as the handle's value.
#define SE_ERR_NOASSOC 31
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, INT nShowCmd);
#define ShellExecuteA ShellExecute
// STILL_ACTIVE while the process runs; a process ended by a signal other than through
// TerminateProcess gives 128 + the signal number.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetCurrentProcessId();

// Only TH32CS_SNAPPROCESS is supported. The snapshot handle is closed with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);

namespace win
{
// Splits a command line into words by the Windows C run-time's rules: blanks separate words,
// double quotes group, 2n backslashes before a quote give n backslashes, "" inside quotes
// gives a quote.
std::vector<std::string> CommandLineToArgs(const char* commandLine);

// Starts args[0] (a bare name is looked for in $PATH only) with the arguments as they stand, no
// command-line splitting and no shell, and lets it run; it is reaped when it ends. False when it
// cannot be started. Any thread.
bool StartDetached(const std::vector<std::string>& args);

// The same, keeping the process: its waitable handle (WaitForSingleObject, GetExitCodeProcess;
// the caller closes it), or null when it cannot be started. Any thread.
HANDLE StartProcess(const std::vector<std::string>& args);
} // namespace win
