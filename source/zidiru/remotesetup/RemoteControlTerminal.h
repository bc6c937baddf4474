// CRemoteControlTerminal: the remote setup page of the modem terminal of a site reached by phone
// (template 905): a command line that remembers its lines and the text the modem link received.
// No line is sent: every entered line, and "+", is answered with the terminal error.
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "remotesetup/TerminalComboBox.h"

class CRemoteControlTerminal : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 905,
        IDC_OUTPUT = 1036,
        IDC_COMMAND = 1037,
    };
    explicit CRemoteControlTerminal(UINT nIDTemplate = IDD);

    BOOL OnInitDialog() override;
    // A character typed in the command line (a carriage return for Enter).
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The modem link received text: it goes to the end of the output box.
    LRESULT OnTerminalText(WPARAM wParam, LPARAM lParam);
    // Empties the command line once its combo box has kept the line.
    LRESULT OnClearCommand(WPARAM wParam, LPARAM lParam);
    const CString& GetCommandLine() const { return m_strCommand; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void TerminalError();
    void AppendOutput(const CString& strText);

    CString m_strCommand;
    CTerminalComboBox m_command;
};
