// The station's main program.
#include "afx/WinApp.h"
#include "shell/MainApp.h"

int main(int argc, char** argv)
{
    // The application object lives in the shell's library: naming it here links it in.
    if (AfxGetApp() != &theApp)
        return AFX_INIT_FAILED_EXIT_CODE;
    return AfxWinMain(argc, argv);
}
