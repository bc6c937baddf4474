// "Connect Site-LAN": the station's directory of sites (LAN or telephone) as a tree of groups and
// sites, where the operator adds, edits, deletes and sorts sites and picks the one to connect.
// The caller runs it modally and reads the pick after IDOK. Every change rewrites the directory
// file and tells the health monitor's window. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "afx/ImageList.h"
#include "sites/SiteEditDlg.h"
#include "sites/SiteFiles.h"

#include <vector>

class CSiteTreeDlg : public CDialog
{
public:
    enum
    {
        IDD = 149,
        IDC_TREE = 1238,
        IDC_ADD = 5,
        IDC_EDIT = 4,
        IDC_DELETE = 3,
        IDC_SORT = 6,
        IDC_NAME = 1242,
        IDC_CODE = 1023,
        IDC_ADDRESS = 1241,
        IDC_PORT = 1245,
    };
    explicit CSiteTreeDlg(CWnd* pParent = nullptr);

    // 0 the LAN directory, 1 the telephone one; before the dialog runs.
    void SetPhoneMode(int nPhone) { m_nPhoneMode = nPhone; }
    // How the site edit dialog asks for the automatic login (the login dialog's save mode).
    void SetLoginQuestion(CSiteEditDlg::LoginQuestion question)
    {
        m_askLogin = std::move(question);
    }

    // The picked site after IDOK; empty texts and 0 when none.
    CString GetSelectedCode() const;
    CString GetSelectedName() const;
    CString GetSelectedAddress() const;
    CString GetSelectedPassword() const;
    // Ports left unset in the entry are given (and stored) as 8080, 8081 and 8082.
    WORD GetSelectedControlPort();
    WORD GetSelectedVideoPort();
    WORD GetSelectedUserPort();
    void GetSelectedSiteInfo(tagSITEINFO* pSite);

    // The directory as the dialog holds it.
    const std::vector<tagSITECINFO>& GetEntries() const { return m_entries; }
    int GetSelectedIndex() const { return m_nSelected; }
    const CImageList& GetImageList() const { return m_images; }
    CTreeCtrl* GetTree() const { return static_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE)); }

    int LoadSites();
    void FillTree();
    void ClearTree();
    int SaveSites();
    void SelectRecord(HTREEITEM hItem);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnSort();

protected:
    void OnSelChanged(NMHDR* pNotify, LRESULT* pResult);
    void OnDblClick(NMHDR* pNotify, LRESULT* pResult);
    void OnRightClick(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    tagSITECINFO* Current();
    const tagSITECINFO* Current() const;
    // The directory changed: new tree, file rewritten, monitor told.
    void DirectoryChanged();
    void StoreModemSite(const CSiteEditDlg& dlg);

    int m_nPhoneMode = 0;
    std::vector<tagSITECINFO> m_entries;
    int m_nCurrent = -1; // list index of the picked site, -1 when none
    int m_nSelected = -1;
    int m_bSortAscending = 1;
    // The file could not be read: it is kept aside before the first save replaces it.
    BOOL m_bDamaged = FALSE;
    CSiteEditDlg::LoginQuestion m_askLogin;
    // The tree's pictures: group open, group, site selected, site.
    CImageList m_images;
};
