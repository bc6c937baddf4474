/*
 * Keeps the information of one recording site, including its time zone, and reads and writes it as
 * a fixed-size file. Whatever comes in, by ReadQIF or SetSiteInformation, has its texts terminated
 * and, if it names no zone, gets the zone of this station. The zone queries then compare that
 * stored zone with the station's current one.
 */
#include "qdb/QIFManager.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/RegularFile.h"
#include "win/Time.h"

#include "QdbTrace.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace
{
// Texts of a record read from outside may lack their terminating zero.
void EndTexts(tagQDBSITEINFORMATION_3& info)
{
    // A text that fills its field completely loses its last character to the zero.
    info.szSiteCode[sizeof(info.szSiteCode) - 1] = 0;
    info.szSiteVersion[sizeof(info.szSiteVersion) - 1] = 0;
    info.szProgramVersion[sizeof(info.szProgramVersion) - 1] = 0;
    info.szModel[sizeof(info.szModel) - 1] = 0;
    info.szSiteTitle[sizeof(info.szSiteTitle) - 1] = 0;
    // The size is taken from the array element: pszName is a plain pointer, and its sizeof would
    // be that of a pointer.
    for (char* pszName : info.aszCameraName)
        pszName[sizeof(info.aszCameraName[0]) - 1] = 0;
}

// No zone is a day or more away from UTC, nor shifts its clock by that much: a bias beyond that
// is damage, and would overflow the sums made of it.
constexpr LONG MAX_ZONE_BIAS_MINUTES = 24 * 60;

// Both limits are allowed: 1440 minutes passes, 1441 does not.
bool IsZoneInRange(const TIME_ZONE_INFORMATION& zone)
{
    for (LONG bias : {zone.Bias, zone.StandardBias, zone.DaylightBias})
        if (bias < -MAX_ZONE_BIAS_MINUTES || bias > MAX_ZONE_BIAS_MINUTES)
            return false;
    return true;
}
} // namespace

tagQDBSITEINFORMATION_3 CQIFManager::NewSiteInformation()
{
    tagQDBSITEINFORMATION_3 info{};
    info.dwMagic = QSITEINFO_MAGIC;
    info.dwVersion = QSITEINFO_VERSION;
    info.dwSize = sizeof(info);
    return info;
}

void CQIFManager::FillStationZone(tagQDBSITEINFORMATION_3& info)
{
    // A zone that came with the site is kept. A filled-in one leaves dwTimeZonePresent at 0, so it
    // stays marked as borrowed, and a station that reads the information later puts in its own.
    if (info.dwTimeZonePresent)
        return;
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID)
        info.tzi = zone;
}

CQIFManager::CQIFManager() : m_info(NewSiteInformation())
{
    FillStationZone(m_info);
}

// The result is in seconds, from the base bias without daylight time. With the station at UTC (0)
// and the site nine hours ahead (-540), it is (0 + 540) * 60 = 32400. An unknown station zone
// counts as no difference.
LONG CQIFManager::GetSiteZidiruGMTDiff() const
{
    TIME_ZONE_INFORMATION station{};
    if (GetTimeZoneInformation(&station) == TIME_ZONE_ID_INVALID)
        return 0;
    // Bias is minutes UTC minus local: the site is ahead by the station's bias minus its own.
    return (station.Bias - m_info.tzi.Bias) * 60;
}

BOOL CQIFManager::IsTimeZoneDiff() const
{
    TIME_ZONE_INFORMATION station{};
    if (GetTimeZoneInformation(&station) == TIME_ZONE_ID_INVALID)
        return FALSE;
    // Rules are compared, not zone names: the same biases and changeover dates under another name
    // are no difference.
    const TIME_ZONE_INFORMATION& site = m_info.tzi;
    return site.Bias != station.Bias || site.StandardBias != station.StandardBias ||
           site.DaylightBias != station.DaylightBias ||
           memcmp(&site.StandardDate, &station.StandardDate, sizeof(SYSTEMTIME)) != 0 ||
           memcmp(&site.DaylightDate, &station.DaylightDate, sizeof(SYSTEMTIME)) != 0;
}

void CQIFManager::SetTimeZoneInfo(const TIME_ZONE_INFORMATION& zone)
{
    m_info.tzi = zone;
    m_info.dwTimeZonePresent = 1;
}

void CQIFManager::SetSiteInformation(const tagQDBSITEINFORMATION_3& info)
{
    m_info = info;
    // The header is set anew, so m_info describes the current layout even if the caller left these
    // fields unset.
    m_info.dwMagic = QSITEINFO_MAGIC;
    m_info.dwVersion = QSITEINFO_VERSION;
    m_info.dwSize = sizeof(m_info);
    EndTexts(m_info);
    FillStationZone(m_info);
}

BOOL CQIFManager::ReadQIF(LPCSTR pszPath, int /*nReserved*/)
{
    const std::string path = win::NativePath(pszPath);
    // A disk or a site may hand over anything by the name: a regular file only, never waited on.
    const win::RegularFile file(path);
    if (!file.IsOpen())
        return FALSE;
    // Read into a local and stored at the very end: a refused file leaves the former information
    // in place.
    tagQDBSITEINFORMATION_3 info;
    if (file.GetSize() != sizeof(info) || !file.ReadAt(&info, sizeof(info), 0) ||
        info.dwMagic != QSITEINFO_MAGIC || info.dwVersion != QSITEINFO_VERSION ||
        info.dwSize != sizeof(info))
    {
        QdbTrace("site information refused: %s is not a site information file", path.c_str());
        return FALSE;
    }
    // Checked only if the file claims a zone; otherwise its zone fields are due to be replaced by
    // the station's.
    if (info.dwTimeZonePresent && !IsZoneInRange(info.tzi))
    {
        QdbTrace("site information refused: %s holds a time zone out of range (bias %ld)",
                 path.c_str(), static_cast<long>(info.tzi.Bias));
        return FALSE;
    }
    EndTexts(info);
    FillStationZone(info);
    m_info = info;
    return TRUE;
}

BOOL CQIFManager::WriteQIF(LPCSTR pszPath, const tagQDBSITEINFORMATION_3* pInfo) const
{
    if (!pInfo)
        return FALSE;
    tagQDBSITEINFORMATION_3 info = *pInfo;
    // These are the values ReadQIF insists on, so a caller need not have filled them in.
    info.dwMagic = QSITEINFO_MAGIC;
    info.dwVersion = QSITEINFO_VERSION;
    info.dwSize = sizeof(info);
    const std::filesystem::path path = win::NativePath(pszPath);
    if (path.empty())
        return FALSE;
    // The error is not looked at: if the folder could not be made, the save below fails and
    // reports it.
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (!win::SaveFileAtomic(path.string(), &info, sizeof(info)))
    {
        QdbTrace("site information not written: %s", path.c_str());
        return FALSE;
    }
    return TRUE;
}
