// CRestorePropertyPage: a property page that, on systems of major version 4, keeps listed combo
// boxes and edits only while it is the current page: leaving it records and destroys them,
// showing it again re-creates them as they were. Elsewhere it is a plain property page.
#pragma once

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"

class CRestorePropertyPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CRestorePropertyPage)
public:
    CRestorePropertyPage();
    explicit CRestorePropertyPage(UINT nIDTemplate);
    ~CRestorePropertyPage() override;

    void InitMemberVar();
    void SetComboBoxID(int* ids, int count);
    void SetEditID(int* ids, int count);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    // The system's major version; this platform answers as a system after version 4.
    static DWORD s_dwOSMajorVersion;

protected:
    DECLARE_MESSAGE_MAP()

    struct CComboHolder : CComboBox
    {
        int m_nID = 0;
        DWORD m_dwStyle = 0;
        DWORD m_dwExStyle = 0;
        CRect m_rect;
        HFONT m_hFont = nullptr;
        int m_nCurSel = CB_ERR;
        int m_nCount = 0;
        CString* m_pTexts = nullptr; // only between saving and re-creating
        ~CComboHolder() override { delete[] m_pTexts; }
    };
    struct CEditHolder : CEdit
    {
        int m_nID = 0;
        DWORD m_dwStyle = 0;
        DWORD m_dwExStyle = 0;
        CRect m_rect;
        HFONT m_hFont = nullptr;
        CString m_text;
    };

    CComboHolder* m_pComboHolders = nullptr;
    int m_nComboCount = 0;
    CEditHolder* m_pEditHolders = nullptr;
    int m_nEditCount = 0;
    int m_bActive = 1;

private:
    void SaveCombo(CComboHolder& c);
    void SaveEdit(CEditHolder& e);
    void RestoreCombo(CComboHolder& c);
    void RestoreEdit(CEditHolder& e);
};
