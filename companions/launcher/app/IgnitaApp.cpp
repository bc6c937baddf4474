// Ignita, the launcher: one window, one attempt, then it ends (or stays to show its failure).
#include "launcher/LauncherWnd.h"

#include "afx/WinApp.h"

class CIgnitaApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        auto* form = new TForm1;
        m_pMainWnd = form;
        if (!form->FormCreate())
            return FALSE;
        form->ShowWindow(SW_SHOW);
        return TRUE;
    }
};

CIgnitaApp theApp;

AFX_MAIN()
