/*
 * Answers the WinMM mixer calls for a single device, number 0, on top of a MixerBackend: the
 * system's, or one set for a test. mixerOpen files the backend with a copy of its layout in a
 * handle table; later calls copy that entry out, answer line and control queries from the layout
 * and pass values to the backend. Outside changes travel the other way: NotifyChanged runs the
 * handler set by mixerOpen, which posts to the callback windows. g_lock guards the table, the test
 * backend and the handlers, and is not held while a value is read or set. FakeMixer is an
 * in-memory backend.
 */
#include "wmm/Mixer.h"

#include "win/Message.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{

// What a handle stands for. The layout is a copy made at open, so lines added to the backend later
// do not show through this handle.
struct OpenMixer
{
    std::shared_ptr<wmm::MixerBackend> backend;
    std::vector<wmm::MixerDestinationInfo> layout;
    HWND callback = nullptr;
};

std::mutex g_lock;
std::shared_ptr<wmm::MixerBackend> g_testBackend;
bool g_testBackendSet = false;
std::map<HMIXER, OpenMixer> g_open;
// Starts above 0, so a handle is neither null nor equal to device number 0, which lets
// mixerGetDevCapsA take both. It only counts up, so a closed handle's value does not come back
// with the next open.
uintptr_t g_nextHandle = 0x4D00;

// Callers share the test backend, while without one each call opens a system mixer of its own.
// That happens outside g_lock, so a slow device does not hold up calls on open handles.
std::shared_ptr<wmm::MixerBackend> DeviceZero()
{
    {
        std::lock_guard lock(g_lock);
        if (g_testBackendSet)
            return g_testBackend;
    }
    return wmm::OpenSystemMixer();
}

// Line ids: a destination is its index; a source adds (source index + 1) in the high word.
DWORD LineId(DWORD destination, int source)
{
    return destination | (static_cast<DWORD>(source + 1) << 16);
}

// Cuts the text to fit and always ends it with a zero: with size 16, "Headphone Volume" (16
// letters) becomes "Headphone Volum". The size must be at least 1, or size - 1 would wrap around.
void CopyText(char* to, size_t size, const std::string& text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

// A source of -1 means the destination itself. The caller must have checked that the struct is at
// least a full MIXERLINEA, since all of it is written.
void FillLine(const wmm::MixerLineInfo& info, DWORD destination, int source, DWORD connections,
              const std::string& device, LPMIXERLINEA line)
{
    // The memset wipes the caller's query fields as well, so the size is carried across it, and
    // destination and source come in as values of their own.
    const DWORD cb = line->cbStruct;
    std::memset(line, 0, sizeof(*line));
    line->cbStruct = cb;
    line->dwDestination = destination;
    line->dwSource = source < 0 ? 0 : static_cast<DWORD>(source);
    line->dwLineID = source < 0 ? destination : LineId(destination, source);
    line->fdwLine = MIXERLINE_LINEF_ACTIVE | (source < 0 ? 0 : MIXERLINE_LINEF_SOURCE);
    line->dwComponentType = info.componentType;
    line->cChannels = info.channels;
    line->cConnections = connections;
    line->cControls = static_cast<DWORD>(info.controls.size());
    CopyText(line->szShortName, sizeof(line->szShortName), info.name);
    CopyText(line->szName, sizeof(line->szName), info.name);
    CopyText(line->Target.szPname, sizeof(line->Target.szPname), device);
}

void FillControl(const wmm::MixerControlInfo& info, LPMIXERCONTROLA control)
{
    std::memset(control, 0, sizeof(*control));
    control->cbStruct = sizeof(*control);
    control->dwControlID = info.id;
    control->dwControlType = info.type;
    // Uniform means one value for all channels of the line, which matches the single dwValue that
    // the details calls read and write.
    control->fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    CopyText(control->szShortName, sizeof(control->szShortName), info.name);
    CopyText(control->szName, sizeof(control->szName), info.name);
    control->Bounds.lMinimum = info.minimum;
    control->Bounds.lMaximum = info.maximum;
    // The number of steps follows from the bounds: 65535 for a volume of 0..65535, 1 for a mute of
    // 0..1.
    control->Metrics.cSteps = static_cast<DWORD>(info.maximum - info.minimum);
}

// Takes a LineId apart again: 0x00020000 is destination 0 with high word 2, so sources[1]. A high
// word of 0 is the destination's own line. The result points into the given mixer and lives no
// longer than it does.
const wmm::MixerLineInfo* FindLine(const OpenMixer& mixer, DWORD lineId)
{
    const DWORD destination = lineId & 0xFFFF;
    const DWORD source = lineId >> 16;
    if (destination >= mixer.layout.size())
        return nullptr;
    const auto& dst = mixer.layout[destination];
    if (source == 0)
        return &dst.line;
    // The high word counts from one, so a value equal to the number of sources is still the last
    // source.
    return source <= dst.sources.size() ? &dst.sources[source - 1] : nullptr;
}

// Hands out a copy instead of a reference into the table: the copied shared_ptr keeps the backend
// alive if another thread closes the handle meanwhile, and the caller can use it without holding
// g_lock.
bool FindOpen(HMIXER h, OpenMixer* out)
{
    std::lock_guard lock(g_lock);
    auto it = g_open.find(h);
    if (it == g_open.end())
        return false;
    *out = it->second;
    return true;
}

// Both details calls move exactly one value, so room for one is enough; a mute goes through the
// same struct as 0 or 1.
MMRESULT CheckDetails(LPMIXERCONTROLDETAILS details)
{
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

} // namespace

namespace wmm
{

// A backend has one handler, and a new one replaces the old. It shares g_lock with the handle
// table.
void MixerBackend::SetChangeHandler(std::function<void(DWORD)> handler)
{
    std::lock_guard lock(g_lock);
    m_handler = std::move(handler);
}

// Copies the handler and calls it after the lock is released, because the one mixerOpen sets takes
// g_lock itself and would block here for good.
void MixerBackend::NotifyChanged(DWORD controlId)
{
    std::function<void(DWORD)> handler;
    {
        std::lock_guard lock(g_lock);
        handler = m_handler;
    }
    if (handler)
        handler(controlId);
}

// A null backend switches back to the system's mixer. Handles already open keep the backend they
// were opened with.
void SetMixerBackendForTest(std::shared_ptr<MixerBackend> backend)
{
    std::lock_guard lock(g_lock);
    g_testBackend = std::move(backend);
    g_testBackendSet = g_testBackend != nullptr;
}

// Returns the index that AddSource takes as its destination. Lines must be added before mixerOpen
// for the handle to show them.
int FakeMixer::AddDestination(DWORD componentType, DWORD channels, const std::string& name)
{
    m_layout.push_back({{componentType, channels, name, {}}, {}});
    return static_cast<int>(m_layout.size()) - 1;
}

// A control's id is its place in m_values plus one, and two are used up per source: the first gets
// 1 and 2, the second 3 and 4. The mute id is returned and holds a value even without bWithMute;
// it is then just not listed among the line's controls. A destination that does not exist throws
// from at().
std::pair<DWORD, DWORD> FakeMixer::AddSource(int destination, DWORD componentType, DWORD channels,
                                             const std::string& name, bool bWithMute)
{
    MixerLineInfo line{componentType, channels, name, {}};
    m_values.push_back(0);
    const DWORD volume = static_cast<DWORD>(m_values.size());
    m_values.push_back(0);
    const DWORD mute = static_cast<DWORD>(m_values.size());
    line.controls.push_back({volume, MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 65535, "Volume"});
    if (bWithMute)
        line.controls.push_back({mute, MIXERCONTROL_CONTROLTYPE_MUTE, 0, 1, "Mute"});
    m_layout.at(static_cast<size_t>(destination)).sources.push_back(line);
    return {volume, mute};
}

// Plays the part of another program: it stores the value and tells the handler, which SetValue
// does not do. An unknown id is ignored, and m_failing has no effect here.
void FakeMixer::ChangeFromOutside(DWORD controlId, DWORD value)
{
    if (controlId == 0 || controlId > m_values.size())
        return;
    m_values[controlId - 1] = value;
    NotifyChanged(controlId);
}

bool FakeMixer::GetValue(DWORD controlId, DWORD* value)
{
    if (m_failing || controlId == 0 || controlId > m_values.size())
        return false;
    *value = m_values[controlId - 1];
    return true;
}

bool FakeMixer::SetValue(DWORD controlId, DWORD value)
{
    if (m_failing || controlId == 0 || controlId > m_values.size())
        return false;
    m_values[controlId - 1] = value;
    return true;
}

} // namespace wmm

UINT mixerGetNumDevs()
{
    return DeviceZero() ? 1 : 0;
}

// The result handle is nulled before the other checks, so a failed open leaves null behind. Only a
// window or no callback at all is accepted as the callback kind.
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen)
{
    if (!phmx)
        return MMSYSERR_INVALPARAM;
    *phmx = nullptr;
    if (uMxId != 0)
        return MMSYSERR_BADDEVICEID;
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    auto backend = DeviceZero();
    if (!backend)
        return MMSYSERR_NODRIVER;
    OpenMixer mixer{backend, backend->Layout(),
                    kind == CALLBACK_WINDOW ? reinterpret_cast<HWND>(dwCallback) : nullptr};
    HMIXER handle;
    {
        std::lock_guard lock(g_lock);
        handle = reinterpret_cast<HMIXER>(g_nextHandle++);
        // Entered before the handler is set, so that a change told right afterwards already finds
        // this handle's window.
        g_open[handle] = mixer;
    }
    // Every open handle with a callback window hears of changes made elsewhere.
    backend->SetChangeHandler(
        [backend = std::weak_ptr<wmm::MixerBackend>(backend)](DWORD controlId)
        {
            std::vector<std::pair<HMIXER, HWND>> targets;
            {
                std::lock_guard lock(g_lock);
                // The backend keeps this handler, so a strong reference in it would be a cycle and
                // the backend would outlive its last handle. The comparison leaves out handles
                // open on other backends.
                auto self = backend.lock();
                for (const auto& [h, open] : g_open)
                    if (open.backend == self && open.callback)
                        targets.emplace_back(h, open.callback);
            }
            // Posted from the copied list after g_lock is released. PostMessage only queues, so
            // the thread that noticed the change does not wait for the windows.
            for (const auto& [h, hwnd] : targets)
                PostMessage(hwnd, MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(h),
                            static_cast<LPARAM>(controlId));
        });
    *phmx = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx)
{
    std::lock_guard lock(g_lock);
    auto it = g_open.find(hmx);
    if (it == g_open.end())
        return MMSYSERR_INVALHANDLE;
    g_open.erase(it);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, LPMIXERCAPSA pmxcaps, UINT cbmxcaps)
{
    if (!pmxcaps || cbmxcaps < sizeof(MIXERCAPSA))
        return MMSYSERR_INVALPARAM;
    OpenMixer mixer;
    // Either a device number or an open handle, as WinMM takes both.
    if (!FindOpen(reinterpret_cast<HMIXER>(uMxId), &mixer))
    {
        // What is not an open handle can only be device number 0. It is then opened just for this
        // call and let go on return.
        if (uMxId != 0)
            return MMSYSERR_BADDEVICEID;
        mixer.backend = DeviceZero();
        if (!mixer.backend)
            return MMSYSERR_NODRIVER;
        mixer.layout = mixer.backend->Layout();
    }
    std::memset(pmxcaps, 0, sizeof(*pmxcaps));
    pmxcaps->vDriverVersion = 0x0100;
    CopyText(pmxcaps->szPname, sizeof(pmxcaps->szPname), mixer.backend->Name());
    pmxcaps->cDestinations = static_cast<DWORD>(mixer.layout.size());
    return MMSYSERR_NOERROR;
}

// Takes open handles only, not device numbers. The query kind decides which fields of the struct
// are read before FillLine overwrites it.
MMRESULT mixerGetLineInfoA(HMIXER hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo)
{
    if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEA))
        return MMSYSERR_INVALPARAM;
    OpenMixer mixer;
    if (!FindOpen(hmxobj, &mixer))
        return MMSYSERR_INVALHANDLE;
    const std::string device = mixer.backend->Name();
    switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK)
    {
        case MIXER_GETLINEINFOF_DESTINATION:
        {
            if (pmxl->dwDestination >= mixer.layout.size())
                return MMSYSERR_INVALPARAM;
            const auto& dst = mixer.layout[pmxl->dwDestination];
            // A destination's connections are its sources; a source reports none.
            FillLine(dst.line, pmxl->dwDestination, -1, static_cast<DWORD>(dst.sources.size()),
                     device, pmxl);
            return MMSYSERR_NOERROR;
        }
        case MIXER_GETLINEINFOF_SOURCE:
        {
            if (pmxl->dwDestination >= mixer.layout.size())
                return MMSYSERR_INVALPARAM;
            const auto& dst = mixer.layout[pmxl->dwDestination];
            if (pmxl->dwSource >= dst.sources.size())
                return MMSYSERR_INVALPARAM;
            FillLine(dst.sources[pmxl->dwSource], pmxl->dwDestination,
                     static_cast<int>(pmxl->dwSource), 0, device, pmxl);
            return MMSYSERR_NOERROR;
        }
        case MIXER_GETLINEINFOF_LINEID:
        {
            const DWORD id = pmxl->dwLineID;
            const auto* line = FindLine(mixer, id);
            if (!line)
                return MIXERR_INVALLINE;
            // A high word of 0 turns into -1, FillLine's mark for a destination; 0x00010000 turns
            // into source 0.
            const int source = static_cast<int>(id >> 16) - 1;
            const DWORD connections =
                source < 0 ? static_cast<DWORD>(mixer.layout[id & 0xFFFF].sources.size()) : 0;
            FillLine(*line, id & 0xFFFF, source, connections, device, pmxl);
            return MMSYSERR_NOERROR;
        }
        default:
            return MMSYSERR_INVALFLAG;
    }
}

MMRESULT mixerGetLineControlsA(HMIXER hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls)
{
    if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSA) || !pmxlc->pamxctrl ||
        pmxlc->cbmxctrl < sizeof(MIXERCONTROLA))
        return MMSYSERR_INVALPARAM;
    OpenMixer mixer;
    if (!FindOpen(hmxobj, &mixer))
        return MMSYSERR_INVALHANDLE;
    const DWORD query = fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK;
    // A control id is looked up across all lines, so dwLineID plays no part in this query. The
    // other two kinds need a valid line first.
    if (query == MIXER_GETLINECONTROLSF_ONEBYID)
    {
        for (const auto& dst : mixer.layout)
            for (const auto* line :
                 [&]
                 {
                     // The destination's own line comes before its sources. The pointers lead into
                     // the local copy of the layout, which lives until the call returns.
                     std::vector<const wmm::MixerLineInfo*> all{&dst.line};
                     for (const auto& s : dst.sources)
                         all.push_back(&s);
                     return all;
                 }())
                for (const auto& control : line->controls)
                    if (control.id == pmxlc->dwControlID)
                    {
                        FillControl(control, pmxlc->pamxctrl);
                        return MMSYSERR_NOERROR;
                    }
        return MIXERR_INVALCONTROL;
    }
    const auto* line = FindLine(mixer, pmxlc->dwLineID);
    if (!line)
        return MIXERR_INVALLINE;
    if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE)
    {
        for (const auto& control : line->controls)
            if (control.type == pmxlc->dwControlType)
            {
                FillControl(control, pmxlc->pamxctrl);
                return MMSYSERR_NOERROR;
            }
        return MIXERR_INVALCONTROL;
    }
    if (query != MIXER_GETLINECONTROLSF_ALL)
        return MMSYSERR_INVALFLAG;
    // The caller's array must hold every control of the line: with volume and mute, cControls of 1
    // is refused and nothing is written.
    if (pmxlc->cControls < line->controls.size())
        return MMSYSERR_INVALPARAM;
    for (size_t i = 0; i < line->controls.size(); ++i)
        FillControl(line->controls[i], pmxlc->pamxctrl + i);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXER hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    if (MMRESULT bad = CheckDetails(pmxcd))
        return bad;
    OpenMixer mixer;
    if (!FindOpen(hmxobj, &mixer))
        return MMSYSERR_INVALHANDLE;
    DWORD value = 0;
    // Any refusal by the backend comes out as an invalid control, whether the id is unknown or the
    // read failed.
    if (!mixer.backend->GetValue(pmxcd->dwControlID, &value))
        return MIXERR_INVALCONTROL;
    static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(pmxcd->paDetails)->dwValue = value;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXER hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    if (MMRESULT bad = CheckDetails(pmxcd))
        return bad;
    OpenMixer mixer;
    if (!FindOpen(hmxobj, &mixer))
        return MMSYSERR_INVALHANDLE;
    const DWORD value = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(pmxcd->paDetails)->dwValue;
    return mixer.backend->SetValue(pmxcd->dwControlID, value) ? MMSYSERR_NOERROR
                                                              : MIXERR_INVALCONTROL;
}
