/*
 * Turns two older site lists, one of fixed-size LAN records and one a modem site table, into the
 * directory files. ConvertLanSiteList runs the whole sequence: LAN directory, marker, then the
 * telephone list through ConvertPhoneSiteList. The Convert functions read and write the files,
 * while the Build functions between them only fill a vector, with the group entry first and the
 * sites after it.
 */
#include "shell/SiteListFiles.h"

#include "lang/LangManager.h"
#include "sites/ConInfo.h"
#include "sites/SiteFiles.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// The marker's value once the old lists are converted.
constexpr int32_t CONVERTED = 1;

bool FileExists(const char* designPath)
{
    // Only a file that is certainly not there counts as missing: one that cannot be looked at
    // may be the operator's directory.
    std::error_code error;
    const bool exists = std::filesystem::exists(win::NativePath(designPath), error);
    return exists || error;
}

// A null name becomes an empty one, and a long name keeps its first GROUP_NAME_CHARS characters:
// "Remote Site List" becomes "Remote Site " with 12.
tagSITECINFO GroupEntry(const char* pszGroupName)
{
    tagSITECINFO group{};
    group.nKind = tagSITECINFO::KIND_GROUP;
    const std::string name(pszGroupName ? pszGroupName : "");
    SetField(group.site.szName, name.substr(0, sitelists::GROUP_NAME_CHARS).c_str());
    return group;
}

std::string TrimRight(std::string text)
{
    // For "AB  " the last non-blank is at 1, so the text is erased from 2 on; a text of blanks
    // alone becomes empty.
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

CString GroupName()
{
    return CLangManager::LoadString("_IDS_STR_REMOTESITE");
}
} // namespace

int ReadSiteListFlag()
{
    int32_t value = 0;
    if (std::FILE* f = std::fopen(win::NativePath(sitelists::CONVERTED_FLAG).c_str(), "rb"))
    {
        // A file of 1 to 3 bytes may already have filled part of value, so it is set back to 0.
        if (std::fread(&value, sizeof value, 1, f) != 1)
            value = 0;
        std::fclose(f);
    }
    return value;
}

BOOL BuildLanSiteList(const std::string& oldList, const char* pszGroupName,
                      std::vector<tagSITECINFO>& entries)
{
    entries.assign(1, GroupEntry(pszGroupName));
    // With 92-byte records, 184 bytes give two sites, while 185 bytes give none. The group entry
    // is already in place, so the caller has a valid list either way.
    if (oldList.empty() || oldList.size() % sizeof(tagSITEINFO) != 0)
        return FALSE;
    for (size_t at = 0; at < oldList.size(); at += sizeof(tagSITEINFO))
    {
        tagSITEINFO old;
        // Copied out because a record inside the string's bytes need not be aligned for
        // tagSITEINFO.
        std::memcpy(&old, oldList.data() + at, sizeof old);
        // Zeroed first, so fields the old record does not supply stay 0.
        tagSITECINFO entry{};
        entry.nKind = tagSITECINFO::KIND_SITE;
        entry.site.wControlPort = old.wControlPort;
        entry.site.wPassword = old.wPassword;
        // Texts of the old file need not end inside their fields: each is cut to its field.
        SetField(entry.site.szName, FieldText(old.szName).c_str());
        SetField(entry.site.szAddress, FieldText(old.szAddress).c_str());
        SetField(entry.site.szSiteCode, FieldText(old.szSiteCode).c_str());
        // The directory shows and edits the address as typed: the old list's address.
        SetField(entry.szHost, entry.site.szAddress);
        entries.push_back(entry);
    }
    return TRUE;
}

void BuildPhoneSiteList(const std::vector<tagMODEMSITEROW>& rows, const char* pszGroupName,
                        std::vector<tagSITECINFO>& entries)
{
    entries.assign(1, GroupEntry(pszGroupName));
    for (const tagMODEMSITEROW& row : rows)
    {
        tagSITECINFO entry{};
        entry.nKind = tagSITECINFO::KIND_SITE;
        SetField(entry.site.szName, TrimRight(row.strName).c_str());
        SetField(entry.site.szSiteCode, TrimRight(row.strCode).c_str());
        SetField(entry.site.szAddress, TrimRight(row.strPhone).c_str());
        SetField(entry.szHost, entry.site.szAddress);
        entry.site.wPassword = WORD(row.nPassword);
        entries.push_back(entry);
    }
}

int ConvertLanSiteList()
{
    // A directory that exists is the operator's: converting again would lose its groups.
    if (!FileExists(sitefiles::LAN_DIRECTORY))
    {
        std::string oldList;
        const std::string oldPath = win::NativePath(sitefiles::LAN_SITE_LIST);
        std::ifstream in(oldPath, std::ios::binary);
        if (in)
        {
            oldList.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad())
                return -1;
        }
        std::vector<tagSITECINFO> entries;
        // The result is not tested: when the old list is missing or unusable, the directory is
        // still written with the group entry alone.
        BuildLanSiteList(oldList, GroupName(), entries);
        if (WriteSiteTreeFile(entries, FALSE) != 0)
            return -1;
    }
    // The marker comes after the directory, so a failed directory write returns before it. When
    // the marker itself cannot be saved, the telephone list is not converted in this run either.
    if (!win::SaveFileAtomic(win::NativePath(sitelists::CONVERTED_FLAG), &CONVERTED,
                             sizeof CONVERTED))
        return 0; // tried again at the next start
    return ConvertPhoneSiteList();
}

int ConvertPhoneSiteList()
{
    if (FileExists(sitefiles::PHONE_DIRECTORY))
        return 0;
    std::vector<tagMODEMSITEROW> rows;
    ConInfoInit();
    if (ConInfoOpen())
    {
        for (int move = ConInfoGoTop(); move == CONINFO_SUCCESS; move = ConInfoSkipNext())
        {
            char code[CONINFO_CODE_BUFFER], phone[CONINFO_PHONE_BUFFER], name[CONINFO_NAME_BUFFER];
            tagMODEMSITEROW row;
            // A record that cannot be read ends the loop, but the rows before it are kept and the
            // table is still closed below.
            if (!ConInfoReadRecord(code, phone, name, &row.nPassword))
                break;
            row.strCode = code;
            row.strPhone = phone;
            row.strName = name;
            rows.push_back(row);
        }
        ConInfoClose();
    }
    std::vector<tagSITECINFO> entries;
    // A table that did not open leaves rows empty, and the directory then holds just the group
    // entry.
    BuildPhoneSiteList(rows, GroupName(), entries);
    return WriteSiteTreeFile(entries, TRUE);
}
