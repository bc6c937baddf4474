/*
 * Registers the selector's template during static initialisation, then runs the child dialog made
 * from it. A click or SetMask updates the check states and the mask together, and UpdateButtons
 * copies the states to the buttons. Code that changes one of the two must change the other, since
 * GetMask and IsChannelChecked read them separately.
 */
#include "live/ChannelSelectorDlg.h"

#include "afx/Controls.h"

#include <string>

namespace
{
constexpr int kButtonSize = 20;
constexpr int kButtonGap = 2;

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CChannelSelectorDlg::IDD,
                      "",
                      CChannelSelectorDlg::CHANNELS * (kButtonSize + kButtonGap),
                      kButtonSize,
                      WS_CHILD | DS_CONTROL,
                      0,
                      nullptr,
                      0,
                      {}};
    // The template items keep only the c_str() pointers, so the strings must outlive this
    // function; a fixed array also never moves them.
    static std::string labels[CChannelSelectorDlg::CHANNELS];
    for (int n = 0; n < CChannelSelectorDlg::CHANNELS; ++n)
    {
        labels[n] = std::to_string(n + 1);
        t.items.push_back({"BUTTON", labels[n].c_str(),
                           UINT(CChannelSelectorDlg::IDC_CHANNEL_FIRST + n),
                           n * (kButtonSize + kButtonGap), 0, kButtonSize, kButtonSize,
                           BS_CHECKBOX | BS_PUSHLIKE});
    }
    return t;
}
// Must stay above the registrar: objects in one source file are initialised in order of
// definition.
const AFX_DLGTEMPLATE kSelectorTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kSelectorRegistrar(kSelectorTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CChannelSelectorDlg, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, CChannelSelectorDlg::IDC_CHANNEL_FIRST,
                 CChannelSelectorDlg::IDC_CHANNEL_LAST, OnSingleSelect)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CChannelSelectorDlg::CChannelSelectorDlg(int nSelectKind, int nChannels, CWnd* pParent)
    : CDialog(IDD, pParent), m_nSelectKind(nSelectKind), m_nChannels(nChannels)
{
    Create(IDD, pParent);
}

BOOL CChannelSelectorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anCheck[0] = 1;
    m_wMask = 1;
    UpdateButtons();
    return TRUE;
}

void CChannelSelectorDlg::OnSingleSelect(UINT nID)
{
    // BS_CHECKBOX buttons do not toggle by themselves, so returning here leaves the clicked button
    // as it was.
    if (m_nSelectKind != SELECT_SINGLE)
        return;
    // The message map's range keeps this within 0 to 15. Id 1801 gives 2, which is channel 3 and
    // mask 4.
    const int channel = int(nID - IDC_CHANNEL_FIRST);
    for (int& check : m_anCheck)
        check = 0;
    m_anCheck[channel] = 1;
    m_wMask = WORD(1u << channel);
    UpdateButtons();
}

void CChannelSelectorDlg::SetMask(WORD wMask)
{
    m_wMask = wMask;
    // Several bits may be set, whatever the selection kind: mask 5 checks channels 1 and 3.
    for (int n = 0; n < CHANNELS; ++n)
        m_anCheck[n] = (wMask >> n) & 1;
    UpdateButtons();
}

BOOL CChannelSelectorDlg::IsChannelChecked(int nChannel) const
{
    // Channels count from 1 here but the array from 0; a number out of range reads as unchecked.
    return nChannel >= 1 && nChannel <= CHANNELS && m_anCheck[nChannel - 1];
}

void CChannelSelectorDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Four or eight channels leave the buttons after them hidden.
    for (int n = 0; n < CHANNELS; ++n)
        if (CWnd* button = GetDlgItem(IDC_CHANNEL_FIRST + n))
            button->ShowWindow(n < m_nChannels ? SW_SHOW : SW_HIDE);
}

void CChannelSelectorDlg::UpdateButtons()
{
    for (int n = 0; n < CHANNELS; ++n)
        if (GetDlgItem(IDC_CHANNEL_FIRST + n))
            CheckDlgButton(IDC_CHANNEL_FIRST + n, m_anCheck[n] ? BST_CHECKED : BST_UNCHECKED);
}
