// Start-up of the controls library. Its classes and dialog templates register themselves when
// the library is loaded, so attaching has nothing else to prepare.
#include "ctrl/CtrlLibrary.h"

#include "tools/OSV.h"

extern "C" BOOL WINAPI CtrlDllMain(HINSTANCE, DWORD, LPVOID)
{
    // Nothing of its own for any reason; the version gate runs on every call.
    COSV::VersionCheck();
    return TRUE;
}

namespace
{
// The loader's attach and detach, as the entry point receives them.
__attribute__((constructor)) void CtrlAttach()
{
    CtrlDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}
__attribute__((destructor)) void CtrlDetach()
{
    CtrlDllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
}
} // namespace
