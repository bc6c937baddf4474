// The console's dialog keys.
#include "shell/MainDlg.h"

void CMainDlg::OnOK() {}

void CMainDlg::OnCancel() {}
