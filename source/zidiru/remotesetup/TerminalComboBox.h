// CTerminalComboBox: a combo box whose typed characters also go to a target window (the remote
// terminal); each line entered with Enter is kept at the top of its list.
#pragma once

#include "afx/AfxWin.h"

class CTerminalComboBox : public CComboBox
{
public:
    CTerminalComboBox() = default;

    // UI thread only.
    void SetTargetWindow(HWND hWnd) { m_hTarget = hWnd; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    HWND m_hTarget = nullptr;
};
