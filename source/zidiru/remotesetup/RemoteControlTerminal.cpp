/*
 * Puts a command box and a read-only output box on a setup page; received modem text is shown, but
 * no command goes out. The command box is given the page as its target window, and a carriage
 * return that reaches OnChar takes the line, shows the error and posts a message that later
 * empties the box. Separately, OnTerminalText appends what the link received to the output box.
 * The page's dialog template is built and registered during static initialization.
 */
#include "remotesetup/RemoteControlTerminal.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "lang/LangManager.h"
#include "session/CommM.h"
#include "session/SessionPool.h"

namespace
{
constexpr UINT kCarriageReturn = '\r';
const char* const kInitialLines[] = {"DIR", "SET", "DIR/W"};
const char kOutputBreak[] = "\r\n\r\n";
// The combo box keeps an entered line after it told the page: the line is emptied after that.
constexpr UINT WM_CLEAR_COMMAND = WM_APP + 0x51;

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(CRemoteControlTerminal::IDD, "Remote Control");
    // The template's own Close is the cancel button; OK beside it.
    for (AFX_DLGITEM& item : t.items)
        if (item.nID == IDC_SETUP_PAGE_CLOSE)
            item.nID = IDCANCEL;
    const int bottom = SETUP_PAGE_HEIGHT - 38;
    t.items.push_back({"COMBOBOX", "", CRemoteControlTerminal::IDC_COMMAND, 12, 12,
                       SETUP_PAGE_WIDTH - 24, 160, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP});
    t.items.push_back({"EDIT", "", CRemoteControlTerminal::IDC_OUTPUT, 12, 44,
                       SETUP_PAGE_WIDTH - 24, bottom - 56,
                       ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER});
    t.items.push_back(
        {"BUTTON", "OK", IDOK, SETUP_PAGE_WIDTH - 204, bottom, 90, 26, BS_PUSHBUTTON | WS_TABSTOP});
    return t;
}
// The registrar below takes this object, so the template must stay defined before it: within one
// source file, statics are initialized in the order they are written.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CRemoteControlTerminal, CPropertyPage)
ON_WM_CHAR()
ON_MESSAGE(WM_TERMINAL_TEXT, OnTerminalText)
ON_MESSAGE(WM_CLEAR_COMMAND, OnClearCommand)
END_MESSAGE_MAP()

CRemoteControlTerminal::CRemoteControlTerminal(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

BOOL CRemoteControlTerminal::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    // The start lines and the target window are set only when the subclassing worked, because both
    // go through m_command.
    if (m_command.SubclassDlgItem(IDC_COMMAND, this))
    {
        for (const char* line : kInitialLines)
            m_command.AddString(line);
        m_command.SetTargetWindow(GetSafeHwnd());
    }
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_REMOTE_TERMINAL_S_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_REMOTE_TERMINAL_S_CANCEL"));
    return TRUE;
}

void CRemoteControlTerminal::TerminalError()
{
    const CString caption =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString();
    MessageBox(CLangManager::LoadString("_IDS_MSG_TERMINAL_ERROR"), caption, MB_OK);
}

void CRemoteControlTerminal::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == kCarriageReturn)
    {
        // The message box in TerminalError holds this handler until it is closed, so
        // GetCommandLine gives the entered line while the error is showing and an empty string
        // afterwards.
        GetDlgItemText(IDC_COMMAND, m_strCommand);
        TerminalError();
        m_strCommand.Empty();
        PostMessage(WM_CLEAR_COMMAND);
    }
    else if (nChar == '+')
        TerminalError();
    Default();
}

LRESULT CRemoteControlTerminal::OnClearCommand(WPARAM, LPARAM)
{
    if (m_command.GetSafeHwnd())
    {
        m_command.SetWindowText("");
        m_command.SetFocus();
    }
    return 0;
}

void CRemoteControlTerminal::AppendOutput(const CString& strText)
{
    CWnd* output = GetDlgItem(IDC_OUTPUT);
    if (!output)
        return;
    // Equal start and end positions select nothing and put the caret after the last character, so
    // the replace below inserts there and overwrites no earlier output. FALSE keeps the insertion
    // out of the undo buffer.
    const int end = output->GetWindowTextLength();
    output->SendMessage(EM_SETSEL, WPARAM(end), LPARAM(end));
    output->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(strText.GetString()));
}

LRESULT CRemoteControlTerminal::OnTerminalText(WPARAM, LPARAM)
{
    if (g_pCommM)
        AppendOutput(g_pCommM->GetReceivedText().c_str());
    // The blank line is added even when there is no link object, so each notification leaves a
    // visible break.
    AppendOutput(kOutputBreak);
    return 0;
}

BOOL CRemoteControlTerminal::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // OK has no work of its own: it never applies or ends the sheet.
    if (LOWORD(wParam) == IDOK)
        return TRUE;
    return CRemoteSetupPage::OnCommand(wParam, lParam);
}
