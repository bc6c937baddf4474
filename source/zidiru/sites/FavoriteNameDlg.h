// The name of a new favourite (dialog 164): one edit, OK and Cancel. The list dialog checks the
// name and fills the favourite from the connected sites. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <string>

class CFavoriteNameDlg : public CDialog
{
public:
    enum
    {
        IDD = 164,
        IDC_NAME_LABEL = 1290,
        IDC_NAME = 1011,
    };
    // A favourite's name field holds this many characters and its NUL.
    static constexpr int MAX_NAME = 127;

    explicit CFavoriteNameDlg(CWnd* pParent = nullptr) : CFavoriteNameDlg(IDD, pParent) {}

    // The name shown at opening; after OK the name entered.
    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetName() const { return m_strName; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    CFavoriteNameDlg(UINT nIDTemplate, CWnd* pParent);

    std::string m_strName;
};

// Asks for a favourite's name: the new-favourite dialog when the name is empty, else the rename
// dialog showing it. True with the entered name on OK, and for a rename only when the operator
// changed the text.
bool AskFavoriteName(CWnd* pParent, std::string& name);
