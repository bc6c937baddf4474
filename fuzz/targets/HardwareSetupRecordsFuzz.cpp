// The hardware pages' records as a site hands them: the hardware record (type 2), the control
// outputs (type 6) and the external monitor (type 25), each field read as the rows show it and
// written back as a Send would, so that no value a site holds makes a row read or write past its
// field or store a value out of its range.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "devicesetup/HardwareSetupModel.h"
#include "setup/SetupManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using M = CHardwareSetupModel;

// First byte of an input: which record the rest is.
enum Kind
{
    HARDWARE,
    CONTROL_OUTPUTS,
    EXTERNAL_MONITOR,
    KINDS
};

template <size_t N> void RoundTripText(char (&field)[N], int nMaxChars)
{
    char before[N];
    std::memcpy(before, field, N);
    const CString text = M::FieldText(field, N);
    M::StoreText(field, N, text, nMaxChars);
    if (std::memcmp(before, field, N) != 0)
        std::abort(); // a text left as shown goes back byte for byte, however the site ended it
}

// A number as its box shows it reads back as the same number: a value a site holds is never
// refused or changed by a Send that did not touch it.
void RoundTripNumber(unsigned long long nValue, long long nMost)
{
    CString shown;
    shown.Format("%llu", nValue);
    long long read = -1;
    if (!M::ParseNumber(shown, 0, nMost, &read) || read != (long long)nValue)
        std::abort();
}

int RoundTripMinute(BYTE byMinute)
{
    const int stored = M::MinuteOfIndex(M::MinuteIndex(byMinute));
    if (stored < 0 || stored > 55 || stored % 5 != 0)
        std::abort();
    return stored;
}

void ReadHardware(const uint8_t* data, int size)
{
    SetupManager setup;
    tagHWSETUP hw{};
    if (setup.LoadFromMemory(&hw, ST_cfgHardware, data, size) != SetupManager::SE_OK)
        return;
    for (int c = 0; c < M::CAMERAS; ++c)
    {
        hw.byCamera[c] = M::CameraFlags(M::IsCameraOn(hw.byCamera[c]),
                                        (hw.byCamera[c] & M::CAMERA_PTZ_BITS) != 0);
        RoundTripText(hw.szCameraName[c], M::NAME_CHARS);
        RoundTripText(hw.szCameraSensor[c], M::CAMERA_TEXT_CHARS);
        RoundTripText(hw.szCameraMotion[c], M::CAMERA_TEXT_CHARS);
    }
    for (int s = 0; s < M::SENSORS; ++s)
    {
        hw.bySensorOnMinute[s] = BYTE(RoundTripMinute(hw.bySensorOnMinute[s]));
        hw.bySensorOffMinute[s] = BYTE(RoundTripMinute(hw.bySensorOffMinute[s]));
    }
}

void ReadControlOutputs(const uint8_t* data, int size)
{
    SetupManager setup;
    tagCONTROLOUTPUT out{};
    if (setup.LoadFromMemory(&out, ST_cfgControlOutput, data, size) != SetupManager::SE_OK)
        return;
    for (int o = 0; o < M::OUTPUTS; ++o)
    {
        RoundTripText(out.szName[o], M::OUTPUT_NAME_CHARS);
        out.byOnMinute[o] = BYTE(RoundTripMinute(out.byOnMinute[o]));
        RoundTripNumber(out.bySensor[o], M::OUTPUT_SENSOR_MOST);
        RoundTripNumber(out.dwWorkSeconds[o], M::WORK_SECONDS_MOST);
    }
}

void ReadExternalMonitor(const uint8_t* data, int size)
{
    SetupManager setup;
    tagEXTMONITOR ext{};
    if (setup.LoadFromMemory(&ext, ST_cfgExtMonitor, data, size) != SetupManager::SE_OK)
        return;
    CString shown;
    shown.Format("%d", int(ext.nDwell));
    int32_t dwell = 0;
    if (!M::DwellToStore(shown, ext.nDwell, &dwell) || dwell != ext.nDwell)
        std::abort(); // the dwell shown stays what it is
    if (M::DwellToStore(shown + "0", ext.nDwell, &dwell) &&
        (dwell < M::DWELL_LEAST || dwell > M::DWELL_MOST))
        std::abort(); // a typed one is one the list offers
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int rest = int(size - 1);
    switch (data[0] % KINDS)
    {
        case HARDWARE:
            ReadHardware(data + 1, rest);
            break;
        case CONTROL_OUTPUTS:
            ReadControlOutputs(data + 1, rest);
            break;
        default:
            ReadExternalMonitor(data + 1, rest);
            break;
    }
    return 0;
}

namespace
{
template <class T> std::string Seed(Kind kind, const T& record)
{
    std::string bytes(1 + sizeof record, '\0');
    bytes[0] = char(kind);
    std::memcpy(&bytes[1], &record, sizeof record);
    return bytes;
}
} // namespace

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagHWSETUP hw{};
    for (int c = 0; c < 4; ++c)
    {
        hw.byCamera[c] = BYTE(c == 0 ? 0x12 : 0x01);
        std::snprintf(hw.szCameraName[c], sizeof hw.szCameraName[c], "CAM%d", c + 1);
    }
    std::memset(hw.szCameraSensor[5], 'S', sizeof hw.szCameraSensor[5]); // no terminator
    hw.bySensorOnMinute[0] = 7;
    hw.nAlarmUse = -1;
    seeds.Add("hardware", Seed(HARDWARE, hw));
    tagCONTROLOUTPUT out{};
    out.byUse[0] = 1;
    std::strcpy(out.szName[0], "RELAY1");
    out.byOffMinute[0] = 200;
    out.dwWorkSeconds[0] = 0xFFFFFFFF;
    seeds.Add("control-outputs", Seed(CONTROL_OUTPUTS, out));
    tagEXTMONITOR ext{0xF, -3, 0, 0, 1};
    seeds.Add("external-monitor", Seed(EXTERNAL_MONITOR, ext));
}
