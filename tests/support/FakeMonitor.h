// The health monitor's window for tests: a top-level dialog titled "Norvale Health Monitor" (the
// title a test writes to "health.pid") that counts every message it is sent.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <map>

class CFakeMonitor : public CDialog
{
public:
    static constexpr UINT IDD = 9725;
    static constexpr const char* TITLE = "Norvale Health Monitor";

    CFakeMonitor() : CDialog(IDD) {}
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        ++m_received[message];
        return CDialog::OnWndMsg(message, wParam, lParam, pResult);
    }
    int Received(UINT message) const
    {
        auto found = m_received.find(message);
        return found == m_received.end() ? 0 : found->second;
    }

private:
    std::map<UINT, int> m_received;
    static inline const AFX_DLGTEMPLATE s_template = {IDD, TITLE,   200, 60, WS_POPUP | WS_CAPTION,
                                                      0,   nullptr, 0,   {}};
    static inline const AFX_DLGTEMPLATE_REGISTRAR s_registrar{s_template};
};
