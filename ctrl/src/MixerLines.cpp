/*
 * Opens the first mixer device, gathers the source lines that match a component type and creates
 * controls for them. Collect must succeed before CreateControl, whose line argument is an index
 * into the lines gathered. The object owns the mixer handle, the lines and the controls until
 * Release, which also makes a new Initiate possible.
 */
#include "ctrl/MixerLines.h"

#include "afx/AfxWin.h"

bool CMixerLines::Initiate(DWORD destinationKind, DWORD sourceKind, int channels, HWND hWnd)
{
    return Collect(true, destinationKind, sourceKind, channels, hWnd);
}

bool CMixerLines::Initiate(DWORD sourceKind, int channels, HWND hWnd)
{
    return Collect(false, 0, sourceKind, channels, hWnd);
}

bool CMixerLines::Collect(bool filterDestination, DWORD destinationKind, DWORD sourceKind,
                          int channels, HWND hWnd)
{
    if (m_bInitiated)
        return false;
    if (!m_hMixer)
    {
        // Mixer change messages go to the window if it is a valid one; otherwise the device is
        // opened without notification.
        const bool callback = hWnd && ::IsWindow(hWnd);
        if (mixerOpen(&m_hMixer, 0, reinterpret_cast<DWORD_PTR>(callback ? hWnd : nullptr), 0,
                      callback ? CALLBACK_WINDOW : CALLBACK_NULL) != MMSYSERR_NOERROR)
            m_hMixer = nullptr;
    }
    if (!m_hMixer)
    {
        Release();
        return false;
    }
    MMRESULT last = mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(m_hMixer), &m_Caps, sizeof(m_Caps));
    for (DWORD d = 0; last == MMSYSERR_NOERROR && d < m_Caps.cDestinations; ++d)
    {
        MIXERLINEA destination{};
        destination.cbStruct = sizeof(destination);
        destination.dwDestination = d;
        last = mixerGetLineInfoA(m_hMixer, &destination, MIXER_GETLINEINFOF_DESTINATION);
        if (last != MMSYSERR_NOERROR)
            break;
        if (filterDestination && destination.dwComponentType != destinationKind)
            continue;
        for (DWORD s = 0; s < destination.cConnections; ++s)
        {
            MIXERLINEA source{};
            source.cbStruct = sizeof(source);
            source.dwDestination = d;
            source.dwSource = s;
            // A failed query leaves this inner loop, and the outer loop then stops because it
            // tests the same result.
            last = mixerGetLineInfoA(m_hMixer, &source, MIXER_GETLINEINFOF_SOURCE);
            if (last != MMSYSERR_NOERROR)
                break;
            // A negative channel count accepts lines with any number of channels.
            if (source.dwComponentType == sourceKind &&
                (channels < 0 || source.cChannels == static_cast<DWORD>(channels)))
                m_Lines.push_back(std::make_unique<MIXERLINEA>(source));
        }
    }
    // It is all or nothing: one failed query discards the lines already found and closes the
    // mixer. Finding no matching line still counts as success.
    m_bInitiated = last == MMSYSERR_NOERROR;
    if (!m_bInitiated)
        Release();
    return m_bInitiated;
}

void CMixerLines::Release()
{
    // The controls go before the mixer is closed, since they hold its handle.
    m_Controls.clear();
    m_Lines.clear();
    if (m_hMixer)
        mixerClose(m_hMixer);
    m_hMixer = nullptr;
    m_Caps = MIXERCAPSA{};
    m_bInitiated = false;
}

CMixerCtrl* CMixerLines::CreateControl(int line, DWORD controlType)
{
    if (!m_bInitiated || line < 0 || line >= static_cast<int>(m_Lines.size()))
        return nullptr;
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA query{};
    query.cbStruct = sizeof(query);
    query.dwLineID = m_Lines[static_cast<size_t>(line)]->dwLineID;
    query.dwControlType = controlType;
    query.cControls = 1;
    query.cbmxctrl = sizeof(control);
    query.pamxctrl = &control;
    // Asks for the one control of this type on the line, so a single MIXERCONTROLA is enough room
    // for the answer.
    if (mixerGetLineControlsA(m_hMixer, &query, MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        MMSYSERR_NOERROR)
        return nullptr;
    auto ctrl = std::make_unique<CMixerCtrl>();
    if (!ctrl->Initiate(m_hMixer, &control))
        return nullptr;
    m_Controls.push_back(std::move(ctrl));
    // The list keeps ownership, and the caller's pointer is valid until Release. Adding more
    // controls does not move this one.
    return m_Controls.back().get();
}
