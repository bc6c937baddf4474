// The station's site directory files: the LAN and telephone directories of 204-byte entries,
// the flat list of LAN sites, and the auto-connect site of each directory. Groups own the site
// entries that follow them up to the next group entry. All paths are under the working folder.
// UI thread only.
#pragma once

#include "session/SiteInfo.h"

#include <string>
#include <vector>

namespace sitefiles
{
constexpr const char* LAN_DIRECTORY = "\\data\\LSiteCInfo.dat";
constexpr const char* PHONE_DIRECTORY = "\\data\\PSiteCInfo.dat";
constexpr const char* LAN_SITE_LIST = "\\Data\\SiteInfo.dat";
constexpr const char* LAN_AUTO_CONNECT = "\\data\\LSiteCInfoD.dat";
constexpr const char* PHONE_AUTO_CONNECT = "\\data\\PSiteCInfoD.dat";
constexpr const char* AUTO_LOGIN = "\\Data\\AutoLogin.dat";

// Ports a site entry leaves unset (0) are connected on these.
constexpr WORD DEFAULT_CONTROL_PORT = 8080;
constexpr WORD DEFAULT_VIDEO_PORT = 8081;
constexpr WORD DEFAULT_USER_MGMT_PORT = 8082;
} // namespace sitefiles

// How reading a directory file went.
enum class SiteFileState
{
    Read,    // read whole (possibly without entries)
    Missing, // no file, or an empty one
    Damaged, // exists but cannot be read or its length is not whole entries: keep it
};

// Reads a directory file (a program path) into entries, all kinds kept in file order. The
// result is the number of site entries, or -1 for a missing, empty or unreadable file, which
// leaves entries empty. pState (optional) tells a damaged file from a missing one.
int ReadSiteDirectory(const std::string& designPath, std::vector<tagSITECINFO>& entries,
                      SiteFileState* pState = nullptr);

// Replaces a directory file by the entries (all kinds, in order) in one step; a LAN directory
// is followed by "\Data\SiteInfo.dat" with the site records of its site entries. 0, or -1 when
// a save failed (the old file then stays whole).
int WriteSiteTreeFile(const std::vector<tagSITECINFO>& entries, BOOL bPhone);

// The auto-connect site of the LAN (bLanMode TRUE) or telephone directory: a file of exactly one
// entry; any other length counts as none.
BOOL LoadAutoConnectSite(tagSITECINFO* pSite, BOOL bLanMode);
BOOL SaveAutoConnectSite(const tagSITECINFO& site, BOOL bLanMode);
void DeleteAutoConnectSite(BOOL bLanMode);

// Same-site rule: the same entry, or equal kind, name, address, code, password and control port.
BOOL CompareSiteRecords(const tagSITECINFO& a, const tagSITECINFO& b);

// The nearest group entry at or before index, -1 when none.
int FindGroupOf(const std::vector<tagSITECINFO>& entries, int nIndex);

// Copies text into a fixed NUL-terminated field, cut to the field, the rest zeroed.
template <size_t N> void SetField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::memcpy(field, text, strnlen(text, N - 1));
}
// The text of a field up to its NUL (or its end when a file left no NUL).
template <size_t N> std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}
