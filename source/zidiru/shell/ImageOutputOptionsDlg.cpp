/*
 * Runs a small modal page of check boxes whose visible groups follow from a bit mask given to the
 * constructor. OnInitDialog loads the texts, resets the two group records, shows the chosen groups
 * and sizes the window to fit them; OnSize then keeps the buttons at the lower right corner. OnOK
 * turns the check marks into option bits, which the caller fetches with GetOptions. After Cancel
 * the records still hold the defaults, so the caller needs the dialog's result to tell the two
 * apart.
 */
#include "shell/ImageOutputOptionsDlg.h"

#include "lang/LangManager.h"

namespace
{
using Dlg = CImageOutputOptionsDlg;

// Texts and positions here are starting values: OnInitDialog replaces the texts and moves the
// groups, and OnSize moves the buttons.
const AFX_DLGTEMPLATE kTemplate = {
    Dlg::IDD,
    "Page Setup",
    220,
    160,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"BUTTON", " OSD ", Dlg::IDC_GROUP_OSD, 6, 4, 208, 56, BS_GROUPBOX},
     {"BUTTON", "Watermark", Dlg::IDC_WATERMARK, 16, 18, 180, 14, BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Frame Information", Dlg::IDC_FRAME_INFO, 16, 36, 180, 14,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", " Other ", Dlg::IDC_GROUP_OTHER, 6, 64, 208, 36, BS_GROUPBOX},
     {"BUTTON", "Watermark checker", Dlg::IDC_WATERMARK_CHECKER, 16, 78, 180, 14,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "OK", IDOK, 60, 130, 60, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 124, 130, 60, 16, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The screen the dialog is centred on: the console's.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Where the groups stand inside their blocks (client pixels).
constexpr int kMargin = 8;
constexpr int kOsdGroupHeight = 80;
constexpr int kOtherGroupHeight = 50;
constexpr int kCheckHeight = 20;
// OK's place from the lower right corner and the buttons' size and step.
constexpr int kOkFromRight = 175;
constexpr int kOkFromBottom = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 22;
constexpr int kButtonStep = 82;
} // namespace

BEGIN_MESSAGE_MAP(CImageOutputOptionsDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CImageOutputOptionsDlg::CImageOutputOptionsDlg(int nMode, CWnd* pParent)
    : CDialog(IDD, pParent), m_nMode(nMode)
{
}

// Compares whole values, not bits: 3 matches neither group and gives the empty record.
CImageOutputOptionsDlg::tagGROUPOPTIONS CImageOutputOptionsDlg::GetOptions(int nGroup) const
{
    if (nGroup == GROUP_OSD)
        return m_osd;
    if (nGroup == GROUP_OTHER)
        return m_other;
    return {FALSE, 0};
}

BOOL CImageOutputOptionsDlg::OnInitDialog()
{
    // The base call comes first, so that the controls exist before they get texts and places.
    CDialog::OnInitDialog();
    const auto text = [](LPCSTR key) { return CLangManager::LoadString(key); };
    SetWindowText(text("_IDS_PS_TITLE"));
    SetDlgItemText(IDC_GROUP_OSD, text("_IDS_PS_GB_OSD"));
    SetDlgItemText(IDC_GROUP_OTHER, text("_IDS_PS_GB_OTHER"));
    SetDlgItemText(IDC_WATERMARK, text("_IDS_PS_CHK_WATERMARK"));
    SetDlgItemText(IDC_FRAME_INFO, text("_IDS_PS_CHK_FRAME_INFO"));
    SetDlgItemText(IDC_WATERMARK_CHECKER, text("_IDS_PS_CHK_WATERMARK_CHECKER"));
    SetDlgItemText(IDOK, text("_IDS_OK"));
    SetDlgItemText(IDCANCEL, text("_IDS_CANCEL"));
    // A hidden group keeps these values with bShown FALSE; the OSD bits are set even then, so test
    // bShown before nOptions.
    m_osd = {FALSE, OSD_WATERMARK | OSD_FRAME_INFO};
    m_other = {FALSE, 0};

    // 330 - 16 = 314. A check box starts 12 further in and is 24 narrower, which leaves 12 free on
    // each side of the frame.
    const int inner = WIDTH - 2 * kMargin;
    const auto place = [this](UINT id, int y, int w, int h, BOOL bShow)
    {
        if (CWnd* item = GetDlgItem(id))
        {
            item->MoveWindow(kMargin + (id == IDC_GROUP_OSD || id == IDC_GROUP_OTHER ? 0 : 12), y,
                             w, h);
            item->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        }
    };
    int height = 0;
    const BOOL bOsd = (m_nMode & MODE_OSD) != 0;
    const BOOL bOther = (m_nMode & MODE_OTHER) != 0;
    place(IDC_GROUP_OSD, kMargin, inner, kOsdGroupHeight, bOsd);
    place(IDC_WATERMARK, kMargin + 22, inner - 24, kCheckHeight, bOsd);
    place(IDC_FRAME_INFO, kMargin + 48, inner - 24, kCheckHeight, bOsd);
    if (bOsd)
    {
        m_osd.bShown = TRUE;
        CheckDlgButton(IDC_WATERMARK, BST_CHECKED);
        CheckDlgButton(IDC_FRAME_INFO, BST_CHECKED);
        height += OSD_HEIGHT;
    }
    // The Other group follows the OSD group when both are shown.
    const int otherTop = (bOsd ? kOsdGroupHeight + kMargin : 0) + kMargin;
    // otherTop is 80 + 8 + 8 = 96 below a shown OSD group and 8 without it.
    place(IDC_GROUP_OTHER, otherTop, inner, kOtherGroupHeight, bOther);
    place(IDC_WATERMARK_CHECKER, otherTop + 22, inner - 24, kCheckHeight, bOther);
    if (bOther)
    {
        m_other.bShown = TRUE;
        CheckDlgButton(IDC_WATERMARK_CHECKER, BST_UNCHECKED);
        // Both groups give 150 + 100 = 250, and the window's top edge is then (768 - 250) / 2 =
        // 259.
        height += OTHER_HEIGHT;
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, (kScreenWidth - WIDTH) / 2, (kScreenHeight - height) / 2,
                   WIDTH, height, 0);
    return TRUE;
}

// The buttons are looked up and tested each time, as a size message can arrive before they exist.
void CImageOutputOptionsDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    CRect client;
    GetClientRect(&client);
    // OK starts 175 from the right edge; Cancel starts 82 later and ends 175 - 82 - 80 = 13 from
    // it.
    const int x = client.right - kOkFromRight;
    const int y = client.bottom - kOkFromBottom;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->MoveWindow(x, y, kButtonWidth, kButtonHeight);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->MoveWindow(x + kButtonStep, y, kButtonWidth, kButtonHeight);
}

// Reads the boxes before the base call ends the dialog. With the watermark off and the frame
// information on, the OSD bits are 0 | 2 = 2.
void CImageOutputOptionsDlg::OnOK()
{
    const auto bit = [this](UINT id, int nBit)
    { return IsDlgButtonChecked(int(id)) == BST_CHECKED ? nBit : 0; };
    if (m_osd.bShown)
        m_osd.nOptions = bit(IDC_WATERMARK, OSD_WATERMARK) | bit(IDC_FRAME_INFO, OSD_FRAME_INFO);
    if (m_other.bShown)
        m_other.nOptions = bit(IDC_WATERMARK_CHECKER, OTHER_COPY_CHECKER);
    CDialog::OnOK();
}
