// The search window's display, image and tool controls: the tool buttons, the screen division
// and its popup, panorama, zoom, the image-adjust spinners and the enabling of control groups.
#include "playback/SearchDlg.h"

#include "live/PopupButtonMenu.h"
#include "playback/SearchConsole.h"

void CSearchDlg::OnToolButton(Button) {}

void CSearchDlg::OnImageSpin(int, int, int) {}

void CSearchDlg::OnZoomSpin(int) {}

LRESULT CSearchDlg::OnDivideMenuItem(WPARAM, LPARAM)
{
    return 0;
}

void CSearchDlg::EnableControlGroups(DWORD, BOOL) {}

void CSearchDlg::EnableSearchControls(BOOL) {}

void CSearchDlg::SetZoomedViewMode(BOOL) {}

void CSearchDlg::ResetImageControls() {}

void CSearchDlg::SetDivideMode(int) {}

void CSearchDlg::ShowDivideOnButton(int) {}

void CSearchDlg::CreateDivideMenu() {}

void CSearchDlg::TogglePanorama() {}

void CSearchDlg::UpdateZoomModeButton(BOOL) {}

void CSearchDlg::ApplyZoomLevel(int) {}

void CSearchDlg::RunImageCommand(int) {}

void CSearchDlg::UpdateSaveRemoteSearchButton(BOOL) {}
