// CBackupSchedule: a site's backup schedules, as its file "BackupSchedule.dat" holds them, with
// the schedules that touch one day of the site's calendar. One thread uses an object at a time.
#pragma once

#include "setup/BackupRecords.h"
#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

class CBackupSchedule
{
public:
    // More would not be a planning file of one site; a file claiming more is refused.
    static constexpr int MAX_SCHEDULES = 1000;
    static constexpr size_t MAX_FILE_SIZE =
        sizeof(tagBACKUP_SCHEDULE_HEADER) + size_t(MAX_SCHEDULES) * sizeof(BACKUP_SCHEDULE3);

    // Reads the file at path (a design path); the zone is the site's, which rotations repeat
    // in. FALSE, leaving an empty schedule of the current form, when the file is missing or is
    // not a whole schedule file.
    BOOL Create(LPCSTR path, const TIME_ZONE_INFORMATION* pZone);
    // An empty schedule of the current form.
    BOOL Create(const TIME_ZONE_INFORMATION* pZone);
    // Reads a file's bytes; FALSE with the reason in error (the schedule is then empty).
    BOOL Parse(const void* pData, size_t size, std::string* error);

    const tagBACKUP_SCHEDULE_HEADER& GetHeader() const { return m_header; }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::string& GetError() const { return m_error; }

    // Chooses the period [start, next) that GetDateList lists: every schedule, or a repetition
    // of a rotating one, that runs during part of it.
    void SetDate(const CQTime& start, const CQTime& next);
    const std::vector<const BACKUP_SCHEDULE3*>& GetDateList() const { return m_dateList; }

    BOOL GetItem(LONG nId, BACKUP_SCHEDULE3* pRecord) const;
    BOOL RemoveSchedule(LONG nId);
    // Adds a copy with a new id; the id, or -1 when the schedule is full.
    LONG AddSchedule(const BACKUP_SCHEDULE3& record);

    // Writes the current form (SaveFile) or the older one (SaveFile1), owner-only (the media
    // carry passwords).
    BOOL SaveFile(LPCSTR path) const;
    BOOL SaveFile1(LPCSTR path) const;
    // The file's bytes in the given form.
    std::vector<BYTE> Build(uint32_t version) const;

    // The text a medium is listed by: its name, or else its place.
    static std::string GetMediaName(const tagBACKUP_MEDIA& media);
    // Where a medium is: "Drive : D:" or "Network : <address>:D:".
    static std::string GetMediaPlace(const tagBACKUP_MEDIA& media);

private:
    bool Touches(const BACKUP_SCHEDULE3& s, const CQTime& start, const CQTime& next) const;
    bool RepeatsInto(const BACKUP_SCHEDULE3& s, const CQTime& start, const CQTime& next) const;
    void Clear(uint32_t version);

    tagBACKUP_SCHEDULE_HEADER m_header{};
    TIME_ZONE_INFORMATION m_zone{};
    std::vector<BACKUP_SCHEDULE3> m_items;
    std::vector<const BACKUP_SCHEDULE3*> m_dateList;
    CQTime m_start, m_next;
    std::string m_error;
};
