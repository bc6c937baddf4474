// The site list files the console keeps besides the site directory: the one-time conversion of
// the older lists ("\Data\SiteInfo.dat" of 92-byte LAN records, the modem site table
// "Data\conInfo.dbf") into the directory files, marked done by "\data\cflist.dat". A directory
// file that exists is never replaced by a conversion: it may hold groups the old lists never had.
// User-interface thread only.
#pragma once

#include "session/SiteInfo.h"

#include <string>
#include <vector>

namespace sitelists
{
constexpr const char* CONVERTED_FLAG = "\\data\\cflist.dat";
// A converted list's group takes this many characters of its name's text.
constexpr int GROUP_NAME_CHARS = 12;
} // namespace sitelists

// One site of the modem site table, texts as stored (blank-padded).
struct tagMODEMSITEROW
{
    std::string strCode;
    std::string strPhone;
    std::string strName;
    int nPassword = 0;
};

// The value of "\data\cflist.dat": 0 when the file is missing or shorter than 4 bytes.
int ReadSiteListFlag();

// The directory the older LAN list becomes: the group entry, then one site entry per 92-byte
// record (name, address, code, password and control port copied). FALSE, and the group entry
// alone, when the bytes are not whole records (no usable old list).
BOOL BuildLanSiteList(const std::string& oldList, const char* pszGroupName,
                      std::vector<tagSITECINFO>& entries);
// The directory the modem site table becomes: the group entry, then one site entry per row
// with trailing blanks removed and each text cut to its field.
void BuildPhoneSiteList(const std::vector<tagMODEMSITEROW>& rows, const char* pszGroupName,
                        std::vector<tagSITECINFO>& entries);

// Converts the older LAN list into "\data\LSiteCInfo.dat" unless that file exists, marks the
// conversion done, then converts the telephone list. 0, or -1 when the old list cannot be read
// or the directory cannot be written (the conversion is then tried again at the next start).
int ConvertLanSiteList();
// Converts the modem site table into "\data\PSiteCInfo.dat" unless that file exists. 0, or -1
// when the directory cannot be written.
int ConvertPhoneSiteList();
