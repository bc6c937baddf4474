// CMixerCtrl: one control (volume or mute) of a mixer line.
#pragma once

#include "wmm/Mixer.h"

class CMixerCtrl
{
public:
    CMixerCtrl() = default;
    CMixerCtrl(const CMixerCtrl&) = default;
    CMixerCtrl& operator=(const CMixerCtrl&) = default;
    virtual ~CMixerCtrl() { Release(); }

    // FALSE when already initiated; with both given keeps them and becomes initiated.
    virtual BOOL Initiate(HMIXER hMixer, MIXERCONTROLA* pControl);
    virtual void Release();
    BOOL IsInitiated() const { return m_bInitiated; }

    BOOL SetVolume(DWORD value);
    // The current value (1 or 0 for a mute control); 0 when it cannot be read.
    DWORD GetVolumeCurrent();
    long GetVolumeMin() const { return m_bInitiated ? m_Control.Bounds.lMinimum : 0; }
    long GetVolumeMax() const { return m_bInitiated ? m_Control.Bounds.lMaximum : 0; }
    long GetVolumeRange() const { return GetVolumeMax() - GetVolumeMin(); }
    DWORD GetIDControl() const { return m_bInitiated ? m_Control.dwControlID : 0; }

private:
    bool m_bInitiated = false;
    HMIXER m_hMixer = nullptr; // not owned
    MIXERCONTROLA m_Control{};
};
