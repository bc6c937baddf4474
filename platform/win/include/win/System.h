// What the program asks of the system about itself: version, code page, the user's language,
// and run-time libraries. There are no Windows libraries here: LoadLibrary finds none, so the
// callers take the path they have for a library that is missing.
#pragma once

#include "win/WinError.h"
#include "win/WinTypes.h"

typedef WORD LANGID;
typedef INT_PTR(WINAPI* FARPROC)();

#define PRIMARYLANGID(lgid) (WORD(lgid) & 0x3ff)
#define LANG_ENGLISH_US 1033

// A system of the NT family (high bit clear), version 6.1.
DWORD GetVersion();
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize; // set by the caller
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128]; // service pack text, empty when none
} OSVERSIONINFOA, OSVERSIONINFO, *LPOSVERSIONINFOA, *LPOSVERSIONINFO;

// The same system as GetVersion, on the NT platform without a service pack; FALSE when the
// caller's size is not that of the structure.
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
#define GetVersionEx GetVersionExA

#define PROCESSOR_INTEL_386 386
#define PROCESSOR_INTEL_486 486
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_MIPS_R4000 4000
#define PROCESSOR_ALPHA_21064 21064
#define PROCESSOR_AMD_X8664 8664

typedef struct _SYSTEM_INFO
{
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType; // PROCESSOR_AMD_X8664 on this machine's processors
} SYSTEM_INFO, *LPSYSTEM_INFO;
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
// Any thread: the processors this process may run on (its affinity, as `taskset` narrows it),
// at least 1; for sizing the program's own thread pools.
int GetUsableProcessorCount();

typedef struct _MEMORYSTATUS
{
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent in use
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
} MEMORYSTATUS, *LPMEMORYSTATUS;
// nNumber x nNumerator / nDenominator through a 64-bit product, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// The machine's physical memory.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);

// Any thread. The name of the user the program runs as (the passwd entry of its effective user).
// *pcbBuffer: the buffer's size in characters; on success the characters written, the
// terminator included. A buffer too small: FALSE with ERROR_INSUFFICIENT_BUFFER and *pcbBuffer
// the size needed. A user without a passwd entry: FALSE with ERROR_NONE_MAPPED.
BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer);
// Any thread. The machine's host name. *nSize: the buffer's size in characters; on success the
// characters written, the terminator not included. A buffer too small: FALSE with
// ERROR_BUFFER_OVERFLOW and *nSize the size needed, the terminator included.
BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize);

// The station's ANSI code page, in which the sites keep their records' texts (949 Korean, 932
// Japanese, 1252 Western...): the registry value "ACP" under HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Nls\CodePage", where Windows keeps it, read once (a number
// as text or a DWORD); 65001 (UTF-8) without it or when the system cannot convert that code
// page. win/CodePage.h converts texts of it.
UINT GetACP();
// The user's interface language from the locale (LC_ALL, LC_MESSAGES, LANG): "ko_KR" is 1042,
// "de_AT" 3079...; US English (1033) when the locale names none that is known.
LANGID GetUserDefaultUILanguage();

// Always null with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
#define LoadLibrary LoadLibraryA
// Always null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
