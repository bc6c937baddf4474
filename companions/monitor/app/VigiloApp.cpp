// Vigilo, the health monitor: the main window is the program; closing it ends the program.
#include "monitorui/TMainForm.h"
#include "monitorui/VigiloDialogs.h"

#include "afx/WinApp.h"

class CVigiloApp : public CWinApp
{
public:
    CVigiloApp() : CWinApp(kVigiloTitle) {}

    BOOL InitInstance() override
    {
        auto* form = new TMainForm;
        form->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(form, &QObject::destroyed, [] { PostQuitMessage(0); });
        form->show();
        return TRUE;
    }
};

CVigiloApp theApp;

AFX_MAIN()
