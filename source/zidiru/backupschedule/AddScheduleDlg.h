// "Add Schedule": one backup schedule of a site: title, the period to back up (at most a day),
// rotation, when the site starts the backup, up to eight media in backup order and two options.
// User-interface thread.
#pragma once

#include "afx/Dialog.h"
#include "setup/BackupRecords.h"

#include <ctime>

class CSetupSite;

class CAddScheduleDlg : public CDialog
{
public:
    enum
    {
        IDD = 139,
        IDC_TITLE = 1168,
        IDC_START_DATE = 1171,
        IDC_START_TIME = 1170,
        IDC_END_DATE = 1173,
        IDC_END_TIME = 1172,
        IDC_ROTATION = 1124,
        IDC_BACKUP_MODE = 1131,
        IDC_MEDIA = 1125,
        IDC_MEDIA_UP = 1158,
        IDC_MEDIA_DOWN = 1159,
        IDC_MEDIA_REMOVE = 1160,
        IDC_MEDIA_ADD = 1162,
        IDC_OVERWRITE = 1002,
        IDC_PRIORITY = 1132,
    };
    static constexpr int MAX_TITLE = 63; // bytes, the record's field less its zero
    static constexpr time_t MIN_PERIOD = 60;
    static constexpr time_t MAX_PERIOD = 86400;

    explicit CAddScheduleDlg(CWnd* pParent);
    ~CAddScheduleDlg() override;
    // The site's zone, which the times are stored in, and its session (for Add Media).
    void SetTimeZone(const TIME_ZONE_INFORMATION* pZone);
    void SetSite(CSetupSite* pSite) { m_pSite = pSite; }
    // The schedule, valid after IDOK.
    const BACKUP_SCHEDULE3& GetRecord() const { return m_record; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAddMedia();
    void OnRemoveMedia();
    void OnMediaUp() { MoveMedia(-1); }
    void OnMediaDown() { MoveMedia(+1); }
    void OnChange() { UpdateControls(); }
    void OnPickerLeft(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void InitChoices();
    void UpdateControls();
    void FillMediaList();
    void MoveMedia(int nStep);
    int UsedSlots() const;
    void SelectMedia(int nIndex);
    BOOL StoreTime(UINT nDateID, UINT nTimeID, int32_t* pnDay, int32_t* pnCSec) const;
    void StoreSchedule();

    BACKUP_SCHEDULE3 m_record{};
    TIME_ZONE_INFORMATION m_zone{};
    int m_nMaxMedia = BACKUP_MEDIA_SLOTS;
    CSetupSite* m_pSite = nullptr;
    BOOL m_bUpdating = FALSE; // the update writes the title and pickers back
};
