/*
 * Tells an operator's edit from the program's own filling of the field, which raises the same
 * change notification.
 */
#include "sites/FavoriteRenameDlg.h"

BEGIN_MESSAGE_MAP(CFavoriteRenameDlg, CFavoriteNameDlg)
ON_EN_CHANGE(CFavoriteNameDlg::IDC_NAME, OnNameChange)
END_MESSAGE_MAP()

BOOL CFavoriteRenameDlg::OnInitDialog()
{
    m_bFilling = TRUE;
    const BOOL result = CFavoriteNameDlg::OnInitDialog();
    // The flags are reset only after the base class has filled the edit, so the dialog opens as
    // unchanged.
    m_bFilling = FALSE;
    m_bChanged = FALSE;
    return result;
}

void CFavoriteRenameDlg::OnNameChange()
{
    if (!m_bFilling)
        m_bChanged = TRUE;
}
