// "Insert New Group": asks for the name of a new group of the site directory. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "session/SiteInfo.h"

#include <vector>

class CNewGroupDlg : public CDialog
{
public:
    enum
    {
        IDD = 151
    };
    explicit CNewGroupDlg(CWnd* pParent = nullptr);

    void SetSiteList(const std::vector<tagSITECINFO>* pList) { m_pList = pList; }
    const CString& GetGroupName() const { return m_strName; }
    // Exact, case-sensitive comparison with every group entry's name.
    BOOL IsGroupNameUsed(const CString& name) const;

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_strName;
    const std::vector<tagSITECINFO>* m_pList = nullptr;
};
