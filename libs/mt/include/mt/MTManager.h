// A site's multi-transfer manager: loads the site's table and hands it out.
#pragma once

#include "mt/MTConfig.h"

class CMTManager
{
public:
    // Loads the table from the file; non-zero on success. On failure the table is left as it
    // was (the default until something was loaded). The library sends the window no notices.
    int Create(LPCSTR lpszPath, HWND hWnd);
    void LoadDefaultConfig();

    CMTConfig* GetConfig() { return &m_config; }

private:
    CMTConfig m_config;
};
