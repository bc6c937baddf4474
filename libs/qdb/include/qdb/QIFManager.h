// Site information: the record of "qsInfo.qif" (tagQDBSITEINFORMATION_3) with the site's id,
// code, versions, time zone and camera names.
#pragma once

#include "qdb/QDBFormat.h"

class CQIFManager
{
public:
    CQIFManager();
    CQIFManager(const CQIFManager&) = default;
    CQIFManager& operator=(const CQIFManager&) = default;
    virtual ~CQIFManager() = default;

    // Loads a site information file. FALSE (the record unchanged) when it is missing, of
    // another size, or not a site information record.
    BOOL ReadQIF(LPCSTR pszPath, int nReserved);
    // Writes the record to a site information file, creating its folder; FALSE on failure.
    // The file is replaced whole, so a reader never sees half a record.
    BOOL WriteQIF(LPCSTR pszPath, const tagQDBSITEINFORMATION_3* pInfo) const;

    // The site's zone. A site that gives none is taken to share the station's zone.
    const TIME_ZONE_INFORMATION& GetTimeZoneInfo() const { return m_info.tzi; }
    void SetTimeZoneInfo(const TIME_ZONE_INFORMATION& zone);
    // Seconds the site's standard time is ahead of the station's.
    LONG GetSiteZidiruGMTDiff() const;
    // TRUE when the site's zone (offsets or daylight-saving rule) differs from the station's.
    BOOL IsTimeZoneDiff() const;

    tagQDBSITEINFORMATION_3* GetSiteInformation() { return &m_info; }
    const tagQDBSITEINFORMATION_3* GetSiteInformation() const { return &m_info; }
    // Takes a record, fixing its magic, version and size and ending its texts.
    void SetSiteInformation(const tagQDBSITEINFORMATION_3& info);

    // A zeroed record with its magic, version and size set.
    static tagQDBSITEINFORMATION_3 NewSiteInformation();

private:
    // Puts the station's zone in a record that carries none.
    static void FillStationZone(tagQDBSITEINFORMATION_3& info);

    tagQDBSITEINFORMATION_3 m_info;
};
