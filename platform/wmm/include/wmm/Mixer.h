// The audio mixer in the WinMM shape. Device 0 is the system's mixer (ALSA's "default" card):
// one speakers destination (the master element) whose sources are the card's other playback
// elements, "PCM" being the wave output. Volumes run 0..65535, mutes are 0 or 1. A change made
// elsewhere is posted as MM_MIXM_CONTROL_CHANGE (wParam = mixer handle, lParam = control id) to
// the window given to mixerOpen with CALLBACK_WINDOW.
//
// Without a sound card there is no mixer: mixerGetNumDevs gives 0 and mixerOpen fails with
// MMSYSERR_NODRIVER. Tests put a backend of their own in place of the system's.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

DECLARE_HANDLE(HMIXER);
typedef HMIXER* LPHMIXER;
typedef UINT MMRESULT;
typedef UINT MMVERSION;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MIXERR_INVALLINE 1024
#define MIXERR_INVALCONTROL 1025

#define MM_MIXM_LINE_CHANGE 0x3D0
#define MM_MIXM_CONTROL_CHANGE 0x3D1

#define CALLBACK_TYPEMASK 0x00070000L
#define CALLBACK_NULL 0x00000000L
#define CALLBACK_WINDOW 0x00010000L
#define MIXER_OBJECTF_MIXER 0x00000000L

#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64
#define MAXPNAMELEN 32

#define MIXERLINE_LINEF_ACTIVE 0x00000001L
#define MIXERLINE_LINEF_SOURCE 0x80000000L

#define MIXERLINE_COMPONENTTYPE_DST_UNDEFINED 0
#define MIXERLINE_COMPONENTTYPE_DST_SPEAKERS 4
#define MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED 0x1000
#define MIXERLINE_COMPONENTTYPE_SRC_LINE 0x1002
#define MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE 0x1003
#define MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC 0x1005
#define MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT 0x1008
#define MIXERLINE_COMPONENTTYPE_SRC_ANALOG 0x100A

#define MIXERCONTROL_CONTROLTYPE_MUTE 0x20010002L
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001L
#define MIXERCONTROL_CONTROLF_UNIFORM 0x00000001L

#define MIXER_GETLINEINFOF_DESTINATION 0x00000000L
#define MIXER_GETLINEINFOF_SOURCE 0x00000001L
#define MIXER_GETLINEINFOF_LINEID 0x00000002L
#define MIXER_GETLINEINFOF_QUERYMASK 0x0000000FL
#define MIXER_GETLINECONTROLSF_ALL 0x00000000L
#define MIXER_GETLINECONTROLSF_ONEBYID 0x00000001L
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002L
#define MIXER_GETLINECONTROLSF_QUERYMASK 0x0000000FL
#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000L
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000L

typedef struct tagMIXERCAPSA
{
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD fdwSupport;
    DWORD cDestinations;
} MIXERCAPSA, *LPMIXERCAPSA;
static_assert(sizeof(MIXERCAPSA) == 48);

typedef struct tagMIXERLINEA
{
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD_PTR dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    struct
    {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        MMVERSION vDriverVersion;
        CHAR szPname[MAXPNAMELEN];
    } Target;
} MIXERLINEA, *LPMIXERLINEA;

typedef struct tagMIXERCONTROLA
{
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    union
    {
        struct
        {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct
        {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union
    {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
} MIXERCONTROLA, *LPMIXERCONTROLA;
static_assert(sizeof(MIXERCONTROLA) == 148);

typedef struct tagMIXERLINECONTROLSA
{
    DWORD cbStruct;
    DWORD dwLineID;
    union
    {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls;
    DWORD cbmxctrl;
    LPMIXERCONTROLA pamxctrl;
} MIXERLINECONTROLSA, *LPMIXERLINECONTROLSA;

typedef struct tagMIXERCONTROLDETAILS
{
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    union
    {
        HWND hwndOwner;
        DWORD cMultipleItems;
    };
    DWORD cbDetails;
    LPVOID paDetails;
} MIXERCONTROLDETAILS, *LPMIXERCONTROLDETAILS;

typedef struct tagMIXERCONTROLDETAILS_UNSIGNED
{
    DWORD dwValue;
} MIXERCONTROLDETAILS_UNSIGNED;

UINT mixerGetNumDevs();
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                   DWORD fdwOpen);
MMRESULT mixerClose(HMIXER hmx);
MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, LPMIXERCAPSA pmxcaps, UINT cbmxcaps);
MMRESULT mixerGetLineInfoA(HMIXER hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo);
MMRESULT mixerGetLineControlsA(HMIXER hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls);
// Only MIXERCONTROLDETAILS_UNSIGNED values (cbDetails 4); all channels take the one value.
MMRESULT mixerGetControlDetailsA(HMIXER hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
MMRESULT mixerSetControlDetails(HMIXER hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
#define mixerGetDevCaps mixerGetDevCapsA
#define mixerGetLineInfo mixerGetLineInfoA
#define mixerGetLineControls mixerGetLineControlsA
#define mixerGetControlDetails mixerGetControlDetailsA

namespace wmm
{

struct MixerControlInfo
{
    DWORD id = 0;   // unique on the device
    DWORD type = 0; // MIXERCONTROL_CONTROLTYPE_...
    LONG minimum = 0;
    LONG maximum = 0;
    std::string name;
};

struct MixerLineInfo
{
    DWORD componentType = 0;
    DWORD channels = 0;
    std::string name;
    std::vector<MixerControlInfo> controls;
};

struct MixerDestinationInfo
{
    MixerLineInfo line;
    std::vector<MixerLineInfo> sources;
};

// A mixer device as the calls above see it: a fixed layout and the values of its controls.
class MixerBackend
{
public:
    virtual ~MixerBackend() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<MixerDestinationInfo> Layout() const = 0;
    virtual bool GetValue(DWORD controlId, DWORD* value) = 0;
    virtual bool SetValue(DWORD controlId, DWORD value) = 0;
    // Called, on any thread, with the id of a control changed from elsewhere.
    void SetChangeHandler(std::function<void(DWORD controlId)> handler);

protected:
    void NotifyChanged(DWORD controlId);

private:
    std::function<void(DWORD)> m_handler;
};

// The system's mixer, or null without a sound card.
std::shared_ptr<MixerBackend> OpenSystemMixer();

// Puts a backend in place of the system's mixer as device 0 (null gives the system's back).
void SetMixerBackendForTest(std::shared_ptr<MixerBackend> backend);

// An in-memory mixer for tests: lines are added before it is handed to the calls above.
class FakeMixer : public MixerBackend
{
public:
    // Adds a destination; returns its index.
    int AddDestination(DWORD componentType, DWORD channels, const std::string& name);
    // Adds a source line with a volume (0..65535) and a mute control; returns their ids. Many
    // cards' lines have a volume only (bWithMute false): the mute's id is then unused.
    std::pair<DWORD, DWORD> AddSource(int destination, DWORD componentType, DWORD channels,
                                      const std::string& name, bool bWithMute = true);
    // A change made by another program.
    void ChangeFromOutside(DWORD controlId, DWORD value);
    // Makes every later query fail (a mixer gone away).
    void SetFailing(bool failing) { m_failing = failing; }

    std::string Name() const override { return "Test mixer"; }
    std::vector<MixerDestinationInfo> Layout() const override { return m_layout; }
    bool GetValue(DWORD controlId, DWORD* value) override;
    bool SetValue(DWORD controlId, DWORD value) override;

private:
    std::vector<MixerDestinationInfo> m_layout;
    std::vector<DWORD> m_values; // by control id - 1
    bool m_failing = false;
};

} // namespace wmm
