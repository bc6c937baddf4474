// Win32 file, folder, profile (INI) and drive calls over Linux files. Every path goes through
// win::NativePath, so the program's Windows-style paths work as they stand.
//
// File handles live in the kernel-object table: CloseHandle closes them. Share modes are
// accepted and not enforced. Bare INI file names (no folder) resolve in the Windows folder
// (GetWindowsDirectory), as Win32 does; the program names its own INI files with ".\".
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"
#include "win/Handle.h"
#include "win/Path.h"

#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define GENERIC_EXECUTE 0x20000000
#define GENERIC_ALL 0x10000000

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100

#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// With a file handle, Offset/OffsetHigh give the position of a read or write; the call itself
// completes before it returns and sets hEvent when there is one.
typedef struct _OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union
    {
        struct
        {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        PVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA, WIN32_FIND_DATA, *LPWIN32_FIND_DATA;

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                     DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);

// File mappings. A mapping keeps its file open; its views stay valid after both handles are
// closed, until UnmapViewOfFile. Only mappings that never write to the file are offered:
// PAGE_READONLY and PAGE_WRITECOPY, viewed with FILE_MAP_READ or FILE_MAP_COPY (private pages:
// what is written into a copy view stays in this process). Unnamed only; the size is at most the
// file's (0: the whole file), never growing it. A view's offset is a multiple of the page size
// (SYSTEM_INFO's dwPageSize) and the view lies inside the mapping's size.
// A file must be replaced by a new file and a rename, never cut short in place, while a view of
// it may live: touching a page past the file's new end would end the process (SIGBUS).
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004

HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
                         DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);

BOOL DeleteFile(LPCSTR lpFileName);
BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
inline BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL bFailIfExists)
{
    return CopyFile(from, to, bFailIfExists);
}
// Fails with ERROR_ALREADY_EXISTS when the target exists; moves across drives too.
BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
inline BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa)
{
    return CreateDirectory(path, sa);
}
BOOL RemoveDirectory(LPCSTR lpPathName);
DWORD GetFileAttributes(LPCSTR lpFileName);
// FILE_ATTRIBUTE_READONLY takes the write permission away; other attributes are accepted.
BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes);

// Makes a new empty file "<folder>\<prefix, at most 3 characters><4 hex digits>.TMP" with a
// name not yet taken and writes its path (at most MAX_PATH bytes) to lpTempFileName. uUnique 0
// asks for that; another value only formats the name with it and creates nothing. Returns the
// number used, 0 on failure (folder missing, path too long, every name taken).
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
inline UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out)
{
    return GetTempFileName(path, prefix, unique, out);
}

// Wildcards * and ? match without regard to case; "*.*" matches every name. Folders other than
// a drive's root also list "." and "..", as on Win32. Names come in order, ignoring case.
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// The current folder as a Linux path without a trailing separator.
DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectory(LPCSTR lpPathName);
// The program's path: the station root, a backslash and the program's name, so code that cuts
// the name off at the last backslash gets the program folder.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// "C:\WINDOWS" and "C:\WINDOWS\system32", created when missing: folders of drive C, so code that
// compares their drive with another drive's gets the design's answer.
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize);
inline UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return GetWindowsDirectory(lpBuffer, uSize);
}
inline UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return GetSystemDirectory(lpBuffer, uSize);
}

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// A null key removes the section, a null value removes the key.
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName);

BOOL GetDiskFreeSpaceEx(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                        PULARGE_INTEGER lpTotalNumberOfBytes,
                        PULARGE_INTEGER lpTotalNumberOfFreeBytes);
// Counts in clusters of 8 sectors of 512 bytes, each count at most 0xFFFFFFFF.
BOOL GetDiskFreeSpace(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);
inline BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD spc, LPDWORD bps, LPDWORD freeClusters,
                              LPDWORD totalClusters)
{
    return GetDiskFreeSpace(root, spc, bps, freeClusters, totalClusters);
}
// Drive C always; another letter when its folder exists (see win/Path.h for the drive map).
DWORD GetLogicalDrives();
// "c:\" strings one after the other, ending with an empty one.
DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer);
UINT GetDriveType(LPCSTR lpRootPathName);

// C run-time helpers of the same family.
int _mkdir(const char* dirname);
// Splits a Windows-style path into drive, folder (with its trailing separator), name and
// extension; any part may be null. Parts are cut to _MAX_DRIVE, _MAX_DIR, _MAX_FNAME, _MAX_EXT.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
