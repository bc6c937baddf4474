// The station's client options as the live path reads them.
#pragma once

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

private:
    std::atomic<int> m_nDisplayMode{DISPLAY_DIRECTX};
};
