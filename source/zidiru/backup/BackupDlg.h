// "Backup": what is being played is backed up as the current picture of a tile (kind 0), as the
// recorded data of a period on a drive (kind 1) or as an AVI file of chosen cameras (kind 2).
// The dialog writes no data itself: after OK the caller reads the kind and the filled schedule
// record, plus the caption settings and the compressor state for an AVI file. UI thread only.
#pragma once

#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "afx/ImageList.h"
#include "afx/Menu.h"
#include "setup/BackupRecords.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class CBackupConsole;
class CServiceManager;
struct CdToolStart;

class CBackupDlg : public CDialog
{
public:
    enum
    {
        IDD = 279,
        IDB_DRIVES = 144,
        IDC_TYPE_GROUP = 1761,
        IDC_FLOPPY = 1093,
        IDC_TIME = 1702,
        IDC_AVI = 1760,
        IDC_DATETIME_GROUP = 1150,
        IDC_START_LABEL = 1703,
        IDC_END_LABEL = 1704,
        IDC_START_DATE = 1171,
        IDC_START_TIME = 1170,
        IDC_END_DATE = 1173,
        IDC_END_TIME = 1172,
        IDC_MEDIA_GROUP = 1156,
        IDC_DRIVES = 1177,
        IDC_PATH = 1011,
        IDC_SELECT_MEDIA = 1281,
        IDC_FORMAT_CD = 1604,
        IDC_INCD_EJECT = 1799,
        IDC_OPTION_GROUP = 1163,
        IDC_OVERWRITE = 1002,
        IDC_PRIORITY_LABEL = 1164,
        IDC_PRIORITY = 1132,
        IDC_DIVISION_LABEL = 1794,
        IDC_DIVISION = 1717,
        IDC_CALC_SIZE = 3188,
        IDC_CAMERA_GROUP = 1685,
        IDC_CAMERA_FIRST = 1769, // 16 boxes, 1769 to 1784
        IDC_CAMERA_PAGE = 3109,
        IDC_COMPRESSOR_LABEL = 1786,
        IDC_COMPRESSOR = 1785,
        IDC_CAPTION_LABEL = 1811,
        IDC_CAPTION_FORMAT = 1787,
        IDC_CAPTION_PLACE = 1789,
        IDC_OK_COMPACT = 3,
        IDC_CANCEL_COMPACT = 4,
        IDC_MARK_COMPACT = 1246,
        IDC_MARK_FULL = 1247,
    };
    enum BackupKind
    {
        KIND_NONE = -1,
        KIND_FLOPPY = 0,
        KIND_TIME = 1,
        KIND_AVI = 2,
    };
    // Bits of the allowed kinds.
    enum
    {
        ALLOW_FLOPPY = 1,
        ALLOW_TIME = 2,
        ALLOW_AVI = 4,
    };
    // Menu commands: compressors from 15120, caption formats 19216 (none) and 19217 on, caption
    // places 19346 to 19354 (place index = id - 19344).
    enum
    {
        ID_COMPRESSOR_FIRST = 15120,
        ID_COMPRESSOR_LAST = 15120 + 255,
        ID_CAPTION_NONE = 19216,
        ID_CAPTION_FIRST = 19217,
        ID_CAPTION_LAST = 19343,
        ID_PLACE_BASE = 19344,
        ID_PLACE_FIRST = 19346,
        ID_PLACE_LAST_LISTED = 19354,
        ID_PLACE_LAST = 19471,
    };
    static constexpr int CAMERAS = 32;
    static constexpr int CAMERAS_PER_PAGE = 16;
    static constexpr WORD CAPTION_FORMAT_NONE = 99;

    // One entry of the file-division list: its text and the minutes it stands for.
    struct DivisionEntry
    {
        std::string text;
        int minutes;
    };
    // The file divisions offered for a period of the given whole minutes: the whole period
    // first unless it is one of the standard divisions, then the standard ones that fit.
    static std::vector<DivisionEntry> DivisionEntries(int minutes, bool bKorean);
    // Whether a site of this version gets the full layout (cameras and AVI files): a version
    // newer than 4.050 by number.
    static BOOL IsFullLayoutVersion(const std::string& version);

    // The two ints are kept for the callers' form and not used.
    CBackupDlg(int nUnused1, int nUnused2, const TIME_ZONE_INFORMATION* pSiteZone,
               const SYSTEMTIME* pInitialTime, CWnd* pParent);
    ~CBackupDlg() override;

    // A deep copy of the cameras' titles, one for each camera of the site (no box for a
    // camera beyond them); FALSE for none.
    BOOL SetCameraTitles(const char* const* ppTitles, int nCount);
    // Nonzero while the played site's session is connected.
    void SetRemoteSite(int bRemote) { m_bRemote = bRemote; }
    // TRUE: the AVI file goes to a drive chosen in the drive list like a time backup.
    void SetAviToDrive(BOOL bOn) { m_byAviToDrive = bOn ? 1 : 0; }
    void SetConsole(CBackupConsole* pConsole) { m_pConsole = pConsole; }
    // The current session (the played site's), asked for its version and the backup size.
    void SetSession(CServiceManager* pSession) { m_pSession = pSession; }
    // Runs the dialog with the kinds allowed (ALLOW_...); IDOK or IDCANCEL.
    INT_PTR RunModal(int nAllowed);
    // Closes the dialog as Cancel (the site went away).
    void CancelDialog();

    // After IDOK.
    int GetBackupKind() const { return m_nKind; }
    const BACKUP_SCHEDULE3& GetSchedule() const { return m_schedule; }
    BACKUP_SCHEDULE3& GetSchedule() { return m_schedule; }
    const std::string& GetCaptionPattern() const { return m_strCaptionPattern; }
    WORD GetCaptionFormat() const { return m_wCaptionFormat; }
    int GetCaptionPlace() const { return m_nCaptionPlace; }
    std::pair<int, int> GetCaptionOffset() const { return {m_nCaptionX, m_nCaptionY}; }
    // The chosen compressor's state for the AVI writer. It stays on the station: the record's
    // own field for it is sent to sites and holds no address.
    const std::vector<BYTE>& GetCompressorState() const { return m_compressorState; }
    // The first 8 bytes of the client information record (zeros when it cannot be read).
    const BYTE* ReadClientInfo();
    // The same 8 bytes of the station's client information file into pBytes.
    static void ReadClientInfoFile(BYTE* pBytes);

    // For tests and the AVI writer's caller: the compressors offered, in listing order.
    struct CompressorEntry
    {
        DWORD fccHandler;
        char szDescription[128];
    };
    const std::vector<CompressorEntry>& GetCompressors() const { return m_compressors; }
    int GetCameraPage() const { return m_nCameraPage; }
    BOOL IsCameraChosen(int nCamera) const; // 1 to 32
    const tagAVIMEDIA& GetAviMedia() const { return m_aviMedia; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnFloppyRadio();
    void OnTimeRadio();
    void OnAviRadio();
    void OnPickerKillFocus(NMHDR* pNotify, LRESULT* pResult);
    void OnDriveChange();
    void OnDivisionChange();
    void OnCalculateSize();
    // "Format CDR/CDRW" and "Incd Eject": the CD writing tool; a job of the station's own
    // writer is handed to the console, which tells when it failed; a missing writer is told here.
    void OnFormatCd();
    void OnIncdEject();
    void OnCompactOk() { OnOK(); }
    void OnCompactCancel() { OnCancel(); }
    // AVI options.
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnCameraCheck(UINT nID);
    void OnCompressorButton();
    void OnCompressorMenu(UINT nID);
    void OnCaptionFormatButton();
    void OnCaptionPlaceButton();
    void OnCaptionFormatMenu(UINT nID);
    void OnCaptionPlaceMenu(UINT nID);
    void OnSelectMedia();
    DECLARE_MESSAGE_MAP()

private:
    struct Period
    {
        SYSTEMTIME start;
        SYSTEMTIME end;
    };

    void SetTexts();
    void InitOptions();
    void ApplyAllowedKinds();
    void SetBackupKind(int nKind);
    void SetLayout();
    BOOL IsFullLayoutSite() const;
    void CutHeightAt(UINT nMarker);
    void UpdateControls();
    Period ReadPeriod(BOOL bSeconds) const;
    void WritePeriod(const Period& period);
    void FillDivisionList(int minutes);
    void FillDriveList();
    void StoreFirstMedium(char letter);
    void EnableDateTimeGroup(BOOL bOn);
    BOOL IsCdDrive(char letter) const;
    char SelectedDriveLetter() const;
    void StoreCommonFields();
    void KindRadio(int nKind);
    void HandOverCdTool(const CdToolStart& start, int nJob);
    CString ModelName() const;
    // AVI options (BackupDlgAvi.cpp).
    void EnableAviGroup(BOOL bOn);
    void InitCameraPageBar();
    void ShowCameraPage();
    BOOL ReadCameraChecks();
    void ListCompressors();
    void BuildCaptionMenus();
    void UpdateAviPath(BOOL& bOk, BOOL& bCd);
    void MakeDefaultAviMedia();
    void StoreAviOptions();
    DWORD CameraMask() const;
    BOOL IsKorean() const;

    const TIME_ZONE_INFORMATION* m_pSiteZone;
    SYSTEMTIME m_initialTime{};
    BACKUP_SCHEDULE3 m_schedule{};
    int m_nAllowed = 0;
    int m_nKind = KIND_NONE;
    int m_bRemote = 0;
    BYTE m_byAviToDrive = 0;
    CBackupConsole* m_pConsole = nullptr;
    CServiceManager* m_pSession = nullptr;
    std::vector<std::string> m_cameraTitles;
    std::array<int, CAMERAS> m_cameraFlags{};
    int m_nCameraPage = 0;
    // The full layout shows the cameras; a box is shown only for a camera the site has.
    BOOL m_bFullLayout = TRUE;
    std::vector<CompressorEntry> m_compressors;
    int m_nCompressor = 0;
    CMenu m_compressorMenu;
    CMenu m_captionFormatMenu;
    CMenu m_captionPlaceMenu;
    std::string m_strCaptionPattern;
    WORD m_wCaptionFormat = CAPTION_FORMAT_NONE;
    int m_nCaptionX = 0;
    int m_nCaptionY = 0;
    int m_nCaptionPlace = 2;
    tagAVIMEDIA m_aviMedia{};
    std::vector<BYTE> m_compressorState;
    int m_nDivisionIndex = 0;
    std::string m_strDivisionText;
    BYTE m_clientInfo[BACKUP_CLIENT_INFO_SIZE] = {};
    CImageList m_images;
    CComboBoxEx m_drives;
    CScrollBar m_cameraPageBar;
};
