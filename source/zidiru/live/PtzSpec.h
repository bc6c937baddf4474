// The working PTZ specification of the camera selected for PTZ control: a copy of the site's record
// for it (or the defaults), the two speed levels and the mode the site reports. The console lays
// its PTZ panel out from it; the session writes the levels and the mode. User-interface thread,
// except SetSpeedLevel1/2 and SetMode, which the session's reply to 612 calls.
#pragma once

#include "live/PtzSpecBase.h"
#include "protocol/PtzSpecRecord.h"
#include "win/WinTypes.h"

#include <atomic>

class CLiveStreamController;
class CWnd;

class CPtzSpec : public CPtzSpecBase
{
public:
    static constexpr int MODE_DEFAULT = 312;
    static constexpr int MODE_313 = 313;
    static constexpr int MODE_KEYPAD = 314; // the preset buttons work as a numeric keypad
    static constexpr int SPEED_MIN = 0;
    static constexpr int SPEED_MAX = 4;
    static constexpr int SPEED_DEFAULT = 2;

    CPtzSpec();

    // Copies the record field by field (not offset 144); names stop at their NUL and at 14
    // characters. Loaded 1, mode 0 until the site reports one; speed levels unchanged.
    void CopyFromRecord(const tagPTZSPEC& record, int nCamera = 0);
    // Every default: all groups but the iris shown, "AUTO", "POWER", "WIPER", "LIGHT", kinds
    // 1003; levels 2 and 2; mode 312; loaded 0.
    void SetDefaults();
    // The record every default specification starts from.
    static tagPTZSPEC DefaultRecord();

    BYTE IsLoaded() const { return m_bLoaded; }
    const tagPTZSPEC& GetRecord() const { return m_record; }
    int GetField4() const { return m_record.nDirections; }
    int HasAuxButtons() const { return m_record.nAuxButtons; }
    int GetAuxButton1(int* pnPicture) const;
    int GetAuxButton2(int* pnPicture) const;
    int GetAuxButton3(int* pnPicture) const;
    int GetAuxButton4(int* pnPicture) const;
    const char* GetAuxButtonName1() const { return m_record.aszAuxName[0]; }
    const char* GetAuxButtonName2() const { return m_record.aszAuxName[1]; }
    const char* GetAuxButtonName3() const { return m_record.aszAuxName[2]; }
    const char* GetAuxButtonName4() const { return m_record.aszAuxName[3]; }
    int GetCode1() const { return m_record.anAuxKind[0]; }
    int GetCode2() const { return m_record.anAuxKind[1]; }
    int GetCode3() const { return m_record.anAuxKind[2]; }
    int GetCode4() const { return m_record.anAuxKind[3]; }
    int GetFlag32() const { return m_record.nIris; }
    int GetOptionA() const { return m_record.nZoom; }
    int GetOptionB() const { return m_record.nFocus; }
    int GetStepSetting(int* pnValue) const;
    // Auxiliary button 3 disabled and named exactly "COVI": a camera with remote image settings.
    BOOL IsSpecialDevice() const;

    int IncreaseSpeedLevel1() { return SetSpeedLevel1(m_nSpeedLevel1 + 1); }
    int DecreaseSpeedLevel1() { return SetSpeedLevel1(m_nSpeedLevel1 - 1); }
    int IncreaseSpeedLevel2() { return SetSpeedLevel2(m_nSpeedLevel2 + 1); }
    int DecreaseSpeedLevel2() { return SetSpeedLevel2(m_nSpeedLevel2 - 1); }
    // Clamped to 0..4; return the level stored.
    int SetSpeedLevel1(int nLevel);
    int SetSpeedLevel2(int nLevel);
    int GetSpeedLevel1() const { return m_nSpeedLevel1; }
    int GetSpeedLevel2() const { return m_nSpeedLevel2; }
    // 313 and 314 are kept; anything else stores 312.
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }

    // The camera settings dialog for camera 1 to 32, whose commands go through the console's
    // stream controller; TRUE when the dialog ended with a nonzero result.
    BOOL ShowCameraSettingsDialog(CWnd* pOwner, CLiveStreamController* pController, int nCamera);
    // Camera command nCode + nValue (with value 0) to camera 1 to 32 of the current site.
    void SendCameraCommand(CLiveStreamController* pController, int nCamera, int nCode, int nValue);

private:
    BYTE m_bLoaded = 0;
    tagPTZSPEC m_record{};
    std::atomic<int> m_nSpeedLevel1{SPEED_DEFAULT};
    std::atomic<int> m_nSpeedLevel2{SPEED_DEFAULT};
    std::atomic<int> m_nMode{MODE_DEFAULT};
};
