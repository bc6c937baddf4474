// The application object as the site sessions see it: the start-up switch "/D".
#pragma once

#include "win/WinTypes.h"

#include <atomic>

class CMainApp
{
public:
    // Set by "/D": the console connects no start-up site, and the first session connect takes
    // its video port from the stored "Main_Video_Port".
    std::atomic<BYTE> m_bNoStartupSite{0};
};

extern CMainApp theApp;
