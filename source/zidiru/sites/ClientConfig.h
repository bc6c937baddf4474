// The station's client options as the live path reads them.
#pragma once

#include "win/WinTypes.h"

#include <atomic>

class CClientConfig
{
public:
    enum
    {
        DISPLAY_DIRECTX = 0,
        DISPLAY_RGB = 1
    };
    int GetDisplayMode() const { return m_nDisplayMode; }
    void SetDisplayMode(int nMode) { m_nDisplayMode = nMode; }
    // Received live pictures are also stored as now-screen data on the save drive.
    BOOL GetSaveNowScreen() const { return m_bSaveNowScreen; }
    void SetSaveNowScreen(BOOL bSave) { m_bSaveNowScreen = bSave ? 1 : 0; }
    // Drive letter for now-screen and remote-search data.
    char GetSaveDrive() const { return m_cSaveDrive; }
    void SetSaveDrive(char cDrive) { m_cSaveDrive = cDrive; }

private:
    std::atomic<int> m_nDisplayMode{DISPLAY_DIRECTX};
    std::atomic<int> m_bSaveNowScreen{0};
    std::atomic<char> m_cSaveDrive{'C'};
};
