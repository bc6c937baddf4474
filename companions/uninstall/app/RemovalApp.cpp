// Uninstall PRODUCT NAME: after a confirmation removes what "flist.lst" beside it names, with
// its progress window, and tells the result. The whole command line is the product name.
#include "uninstall/RemovalList.h"
#include "uninstallui/RemovalDlg.h"

#include "afx/WinApp.h"
#include "win/File.h"

class CRemovalApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        // The program folder: the module path up to its last backslash.
        char module[4096] = {};
        GetModuleFileName(nullptr, module, sizeof module);
        std::string programDir = ParentPath(module);
        std::string productName = m_lpCmdLine ? m_lpCmdLine : "";
        if (productName.empty())
            return FALSE;
        m_bRemoved = RunUninstall(programDir, productName);
        return FALSE; // the run is over: the program ends
    }

    int ExitInstance() override { return m_bRemoved ? 0 : 1; }

private:
    bool m_bRemoved = false;
};

CRemovalApp theApp;

AFX_MAIN()
