// The date list (dialog 171): the days of the shown month that hold recordings, one line each as
// "yyyy-mm-dd" with blanks padding the fields; a double click or OK chooses a line. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Controls.h"
#include "afx/Dialog.h"

#include <string>

class CDateListDlg : public CDialog
{
public:
    enum
    {
        IDD = 171,
        IDC_DATE_LIST = 1212,
    };

    explicit CDateListDlg(CWnd* pParent = nullptr);

    // The screen point of the window's top-left corner (its size kept).
    void SetPosition(int x, int y);
    // Lists the days of the year and month whose bit (day - 1) is set in the mask; the dialog's
    // result.
    INT_PTR RunModal(int nYear, int nMonth, DWORD dwDayMask);
    // After IDOK: the chosen line.
    const std::string& GetChosenLine() const { return m_strChosen; }
    // The line of a day, and a line read back into its date (FALSE when it is not one).
    static std::string FormatLine(int nYear, int nMonth, int nDay);
    static BOOL ParseLine(const std::string& line, int* pnYear, int* pnMonth, int* pnDay);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    int m_x = 0;
    int m_y = 0;
    int m_nYear = 0;
    int m_nMonth = 0;
    DWORD m_dwDayMask = 0;
    std::string m_strChosen;
};
