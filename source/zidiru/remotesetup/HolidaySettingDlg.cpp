#include "remotesetup/HolidaySettingDlg.h"

namespace
{
constexpr int kWidth = 420;
constexpr int kHeight = 300;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 12;

const AFX_DLGTEMPLATE kTemplate = {
    CHolidaySettingDlg::IDD,
    "Holiday Setting",
    kWidth,
    kHeight,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"BUTTON", "OK", IDOK, kWidth - 2 * (kButtonWidth + kMargin),
      kHeight - kButtonHeight - kMargin, kButtonWidth, kButtonHeight,
      BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, kWidth - kButtonWidth - kMargin,
      kHeight - kButtonHeight - kMargin, kButtonWidth, kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CHolidaySettingDlg::CHolidaySettingDlg(CHolidayManager* pManager, CWnd* pParent)
    : CDialog(IDD, pParent), m_pManager(pManager)
{
}
