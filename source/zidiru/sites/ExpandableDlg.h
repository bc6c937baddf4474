// CExpandableDlg: a dialog whose part outside a marker control folds away with a toggle button;
// it opens folded.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <memory>

class CExpandableDlg : public CDialog
{
public:
    CExpandableDlg(UINT nIDTemplate, CWnd* pParent, int nMarkerId, int nToggleId,
                   LPCTSTR lpszCollapsedText, LPCTSTR lpszExpandedText, BOOL bToggleStaysUsable);
    ~CExpandableDlg() override;

    // TRUE when the dialog ends in the requested state (UI thread).
    BOOL SetExpanded(BOOL bExpanded);
    BOOL ToggleExpanded() { return SetExpanded(!m_bExpanded); }
    BOOL IsExpanded() const { return m_bExpanded; }

    // Asked before a change with the current state; FALSE keeps it.
    virtual BOOL OnExpanding(BOOL bExpanded);
    // Told after a change with the new state.
    virtual void OnExpanded(BOOL bExpanded);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyState(BOOL bExpanded);

    CString m_strCollapsedText;
    CString m_strExpandedText;
    int m_nMarkerId;
    int m_nToggleId;
    BOOL m_bToggleStaysUsable;
    std::unique_ptr<CSize> m_pFullSize;
    BOOL m_bExpanded = TRUE;
};
