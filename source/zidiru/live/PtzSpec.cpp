/*
 * Keeps one PTZ record in memory and answers questions about it, starting from built-in defaults
 * that the constructor puts in place. CopyFromRecord replaces the record with a site's and marks
 * it loaded, while SetDefaults goes back to the built-in one and also resets the speed levels and
 * the mode. The getters read whichever record came last, so IsLoaded is what tells a site's record
 * from the defaults.
 */
#include "live/PtzSpec.h"

#include "live/CoviSettingsDlg.h"
#include "live/LiveStreamController.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kDefaultKind = 1003; // a click toggle
constexpr int32_t kDefaultPresetValue = 10;
const char* const kDefaultNames[4] = {"AUTO", "POWER", "WIPER", "LIGHT"};
const char kSpecialDeviceName[] = "COVI";

// At most 14 characters up to the NUL: a name never runs into the next field.
void CopyName(char (&to)[tagPTZSPEC::NAME_SIZE], const char (&from)[tagPTZSPEC::NAME_SIZE])
{
    // Copying "AUTO" moves 4 bytes and clears the other 11 of the 15, so whatever follows the NUL
    // in the source never reaches the working record.
    const size_t n = strnlen(from, tagPTZSPEC::NAME_SIZE - 1);
    memcpy(to, from, n);
    memset(to + n, 0, sizeof to - n);
}
} // namespace

CPtzSpec::CPtzSpec()
{
    SetDefaults();
}

tagPTZSPEC CPtzSpec::DefaultRecord()
{
    tagPTZSPEC r{};
    r.nReserved0 = kDefaultKind;
    r.nDirections = 1;
    r.nAuxButtons = 1;
    for (int32_t& enabled : r.anAuxEnabled)
        enabled = 1;
    r.nIris = 0;
    for (int32_t& picture : r.anAuxPicture2to4)
        picture = 1;
    r.nAuxPicture1 = 1;
    // The last byte of each name stays 0 from the initialisation of r, which keeps a name
    // terminated even if strncpy fills all 14 places.
    for (int i = 0; i < 4; ++i)
        strncpy(r.aszAuxName[i], kDefaultNames[i], tagPTZSPEC::NAME_SIZE - 1);
    for (int32_t& kind : r.anAuxKind)
        kind = kDefaultKind;
    r.nZoom = 1;
    r.nFocus = 1;
    r.nPresets = 1;
    r.nPresetValue = kDefaultPresetValue;
    return r;
}

void CPtzSpec::CopyFromRecord(const tagPTZSPEC& record, int)
{
    tagPTZSPEC& r = m_record;
    r.nReserved0 = record.nReserved0;
    r.nDirections = record.nDirections;
    r.nReserved8 = record.nReserved8;
    r.nAuxButtons = record.nAuxButtons;
    // The record is packed: its arrays are copied as bytes, never through int pointers.
    std::memcpy(&r.anAuxEnabled, &record.anAuxEnabled, sizeof r.anAuxEnabled);
    r.nIris = record.nIris;
    std::memcpy(&r.anAuxPicture2to4, &record.anAuxPicture2to4, sizeof r.anAuxPicture2to4);
    r.nAuxPicture1 = record.nAuxPicture1;
    for (int i = 0; i < 4; ++i)
        CopyName(r.aszAuxName[i], record.aszAuxName[i]);
    std::memcpy(&r.anAuxKind, &record.anAuxKind, sizeof r.anAuxKind);
    r.nZoom = record.nZoom;
    r.nFocus = record.nFocus;
    r.nReserved136 = record.nReserved136;
    r.nPresets = record.nPresets;
    r.nPresetValue = record.nPresetValue;
    m_bLoaded = 1;
    // SetMode never stores 0, so GetMode can tell "nothing reported since the copy" from a
    // reported 312.
    m_nMode = 0;
}

void CPtzSpec::SetDefaults()
{
    m_record = DefaultRecord();
    m_bLoaded = 0;
    m_nSpeedLevel1 = SPEED_DEFAULT;
    m_nSpeedLevel2 = SPEED_DEFAULT;
    m_nMode = MODE_DEFAULT;
}

int CPtzSpec::GetAuxButton1(int* pnPicture) const
{
    if (pnPicture)
        *pnPicture = m_record.nAuxPicture1;
    return m_record.anAuxEnabled[0];
}

// Buttons 2 to 4 share an array of three pictures, so button n reads picture n - 2 but enabled
// flag n - 1: button 3 uses [1] and [2]. Button 1 has a picture field of its own.
int CPtzSpec::GetAuxButton2(int* pnPicture) const
{
    if (pnPicture)
        *pnPicture = m_record.anAuxPicture2to4[0];
    return m_record.anAuxEnabled[1];
}

int CPtzSpec::GetAuxButton3(int* pnPicture) const
{
    if (pnPicture)
        *pnPicture = m_record.anAuxPicture2to4[1];
    return m_record.anAuxEnabled[2];
}

int CPtzSpec::GetAuxButton4(int* pnPicture) const
{
    if (pnPicture)
        *pnPicture = m_record.anAuxPicture2to4[2];
    return m_record.anAuxEnabled[3];
}

int CPtzSpec::GetStepSetting(int* pnValue) const
{
    if (pnValue)
        *pnValue = m_record.nPresetValue;
    return m_record.nPresets;
}

BOOL CPtzSpec::IsSpecialDevice() const
{
    // The comparison includes the terminator, so "COVI2" does not match. The default record fails
    // already because its button 3 is enabled.
    return m_record.anAuxEnabled[2] == 0 &&
           strncmp(m_record.aszAuxName[2], kSpecialDeviceName, tagPTZSPEC::NAME_SIZE) == 0;
}

int CPtzSpec::SetSpeedLevel1(int nLevel)
{
    m_nSpeedLevel1 = std::clamp(nLevel, SPEED_MIN, SPEED_MAX);
    return m_nSpeedLevel1;
}

int CPtzSpec::SetSpeedLevel2(int nLevel)
{
    m_nSpeedLevel2 = std::clamp(nLevel, SPEED_MIN, SPEED_MAX);
    return m_nSpeedLevel2;
}

void CPtzSpec::SetMode(int nMode)
{
    m_nMode = nMode == MODE_313 || nMode == MODE_KEYPAD ? nMode : MODE_DEFAULT;
}

BOOL CPtzSpec::ShowCameraSettingsDialog(CWnd* pOwner, CLiveStreamController* pController,
                                        int nCamera)
{
    return RunCameraSettingsDialog(pOwner, pController, nCamera, this);
}

void CPtzSpec::SendCameraCommand(CLiveStreamController* pController, int nCamera, int nCode,
                                 int nValue)
{
    // The value is added into the code: code 400 with value 3 goes out as 403. Without a
    // controller the command is dropped.
    if (pController)
        pController->SendPtzCommand(nCamera, nCode + nValue, 0);
}
