// CSRecordSchedule: a site's recording schedule ("schedule.dat") with its holiday list
// ("holiday.dat", CHolidayManager), as the record schedule page edits them: per camera, kind of
// day and hour the record flags and split minute, and per camera a display mode. Files are read
// only whole (see "setup/ScheduleFiles.h"); saves write a temporary file and rename it. One thread
// uses an object at a time.
#pragma once

#include "setup/ScheduleFiles.h"

#include <string>
#include <vector>

class CHolidayManager
{
public:
    // The holidays of a kind (0 once, 1 every year, 2 every month, 3 every week); 0 for another.
    int GetItemCount(int nKind) const;
    // FALSE for a kind or an index out of range.
    BOOL GetItem(int nKind, int nIndex, tagHOLIDAY* pHoliday) const;
    // Adds the holiday at the end of its kind; its index there, or -1 when refused: no such kind
    // or date, the same date already in the kind, or the kind full.
    int Insert(const tagHOLIDAY* pHoliday, int nKind);
    // Later holidays of the kind move down by one. FALSE when there is no such holiday.
    BOOL Remove(int nKind, int nIndex);
    void RemoveAll();

    // Reads a whole "holiday.dat"; FALSE with the reason, leaving the list as it was.
    BOOL Parse(const void* pData, size_t nSize, std::string* pError);
    std::vector<BYTE> Build() const;

    static BOOL IsValidDate(const tagHOLIDAY& holiday);

private:
    std::vector<tagHOLIDAY> m_list[HOLIDAY_KINDS];
};

class CSRecordSchedule
{
public:
    // Every camera records continuously at every hour of every kind of day, hours undivided,
    // simple display; no holidays.
    CSRecordSchedule();

    // Reads the schedule file at the path (either form; cameras a 16-channel file lacks keep the
    // defaults). FALSE, with the defaults in place, when it is missing or not a whole file.
    BOOL Create(LPCSTR pszPath);
    // The defaults (the holidays stay).
    BOOL Create();
    // Reads a schedule file's bytes; FALSE with the reason, leaving the schedule as it was.
    BOOL Parse(const void* pData, size_t nSize, std::string* pError);
    // Reads the holiday file at the path; FALSE, with the list empty, when it is missing or not
    // a whole file.
    BOOL LoadHoliday(LPCSTR pszPath);

    // Cameras 0..31, rows (kinds of day) 0..2, hours 0..23; out of range: 0 / -1 / FALSE.
    DWORD GetRecordFlag(int nCamera, int nRow, int nHour) const;
    BOOL ModifyRecordFlag(int nCamera, int nRow, int nHour, DWORD dwClear, DWORD dwSet);
    // The split minute of the hour, 0..SCHEDULE_WHOLE_HOUR; a value beyond is refused.
    int GetTimeZone(int nCamera, int nRow, int nHour) const;
    BOOL SetTimeZone(int nCamera, int nRow, int nHour, int nMinute);
    // 0 simple, 1 advanced; another mode is refused.
    int GetDisplayMode(int nCamera) const;
    BOOL SetDisplayMode(int nCamera, int nMode);
    // The target's whole schedule becomes the source's.
    BOOL CopyCamera(int nSource, int nTarget);

    // The file's bytes with SCHEDULE_CAMERAS or SCHEDULE_CAMERAS_16 cameras.
    std::vector<BYTE> Build(int nCameras) const;
    // The 32-camera file; TRUE when all of it was written.
    BOOL SaveFile(LPCSTR pszPath) const;
    BOOL SaveHoliday(LPCSTR pszPath) const;
    // The 16-channel form that older sites keep.
    BOOL ReadAs16Channel(std::vector<BYTE>& block) const;

    CHolidayManager* GetHolidayManager() { return &m_holidays; }
    const CHolidayManager* GetHolidayManager() const { return &m_holidays; }

    // Larger files are refused unread.
    static constexpr size_t MAX_SCHEDULE_FILE =
        sizeof(tagSCHEDULE_FILEHEADER) + SCHEDULE_CAMERAS * sizeof(tagCAMERA_SCHEDULE);
    static constexpr size_t MAX_HOLIDAY_FILE =
        sizeof(tagHOLIDAY_FILEHEADER) + HOLIDAY_KINDS * HOLIDAY_MOST_PER_KIND * sizeof(tagHOLIDAY);

private:
    static BOOL IsCell(int nCamera, int nRow, int nHour);
    static tagCAMERA_SCHEDULE DefaultCamera();

    tagCAMERA_SCHEDULE m_cameras[SCHEDULE_CAMERAS];
    CHolidayManager m_holidays;
};
