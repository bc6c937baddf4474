// Small files of the remote setup kept as fixed blocks of bytes (rights records, site files), and
// the local copies of the site's password files. User-interface thread.
#pragma once

#include "win/WinTypes.h"

#include <string>
#include <vector>

// TRUE when the file opened; reads up to the length (a short file leaves the rest as it was).
BOOL ReadBlockFile(std::string strPath, void* pBuffer, DWORD dwLength);
// Writes a temporary file and renames it over the path; TRUE when all of it was written. The
// site's password and rights files are written for their owner alone (0600).
BOOL WriteBlockFile(std::string strPath, const void* pBuffer, DWORD dwLength);
BOOL ReadTwoBlocksFile(std::string strPath, void* pBuffer1, DWORD dwLength1, void* pBuffer2,
                       DWORD dwLength2);
BOOL WriteTwoBlocksFile(std::string strPath, const void* pBuffer1, DWORD dwLength1,
                        const void* pBuffer2, DWORD dwLength2);
void ZeroBuffer(void* pBuffer, DWORD dwLength);
void CopyBuffer(void* pDestination, const void* pSource, DWORD dwLength);

// The most a downloaded setup file is read with: the site files of the remote setup are a few
// hundred bytes; a larger one is no setup file and is refused unread.
constexpr DWORD MAX_SETUP_FILE_SIZE = 0x10000;
// Reads a site file just downloaded into the remote folder whole, when it holds dwLeast to dwMost
// bytes. One of another size, or that does not read, is refused with a line naming it and its
// size, and deleted: a download that is not used takes no room on the station.
BOOL ReadSiteFile(const std::string& strPath, DWORD dwLeast, DWORD dwMost,
                  std::vector<BYTE>& bytes);
// Deletes a downloaded site file that is not used (a missing one is no error).
void DiscardSiteFile(const std::string& strPath);

// A setup user level's rights: one byte per function, nonzero = allowed.
constexpr DWORD RIGHTS_SIZE = 14;
// Reads a downloaded rights file ("PSUser1.Dat", "PSUser2.Dat") of exactly RIGHTS_SIZE bytes;
// anything else is refused and deleted (ReadSiteFile), and the record is all zero (no rights).
BOOL ReadRightsFile(const std::string& strPath, BYTE (&abRights)[RIGHTS_SIZE]);

// Site files that hold passwords or rights; their local copies live only while the remote setup
// needs them.
extern const char* const SITE_PASSWORD_FILE; // "DPassword.ini"
extern const char* const SITE_PASSWORD_DATA; // "DPassword.dat"
extern const char* const SITE_LEVEL2_RIGHTS; // "PSUser1.Dat"
extern const char* const SITE_LEVEL3_RIGHTS; // "PSUser2.Dat"
// Deletes the local copies of all four from the folder (a missing one is no error).
void DeleteLocalPasswordFiles(const std::string& strRemoteFolder);
// Deletes them from every site's folder of the station: at start-up and at the program's end,
// whatever ended the remote setup that fetched them.
void DeleteStationPasswordCopies();
