// The Search Mode Select dialog (dialog 142): with no site connected, the operator chooses a
// playback source on a local drive (backup data, a recorder's removable disk, the station's
// stored live pictures or data kept from remote searches) and one data set in it, one site's
// recordings. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Controls.h"
#include "afx/Dialog.h"
#include "afx/Time.h"
#include "qdb/SearchDataSetScan.h"

#include <string>

class CSearchSourceConsole;

class CSearchModeSelectDlg : public CDialog
{
public:
    enum
    {
        IDD = 142,
        IDC_SITE_CODE_LIST_LABEL = 1165,
        IDC_SITE_NOWSCREEN = 1167,
        IDC_SITE_SEARCH_DATA = 1168,
        IDC_BACKUP_DATA = 1169,
        IDC_DRIVE = 1177,
        IDC_REMOVABLE_HDD = 1185,
        IDC_DATA_SET_LIST = 3111,
    };

    // pConsole hears every source choice; null: the application's main window when it listens.
    explicit CSearchModeSelectDlg(CWnd* pParent = nullptr,
                                  CSearchSourceConsole* pConsole = nullptr);
    ~CSearchModeSelectDlg() override;

    // Empties the chosen folder and name, then runs the dialog: IDOK or IDCANCEL.
    INT_PTR RunModal();

    // After IDOK: the source folder of the last choice, the chosen data set's folder name, the
    // first recording of it (its local fields as the site shows them) and the source type.
    const std::string& GetSourceFolder() const { return m_strSourceFolder; }
    const std::string& GetDataSetName() const { return m_strDataSetName; }
    const CTime& GetStartTime() const { return m_tStart; }
    int GetSourceType() const { return m_nSourceType; }

    // What the list holds, for the dialog's owner and tests.
    const CSearchDataSetScan::DataSets& GetDataSets() const { return m_dataSets; }
    int GetSelectedRow() const { return m_nSelectedRow; }

    // The start time of a data set's first recording: the fields of the site's local time,
    // daylight saving left for the clock to tell.
    static CTime StartTimeOf(const SYSTEMTIME& first);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

protected:
    void OnSelectBackupData() { SelectSource(SST_BACKUP_DATA); }
    void OnSelectRemovableHdd() { SelectSource(SST_REMOVABLE_HDD); }
    void OnSelectSiteNowScreen() { SelectSource(SST_SITE_NOWSCREEN); }
    void OnSelectSiteSearchData() { SelectSource(SST_SITE_SEARCH_DATA); }
    void OnDriveChange();
    void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void FillDrives();
    void SetUpList();
    void SelectSource(int nSourceType);
    void ClearDataSets();
    void RefreshDataSetList();
    // Each column at least as wide as it was made, wider where a row's text needs it.
    void FitColumns();
    // Takes a clicked row (-1 for none); FALSE when it is no data set.
    BOOL SelectRow(int nRow);
    CString DriveText();
    // The console that hears the choices and gives the date order (null: none listens).
    CSearchSourceConsole* Console() const;
    void TellConsole(int nSourceType);

    std::string m_strSourceFolder;
    std::string m_strDataSetName;
    CTime m_tStart;
    CSearchDataSetScan::DataSets m_dataSets;
    int m_nSelectedRow = -1;
    CListCtrl m_dataSetList;
    CComboBox m_driveCombo;
    int m_nRadio = -1;
    int m_nSourceType = SST_BACKUP_DATA;
    CSearchSourceConsole* m_pConsole = nullptr;
};
