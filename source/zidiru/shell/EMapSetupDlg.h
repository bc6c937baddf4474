// The E-map setup (dialog 173): adds, deletes and renames the E-map settings, chooses the
// current one (or none), gives each screen of each division its map image, copies a screen's
// E-map to other screens, places the cameras, control outputs and sensors of connected sites on
// the maps and picks the alarm sound. Every edit acts on the settings in memory; OK saves them
// all, Cancel reloads them from disk. The console makes it once and opens it modally while the
// live view is off. UI thread only.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "ctrl/BitmapPickerCombo.h"
#include "live/EMapListener.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CDibEx;
class CEMapViewWnd;
class CSkinButton;
class EMap;
class EMapConfigManager;
class EMapObject;
class EMapSetting;

// One connected site as the dialog offers it for placing objects.
struct EMapSiteEntry
{
    std::string siteCode;
    std::string siteName;
    DWORD cameraMask = 0; // bit n: camera n + 1 is present
    int sensorCount = 0;
    int controlCount = 0;
};

class CEMapSetupDlg : public CDialog, public EMapListener
{
public:
    enum
    {
        IDD = 173,
        IDC_SELECT_IMAGE = 5000,
        IDC_SETTING_LIST = 5001,
        IDC_ADD_SETTING = 5002,
        IDC_REMOVE_SETTING = 5003,
        IDC_REMOVE_EMAP = 5004,
        IDC_IMAGE_FILE = 5005,
        IDC_SELECT_SITE = 5007,
        IDC_KIND_CAMERA = 5008,
        IDC_KIND_SENSOR = 5009,
        IDC_KIND_CONTROL = 5010,
        IDC_ICON_LIST = 5027,
        IDC_REMOVE_OBJECT = 5028,
        IDC_DIVISION_LIST = 5045,
        IDC_COPY = 5046,
        IDC_BROWSE_IMAGE = 5047,
        IDC_LIST_DESC = 5048,
        IDC_NAME_DESC = 5049,
        IDC_DIVISION_SELECT_DESC = 5051,
        IDC_DIVISION_MODE_DESC = 5052,
        IDC_IMAGE_SELECT_DESC = 5053,
        IDC_SELECTED_IMAGE_DESC = 5054,
        IDC_PLACE_OBJECT_DESC = 5055,
        IDC_OBJECT_SITE = 5056,
        IDC_OBJECT_TEXT = 5057,
        IDC_ICON_PREVIEW = 5058,
        IDC_LIST_GROUP = 3131,
        IDC_IMAGE_GROUP = 3132,
        IDC_DIVISION_GROUP = 3133,
        IDC_IMAGE_SELECT_GROUP = 3134,
        IDC_OBJECT_GROUP = 3135,
        IDC_SELECTED_OBJECT_GROUP = 3136,
        IDC_SETTING_NAME = 3140,
        IDC_RENAME_SETTING = 3141,
        IDC_NOT_USE = 3142,
        IDC_SOUND_GROUP = 3189,
        IDC_SELECT_SOUND = 3190,
        IDC_BROWSE_SOUND = 3191,
        IDC_SOUND_FILE_DESC = 3192,
        IDC_SOUND_DESC = 3193,
        IDC_DISABLE_SOUND = 3194,
        IDC_SOUND_FILE = 1011,
        // Screen buttons 4500 + screen, number buttons 4550 + number.
        IDC_SCREEN_FIRST = 4500,
        IDC_NUMBER_FIRST = 4550,
        // The Copy menu's targets: the first id of each division's screens.
        ID_COPY_TO_4 = 4600,
        ID_COPY_TO_9 = 4610,
        ID_COPY_TO_16 = 4620,
        ID_COPY_TO_36 = 4640,
        // The site menu: 4680 + site slot.
        ID_SITE_FIRST = 4680,
    };
    static constexpr int SCREENS = 36;
    static constexpr int NUMBERS = 32;
    // Where the preview map sits in the dialog (350 x 320).
    static constexpr RECT PREVIEW_RECT = {25, 260, 375, 580};

    // pSkin: the setup skin the buttons and icons are cut from (not owned).
    CEMapSetupDlg(CDibEx* pSkin, CWnd* pParent);
    ~CEMapSetupDlg() override;

    // After OK the edited setting (now current), after Cancel the current setting read back.
    EMapSetting* GetSelectedSetting() const { return m_pSelected; }
    // Cancels the dialog when it is open (the site went away).
    void Close();

    // The chosen division (4, 9, 16, 36; 0 when none) and screen (-1 when none).
    int GetSelectedDivision() const;
    int GetSelectedScreen() const;
    EMapSetting* GetEditedSetting() const { return m_pEdited; }
    int GetKind() const { return m_nKind; }
    int GetChosenNumber() const { return m_nNumber; }
    const std::vector<EMapSiteEntry>& GetSiteEntries() const { return m_sites; }
    CEMapViewWnd* GetPreview() const { return m_pPreview.get(); }
    CSkinButton* GetScreenButton(int screen) const;
    CSkinButton* GetNumberButton(int number) const;

    // EMapListener: the preview's clicks (the cookie is not used).
    void OnObjectClicked(const EMapObject& object, int cookie) override;
    void OnMapClicked(CPoint point, int cookie) override;

    // The object line's text for a kind and zero-based number ("Camera 3").
    static std::string FormatObjectText(int kind, int number);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnAddSetting();
    void OnRemoveSetting();
    void OnRenameSetting();
    void OnNotUse();
    void OnSelectSetting();
    void OnDivisionChange();
    void OnScreenButton(UINT nID);
    void OnBrowseImage();
    void OnSelectImage();
    void OnRemoveEMap();
    void OnCopy();
    void OnCopyTo(UINT nID);
    void OnBrowseSound();
    void OnSelectSound();
    void OnDisableSound();
    void OnSelectSite();
    void OnRemoveObject();
    void OnKindCamera() { OnKindRadio(0); }
    void OnKindControl() { OnKindRadio(1); }
    void OnKindSensor() { OnKindRadio(2); }
    void OnIconChange();
    void OnNumberButton(UINT nID);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void ShowNoSetting();
    void ShowSetting();
    void ShowPreview();
    void ClearPreview();
    void DestroyPreview();
    void EnableImageControls(BOOL bEnable);
    void EnableItem(UINT nID, BOOL bEnable);
    void UncheckAll(std::array<std::unique_ptr<CSkinButton>, SCREENS>& buttons);
    void UncheckNumbers();
    void SelectSettingEntry(int position);
    EMap* GetChosenEMap() const;
    // The text entered for a setting's name, or false (cancelled or refused with a message).
    // position: the list entry renamed, -1 for a new name.
    bool AskSettingName(const std::string& caption, const std::string& description,
                        const std::string& initial, int position, std::string& name);
    CSkinButton* MakeNumberedButton(UINT nID, int number, const CRect& rect, LPCTSTR caption);
    static void HideButton(CSkinButton* button);
    CRect GetButtonRect(int x0, int y0, int index, int columns) const;
    // Object placing.
    void BuildSiteList();
    void SelectSiteEntry(const std::string& siteCode);
    static int GetSiteSensorCount(int slot);
    static int GetSiteControlCount(int slot);
    void LayoutNumberButtons();
    void FillIconCombo();
    void ClearObjectSelection();
    void OnKindRadio(int kind);
    void ShowIcon(int kind, int icon);
    void EnableObjectEditing(BOOL bEnable);
    std::string ChosenSiteCode() const;
    void BuildCopyMenu();

    // Controls bound by data exchange.
    CStatic m_iconPreview;
    CStatic m_settingName;
    CComboBox m_divisionList;
    CEdit m_imageFile;
    CListBox m_settingList;
    CBitmapPickerCombo m_iconList;
    CEdit m_soundFile;
    // 0 camera, 1 control output, 2 sensor; kept from one opening to the next.
    int m_nKind = 0;
    EMapConfigManager* m_pManager;
    EMapSetting* m_pEdited = nullptr;
    EMapSetting* m_pSelected = nullptr;
    std::unique_ptr<CEMapViewWnd> m_pPreview;
    CDibEx* m_pSkin;
    std::array<std::unique_ptr<CSkinButton>, SCREENS> m_apScreen;
    std::array<std::unique_ptr<CSkinButton>, SCREENS> m_apNumber; // the first NUMBERS are used
    CMenu m_copyMenu;
    bool m_bCopyMenuBuilt = false;
    // Object placing.
    std::vector<EMapSiteEntry> m_sites;
    int m_nSiteEntry = -1;
    std::string m_strSiteCode;
    DWORD m_dwCameraMask = 0;
    int m_nSensorCount = 0;
    int m_nControlCount = 0;
    int m_nNumber = -1;
};
