// "Add Media": one backup medium of a site's schedule, either one of the site's own disks (from
// its "backupdisklist.dat") or a drive of a computer on the network, by address, drive letter
// and password. User-interface thread.
#pragma once

#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "afx/ImageList.h"
#include "setup/BackupRecords.h"

class CSetupSite;

class CAddMediaDlg : public CDialog
{
public:
    enum
    {
        IDD = 1016,
        IDB_DRIVES = 144,
        IDC_LOCAL = 1127,
        IDC_NETWORK = 1128,
        IDC_SITE_DISKS = 1146,
        IDC_ADDRESS = 1138,
        IDC_PASSWORD = 2084,
        IDC_NET_DRIVE = 1202,
        IDC_MEDIA_TYPES = 1125,
        IDC_DRIVE_SELECT = 1134,
    };
    enum
    {
        KIND_LOCAL = 0,
        KIND_NETWORK = 1,
    };

    explicit CAddMediaDlg(CWnd* pParent);
    ~CAddMediaDlg() override;
    // The site whose disks are offered and whose link names this station's address.
    void SetSite(CSetupSite* pSite) { m_pSite = pSite; }
    // The medium, valid after IDOK.
    const tagBACKUP_MEDIA& GetMedia() const { return m_media; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnKindClick();
    void OnPasswordChange();
    void OnChoiceChange() { UpdateOk(); }
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void FillSiteDrives();
    void FillNetworkDrives();
    void EnableByKind();
    void UpdateOk();
    int SelectedDrive(UINT nID) const;

    tagBACKUP_MEDIA m_media{};
    CImageList m_images;
    BOOL m_bPasswordChanged = FALSE;
    int m_nKind = KIND_LOCAL;
    CSetupSite* m_pSite = nullptr;
    CComboBoxEx m_siteDisks;
    CComboBoxEx m_netDrives;
};
