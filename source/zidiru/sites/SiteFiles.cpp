/*
 * Keeps the directory files as plain arrays of tagSITECINFO records with no header, so the length
 * of a file decides whether it can be used. Reading fills the caller's vector in file order and
 * tells a missing file from a damaged one; saving replaces whole files through
 * win::SaveFileAtomic. The auto-connect site is a one-record file of its own, matched to a
 * directory entry by CompareSiteRecords. Which group owns a site rests on position alone, so
 * FindGroupOf walks back from the site.
 */
#include "sites/SiteFiles.h"

#include "sites/DamagedFile.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
// Reads a whole file; false when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

const char* AutoConnectFile(BOOL bLanMode)
{
    return bLanMode ? sitefiles::LAN_AUTO_CONNECT : sitefiles::PHONE_AUTO_CONNECT;
}

bool SameText(const char* a, const char* b, size_t n)
{
    return strncmp(a, b, n) == 0;
}
} // namespace

// With 204-byte entries, a 612-byte file of one group and two sites fills three entries and
// returns 2; a 500-byte file leaves a remainder of 92 and counts as damaged. The state is reported
// also when the result is -1.
int ReadSiteDirectory(const std::string& designPath, std::vector<tagSITECINFO>& entries,
                      SiteFileState* pState)
{
    entries.clear();
    SiteFileState state = SiteFileState::Missing;
    std::string bytes;
    const std::string path = win::NativePath(designPath);
    if (!ReadWhole(path, bytes))
    {
        // A file that is there but cannot be read is damaged, not missing.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        state = probe || errno != ENOENT ? SiteFileState::Damaged : SiteFileState::Missing;
        if (probe)
            std::fclose(probe);
    }
    else if (bytes.empty())
        state = SiteFileState::Missing;
    else if (bytes.size() % sizeof(tagSITECINFO) != 0)
        state = SiteFileState::Damaged;
    else
        state = SiteFileState::Read;
    if (pState)
        *pState = state;
    if (state != SiteFileState::Read)
        return -1;
    entries.resize(bytes.size() / sizeof(tagSITECINFO));
    std::memcpy(entries.data(), bytes.data(), bytes.size());
    int sites = 0;
    for (const tagSITECINFO& entry : entries)
        if (entry.nKind == tagSITECINFO::KIND_SITE)
            ++sites;
    return sites;
}

int WriteSiteTreeFile(const std::vector<tagSITECINFO>& entries, BOOL bPhone)
{
    const char* file = bPhone ? sitefiles::PHONE_DIRECTORY : sitefiles::LAN_DIRECTORY;
    if (!win::SaveFileAtomic(win::NativePath(file), entries.data(),
                             entries.size() * sizeof(tagSITECINFO)))
        return -1;
    // The directory is already replaced here, so a failed save of the flat list below returns -1
    // with the new directory in place.
    if (bPhone)
        return 0;
    std::vector<tagSITEINFO> sites;
    for (const tagSITECINFO& entry : entries)
        if (entry.nKind == tagSITECINFO::KIND_SITE)
            sites.push_back(entry.site);
    return win::SaveFileAtomic(win::NativePath(sitefiles::LAN_SITE_LIST), sites.data(),
                               sites.size() * sizeof(tagSITEINFO))
               ? 0
               : -1;
}

BOOL LoadAutoConnectSite(tagSITECINFO* pSite, BOOL bLanMode)
{
    std::string bytes;
    // A file that is refused leaves *pSite as the caller passed it.
    if (!ReadWhole(win::NativePath(AutoConnectFile(bLanMode)), bytes) ||
        bytes.size() != sizeof(tagSITECINFO))
        return FALSE;
    std::memcpy(pSite, bytes.data(), sizeof(tagSITECINFO));
    return TRUE;
}

BOOL SaveAutoConnectSite(const tagSITECINFO& site, BOOL bLanMode)
{
    return win::SaveFileAtomic(win::NativePath(AutoConnectFile(bLanMode)), &site, sizeof site);
}

void DeleteAutoConnectSite(BOOL bLanMode)
{
    std::remove(win::NativePath(AutoConnectFile(bLanMode)).c_str());
}

BOOL CompareSiteRecords(const tagSITECINFO& a, const tagSITECINFO& b)
{
    if (&a == &b)
        return TRUE;
    // strncmp stops at the first NUL, so leftover bytes behind a text do not matter, and the field
    // size bounds it when the NUL is missing. The host and the other two ports take no part.
    return a.nKind == b.nKind && SameText(a.site.szName, b.site.szName, sizeof a.site.szName) &&
           SameText(a.site.szAddress, b.site.szAddress, sizeof a.site.szAddress) &&
           SameText(a.site.szSiteCode, b.site.szSiteCode, sizeof a.site.szSiteCode) &&
           a.site.wPassword == b.site.wPassword && a.site.wControlPort == b.site.wControlPort;
}

int FindGroupOf(const std::vector<tagSITECINFO>& entries, int nIndex)
{
    // For group, site, site, group, index 2 gives 0, while index 9 is cut to 3, itself a group,
    // and gives 3. A negative index skips the loop and gives -1.
    if (nIndex >= int(entries.size()))
        nIndex = int(entries.size()) - 1;
    for (int i = nIndex; i >= 0; --i)
        if (entries[size_t(i)].nKind == tagSITECINFO::KIND_GROUP)
            return i;
    return -1;
}
