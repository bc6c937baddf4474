// A favourite's new name (dialog 177): the name dialog opened on the old name, which also tells
// whether the operator changed the text. UI thread.
#pragma once

#include "sites/FavoriteNameDlg.h"

class CFavoriteRenameDlg : public CFavoriteNameDlg
{
public:
    enum
    {
        IDD = 177
    };
    explicit CFavoriteRenameDlg(CWnd* pParent = nullptr) : CFavoriteNameDlg(IDD, pParent) {}

    // The edit's text changed since the dialog opened.
    BOOL IsChanged() const { return m_bChanged; }

    BOOL OnInitDialog() override;

protected:
    void OnNameChange();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bChanged = FALSE;
    BOOL m_bFilling = FALSE; // the opening text is being put in
};
