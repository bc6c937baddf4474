// CMixerLines: opens mixer device 0 and collects the source lines of a chosen kind; makes the
// controls of those lines.
#pragma once

#include "ctrl/MixerCtrl.h"

#include <memory>
#include <vector>

class CMixerLines
{
public:
    CMixerLines() = default;
    CMixerLines(const CMixerLines&) = delete;
    CMixerLines& operator=(const CMixerLines&) = delete;
    virtual ~CMixerLines() { Release(); }

    // Collects the sources of that kind under destinations of the given kind with that many
    // channels (any count when channels < 0). The window, when valid, hears the mixer's changes.
    virtual bool Initiate(DWORD destinationKind, DWORD sourceKind, int channels, HWND hWnd);
    // The same over all destinations.
    virtual bool Initiate(DWORD sourceKind, int channels, HWND hWnd);
    virtual void Release();
    bool IsInitiated() const { return m_bInitiated; }

    int GetCountLines() const { return m_bInitiated ? static_cast<int>(m_Lines.size()) : 0; }
    int GetCountLineDst() const
    {
        return m_bInitiated ? static_cast<int>(m_Caps.cDestinations) : 0;
    }
    int GetCountControls() const { return m_bInitiated ? static_cast<int>(m_Controls.size()) : 0; }
    // The control of that type on that line, or NULL. The object keeps it.
    CMixerCtrl* CreateControl(int line, DWORD controlType);
    CMixerCtrl* GetControl(long, unsigned long) { return nullptr; }

private:
    bool Collect(bool filterDestination, DWORD destinationKind, DWORD sourceKind, int channels,
                 HWND hWnd);

    bool m_bInitiated = false;
    HMIXER m_hMixer = nullptr; // owned
    MIXERCAPSA m_Caps{};
    MIXERLINEA m_Line{};
    std::vector<std::unique_ptr<MIXERLINEA>> m_Lines;
    std::vector<std::unique_ptr<CMixerCtrl>> m_Controls;
};
