// A small modal question for one line of text (dialog 174): a caption, a description above the
// edit, OK and Cancel. The E-map setup asks the names of its settings with it. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <string>

class CStringInputDlg : public CDialog
{
public:
    enum
    {
        IDD = 174,
        IDC_DESCRIPTION = 3137,
        IDC_TEXT = 1011,
    };

    CStringInputDlg(const std::string& caption, const std::string& description,
                    CWnd* pParent = nullptr);

    // The text shown at opening, fully selected (empty by default).
    void SetText(const std::string& text) { m_strText = text; }
    // After IDOK: the text entered.
    const std::string& GetText() const { return m_strText; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strCaption;
    std::string m_strDescription;
    std::string m_strText;
};
