// The system's mixer through ALSA's simple mixer interface on the "default" card.
#include "wmm/Mixer.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{

// Both directions of the scaling use this as the top of the range, and it is also the maximum
// announced for each volume control.
constexpr DWORD kVolumeMax = 65535;
constexpr int kWatchStepMs = 100; // how often the change watch looks at its stop flag

// The first prefix that fits decides, and the match is case-sensitive: "Mic Boost" counts as a
// microphone, while "Headphone" fits none and stays undefined.
DWORD SourceKind(const char* name)
{
    struct
    {
        const char* prefix;
        DWORD kind;
    } const kinds[] = {{"PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
                       {"Wave", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
                       {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},
                       {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                       {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
                       {"Aux", MIXERLINE_COMPONENTTYPE_SRC_ANALOG}};
    for (const auto& k : kinds)
        if (std::strncmp(name, k.prefix, std::strlen(k.prefix)) == 0)
            return k.kind;
    return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

// Takes the place of ALSA's default handler, which prints to stderr. The variadic signature is the
// one ALSA's handler type asks for.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaMixer : public wmm::MixerBackend
{
public:
    // Takes over the open, loaded handle; the destructor closes it. The layout is built before the
    // watch thread starts, so BuildLayout needs no lock, and afterwards neither m_layout nor the
    // set of controls changes.
    explicit AlsaMixer(snd_mixer_t* mixer) : m_mixer(mixer)
    {
        BuildLayout();
        m_watch = std::thread([this] { Watch(); });
    }

    ~AlsaMixer() override
    {
        m_stop = true;
        // The watch thread uses the handle, so it must have ended before the close. It looks at
        // the flag once a round, so the join can wait out a sleep of kWatchStepMs.
        m_watch.join();
        snd_mixer_close(m_mixer);
    }

    bool Empty() const { return m_layout.empty(); }

    std::string Name() const override { return m_name; }
    std::vector<wmm::MixerDestinationInfo> Layout() const override { return m_layout; }

    bool GetValue(DWORD controlId, DWORD* value) override
    {
        std::lock_guard lock(m_lock);
        const Control* c = Find(controlId);
        if (!c)
            return false;
        *value = Read(*c);
        return true;
    }

    bool SetValue(DWORD controlId, DWORD value) override
    {
        std::lock_guard lock(m_lock);
        Control* c = Find(controlId);
        if (!c)
            return false;
        if (c->mute)
        {
            // The playback switch is "on" when sound passes: the inverse of mute.
            if (snd_mixer_selem_set_playback_switch_all(c->elem, value ? 0 : 1) < 0)
                return false;
        }
        else
        {
            long low = 0, high = 0;
            snd_mixer_selem_get_playback_volume_range(c->elem, &low, &high);
            // Scales 0..65535 to the card's own range; half the divisor is added to round to the
            // nearest step, and the product is 64-bit so it cannot overflow. With a range of 0 to
            // 87, 32768 gives (32768 * 87 + 32767) / 65535 = 44.
            const long v =
                low + static_cast<long>(
                          (static_cast<long long>(std::min(value, kVolumeMax)) * (high - low) +
                           kVolumeMax / 2) /
                          kVolumeMax);
            if (snd_mixer_selem_set_playback_volume_all(c->elem, v) < 0)
                return false;
        }
        // Keeps what the card took, not what was asked, as its steps are coarser: step 44 of 87
        // reads back as 33144, not 32768. With last up to date, Watch does not report the
        // program's own change as one from outside.
        c->last = Read(*c);
        return true;
    }

private:
    struct Control
    {
        DWORD id;
        snd_mixer_elem_t* elem;
        bool mute;
        DWORD last;
    };

    // The front left channel stands for the whole line, as a control has a single value here and
    // SetValue sets all channels alike. Once the watch thread runs, callers hold m_lock.
    static DWORD Read(const Control& c)
    {
        if (c.mute)
        {
            int on = 1;
            snd_mixer_selem_get_playback_switch(c.elem, SND_MIXER_SCHN_FRONT_LEFT, &on);
            return on ? 0 : 1;
        }
        long low = 0, high = 0, v = 0;
        snd_mixer_selem_get_playback_volume_range(c.elem, &low, &high);
        snd_mixer_selem_get_playback_volume(c.elem, SND_MIXER_SCHN_FRONT_LEFT, &v);
        // A control without a range reads as 0; the division below would otherwise be by zero.
        if (high <= low)
            return 0;
        return static_cast<DWORD>(
            (static_cast<long long>(v - low) * kVolumeMax + (high - low) / 2) / (high - low));
    }

    Control* Find(DWORD id)
    {
        for (auto& c : m_controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    // Describes one element and also enters its controls in m_controls. An id is the position
    // there plus one, so 0 is never a control: a first element with volume and switch gets 1 and
    // 2, the next starts at 3.
    wmm::MixerLineInfo Line(snd_mixer_elem_t* elem, DWORD kind)
    {
        wmm::MixerLineInfo line;
        line.componentType = kind;
        line.name = snd_mixer_selem_get_name(elem);
        line.channels = snd_mixer_selem_is_playback_mono(elem) ? 1 : 2;
        if (snd_mixer_selem_has_playback_volume(elem))
        {
            Control c{static_cast<DWORD>(m_controls.size() + 1), elem, false, 0};
            c.last = Read(c);
            m_controls.push_back(c);
            line.controls.push_back({c.id, MIXERCONTROL_CONTROLTYPE_VOLUME, 0,
                                     static_cast<LONG>(kVolumeMax), line.name + " Volume"});
        }
        if (snd_mixer_selem_has_playback_switch(elem))
        {
            Control c{static_cast<DWORD>(m_controls.size() + 1), elem, true, 0};
            c.last = Read(c);
            m_controls.push_back(c);
            line.controls.push_back(
                {c.id, MIXERCONTROL_CONTROLTYPE_MUTE, 0, 1, line.name + " Mute"});
        }
        return line;
    }

    void BuildLayout()
    {
        snd_mixer_elem_t* master = nullptr;
        std::vector<snd_mixer_elem_t*> sources;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e))
        {
            // An element with only a switch is passed over too, so a mute appears only beside a
            // volume.
            if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e))
                continue;
            // Only the first "Master" becomes the destination; a later element of that name joins
            // the sources.
            if (!master && std::strcmp(snd_mixer_selem_get_name(e), "Master") == 0)
                master = e;
            else
                sources.push_back(e);
        }
        if (!master && sources.empty())
            return;
        wmm::MixerDestinationInfo speakers;
        // The master goes first, so its controls get the lowest ids. Without one, a made-up line
        // with no controls of its own carries the sources.
        if (master)
            speakers.line = Line(master, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
        else
            speakers.line = {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Speakers", {}};
        for (auto* e : sources)
            speakers.sources.push_back(Line(e, SourceKind(snd_mixer_selem_get_name(e))));
        m_layout.push_back(speakers);
    }

    // Tells of every control whose value another program changed.
    void Watch()
    {
        while (!m_stop)
        {
            std::vector<DWORD> changed;
            {
                std::lock_guard lock(m_lock);
                const int n = snd_mixer_poll_descriptors_count(m_mixer);
                std::vector<pollfd> fds(static_cast<size_t>(std::max(n, 0)));
                if (n > 0)
                    snd_mixer_poll_descriptors(m_mixer, fds.data(), static_cast<unsigned>(n));
                // Poll without the lock would be nicer, but the handle is not ours alone; a
                // short wait keeps the callers' calls quick.
                if (n > 0 && poll(fds.data(), fds.size(), 0) > 0)
                {
                    // Brings ALSA's cached element values up to date and uses up the pending
                    // events; without it Read would still return the old values.
                    snd_mixer_handle_events(m_mixer);
                    for (auto& c : m_controls)
                    {
                        const DWORD now = Read(c);
                        if (now != c.last)
                        {
                            c.last = now;
                            changed.push_back(c.id);
                        }
                    }
                }
            }
            // Told after m_lock is released: the mutex is not recursive, so a handler that calls
            // GetValue or SetValue from here would block on itself.
            for (DWORD id : changed)
                NotifyChanged(id);
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchStepMs));
        }
    }

    snd_mixer_t* m_mixer;
    std::string m_name = "ALSA mixer";
    std::vector<wmm::MixerDestinationInfo> m_layout;
    std::vector<Control> m_controls;
    std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};

} // namespace

namespace wmm
{

std::shared_ptr<MixerBackend> OpenSystemMixer()
{
    // A station without a sound card is normal: that is "no mixer", not an error to print.
    static const bool quiet = (snd_lib_error_set_handler(&IgnoreAlsaError), true);
    (void)quiet;
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    if (snd_mixer_attach(mixer, "default") < 0 ||
        snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0)
    {
        snd_mixer_close(mixer);
        return nullptr;
    }
    auto backend = std::make_shared<AlsaMixer>(mixer);
    // The backend owns the handle by now, so this way out needs no snd_mixer_close: dropping the
    // last reference stops the watch thread and closes it.
    if (backend->Empty())
        return nullptr;
    return backend;
}

} // namespace wmm
