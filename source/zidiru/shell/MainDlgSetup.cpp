// The console's operations that the local setup sheet calls.
#include "shell/MainDlg.h"

#include "shell/OemProfile.h"

namespace
{
constexpr UINT IDC_CONNECT_BUTTON = 1006;
// The right-hand panel and the bottom row of the 1024 x 768 skin.
const RECT kRightPanel = {845, 102, 1079, 692};
const RECT kBottomRow = {350, 697, 920, 760};
} // namespace

void CMainDlg::ShowConnectButton(int nCmdShow)
{
    if (!m_hWnd)
        return;
    if (CWnd* button = GetDlgItem(IDC_CONNECT_BUTTON))
        button->ShowWindow(nCmdShow);
}

void CMainDlg::InvalidateSkinAreas()
{
    if (!m_hWnd)
        return;
    const tagSKINAREA* live = g_pOemProfile ? &g_pOemProfile->m_rcLiveVideo : nullptr;
    const int videoBottom = live ? live->b + live->d : 0;
    const RECT belowVideo = {1, videoBottom, CONSOLE_WIDTH - 1, CONSOLE_HEIGHT};
    for (const RECT& area : {belowVideo, kRightPanel, kBottomRow})
        InvalidateRect(&area, FALSE);
}
