/*
 * Defines the shared console pointer and state flags with their starting values.
 */
#include "session/SessionConsole.h"

CSessionConsole* g_pMainDlgLink = nullptr;
std::atomic<BYTE> g_bCurrentScreenOn{0};
std::atomic<int> g_nScreenDivision{16};
std::atomic<BYTE> g_bSetupRunning{0};
std::atomic<int> g_bConnectDialogIdle{1};
