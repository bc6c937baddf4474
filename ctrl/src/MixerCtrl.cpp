/*
 * Reads and sets the value of one mixer control through the Windows mixer API. Initiate copies the
 * control's description and borrows the mixer handle, and Release forgets both without closing the
 * handle. Until Initiate succeeds, SetVolume and GetVolumeCurrent do nothing.
 */
#include "ctrl/MixerCtrl.h"

BOOL CMixerCtrl::Initiate(HMIXER hMixer, MIXERCONTROLA* pControl)
{
    // A control that is already set up must be released before it can take another one.
    if (m_bInitiated)
        return FALSE;
    if (hMixer && pControl)
    {
        m_hMixer = hMixer;
        m_Control = *pControl;
        m_bInitiated = true;
    }
    return m_bInitiated;
}

void CMixerCtrl::Release()
{
    m_hMixer = nullptr;
    m_Control = MIXERCONTROLA{};
    m_bInitiated = false;
}

BOOL CMixerCtrl::SetVolume(DWORD value)
{
    if (!m_bInitiated)
        return FALSE;
    MIXERCONTROLDETAILS_UNSIGNED detail{value};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = m_Control.dwControlID;
    // A single channel entry makes the mixer apply the value to the control's channels uniformly.
    details.cChannels = 1;
    details.cbDetails = sizeof(detail);
    details.paDetails = &detail;
    return mixerSetControlDetails(m_hMixer, &details, MIXER_SETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
}

DWORD CMixerCtrl::GetVolumeCurrent()
{
    if (!m_bInitiated)
        return 0;
    MIXERCONTROLDETAILS_UNSIGNED detail{0};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = m_Control.dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof(detail);
    details.paDetails = &detail;
    // A failed read gives 0, which a caller cannot tell from a real value of 0.
    if (mixerGetControlDetailsA(m_hMixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) !=
        MMSYSERR_NOERROR)
        return 0;
    return detail.dwValue;
}
