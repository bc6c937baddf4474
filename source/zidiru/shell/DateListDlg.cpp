/*
 * Shows the marked days of a month as text lines and keeps the line the user picks. RunModal
 * stores the month and the day mask, OnInitDialog turns each set bit into a line through
 * FormatLine, and OnOK copies the selected line to m_strChosen. ParseLine reads such a line back
 * into numbers. SetPosition has to come before RunModal, since the stored point is applied while
 * the dialog opens.
 */
#include "shell/DateListDlg.h"

#include "lang/LangManager.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kMonthDays = 31;
// "yyyy-mm-dd": the month from index 5, the day in the last two characters.
constexpr size_t kLineLength = 10;
constexpr size_t kMonthAt = 5;

const AFX_DLGTEMPLATE kTemplate = {
    CDateListDlg::IDD,
    "Date",
    180,
    260,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"LISTBOX", "", CDateListDlg::IDC_DATE_LIST, 10, 10, 160, 200,
      LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
     {"BUTTON", "OK", IDOK, 10, 222, 76, 26, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 94, 222, 76, 26, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// A field of the line: digits with leading blanks only.
bool ReadField(const std::string& text, int* pnValue)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // A field needs at least one digit: a blank and 7 give 7, while 7 and a blank, or two blanks,
    // are refused.
    if (i == text.size())
        return false;
    int value = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *pnValue = value;
    return true;
}
} // namespace

BEGIN_MESSAGE_MAP(CDateListDlg, CDialog)
ON_CONTROL(LBN_DBLCLK, CDateListDlg::IDC_DATE_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

CDateListDlg::CDateListDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CDateListDlg::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

INT_PTR CDateListDlg::RunModal(int nYear, int nMonth, DWORD dwDayMask)
{
    m_nYear = nYear;
    m_nMonth = nMonth;
    m_dwDayMask = dwDayMask;
    return DoModal();
}

// Blanks, not zeros, pad the fields: 2024, 3, 7 gives "2024- 3- 7", the ten characters that
// ParseLine asks for.
std::string CDateListDlg::FormatLine(int nYear, int nMonth, int nDay)
{
    char line[32];
    std::snprintf(line, sizeof line, "%4d-%2d-%2d", nYear, nMonth, nDay);
    return line;
}

BOOL CDateListDlg::ParseLine(const std::string& line, int* pnYear, int* pnMonth, int* pnDay)
{
    if (line.size() != kLineLength || line[4] != '-' || line[kMonthAt + 2] != '-')
        return FALSE;
    int year = 0, month = 0, day = 0;
    if (!ReadField(line.substr(0, 4), &year) || !ReadField(line.substr(kMonthAt, 2), &month) ||
        !ReadField(line.substr(kLineLength - 2), &day))
        return FALSE;
    // The results are written after the last check, so a refused line leaves the caller's three
    // variables as they were.
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays)
        return FALSE;
    *pnYear = year;
    *pnMonth = month;
    *pnDay = day;
    return TRUE;
}

BOOL CDateListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_CANCEL"));
    CRect rc;
    GetWindowRect(&rc);
    MoveWindow(m_x, m_y, rc.Width(), rc.Height());
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_DATE_LIST));
    if (!list)
        return TRUE;
    list->ResetContent();
    // Bit 0 stands for day 1: a mask of 5 lists days 1 and 3.
    for (int day = 1; day <= kMonthDays; ++day)
        if ((m_dwDayMask >> (day - 1)) & 1)
            list->AddString(FormatLine(m_nYear, m_nMonth, day).c_str());
    // The last line, the latest day, is preselected; with an empty list OK is disabled.
    const int count = list->GetCount();
    if (count > 0)
        list->SetCurSel(count - 1);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(count > 0);
    return TRUE;
}

void CDateListDlg::OnOK()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_DATE_LIST));
    const int selected = list ? list->GetCurSel() : -1;
    // Without a selected line the dialog stays open.
    if (selected < 0)
        return;
    CString line;
    list->GetText(selected, line);
    m_strChosen = line.GetString();
    CDialog::OnOK();
}

void CDateListDlg::OnListDoubleClick()
{
    OnOK();
}
