// CModemSetupModel: what the modem page loads and sends, apart from its controls: the emergency
// call-out block "CBackTel.Dat" (numbers, addresses, destination), the call-out part of the
// hardware record (type 2: sensor list, transfer time, motion mask), the live stream bandwidth
// (type 23) and the line type of the site's modem record (type 9, read only).
//
// Every edit is checked before any of it is kept; what the page does not show (sensors and cameras
// above the site's counts, bytes of a field the operator left alone) goes back as loaded.
// User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

#include <vector>

class CModemSetupModel
{
public:
    // Sites from these versions offer the 64/128 Kbps and the 8/16/32 Kbps stream bandwidths.
    static constexpr char MIDDLE_BANDWIDTH_VERSION[] = "4.110 Alpha12";
    static constexpr char LOW_BANDWIDTH_VERSION[] = "4.130 Patch2 Alpha2";
    static constexpr char EMERGENCY_FILE[] = "CBackTel.Dat";
    static constexpr int EMERGENCY_SIZE_CLASS = 4096;
    static constexpr char AUDIT_MESSAGE[] = "Modem setup change";

    // Line types of the modem record.
    static constexpr int LINE_PSTN = 0;
    static constexpr int LINE_NOT_USED = 4;
    // Stream bandwidth codes of the bandwidth record.
    static constexpr int BANDWIDTH_NO_LIMIT = 5;
    static constexpr int BANDWIDTH_CODES = 11;
    // Camera and sensor numbers the page covers.
    static constexpr int MOST_CAMERAS = 32;
    static constexpr int MOST_SENSORS = 16;
    // Sensors 1 to 4 are on every site's page.
    static constexpr int LEAST_SENSORS = 4;
    // Longest texts the block's fields hold (each keeps its terminating zero).
    static constexpr int PHONE_LENGTH = int(sizeof(tagBACKTEL::szPhone1)) - 1;
    static constexpr int ADDRESS_LENGTH = int(sizeof(tagBACKTEL::szAddress1)) - 1;
    // The transfer time is one byte.
    static constexpr int MOST_TRANSFER_TIME = 255;

    // The bandwidth list a site's version offers: 6, 8 or 11 entries.
    enum BandwidthList
    {
        LIST_OLDER,  // 256 Kbps to No Limit
        LIST_MIDDLE, // 64 and 128 Kbps first
        LIST_FULL,   // 8, 16 and 32 Kbps before those
    };
    static BandwidthList BandwidthListOf(CSetupSite* pSite);
    // The language keys of the list's entries, in list order.
    static std::vector<CString> BandwidthTexts(BandwidthList list);
    // -1: the index is not in the list / the code has no entry in it.
    static int BandwidthCodeFromIndex(int nIndex, BandwidthList list);
    static int BandwidthIndexFromCode(int nCode, BandwidthList list);

    // The sensor list field ("1,3,12,"): bit n - 1 for each sensor n (1 to 16) it names.
    static DWORD ParseSensorList(const char* pField, size_t nSize);
    // The field for a sensor mask, zero-filled: each sensor's number and a comma, in order.
    static void FormatSensorList(DWORD dwSensors, char* pField, size_t nSize);
    // An empty text, or digits with the dialling signs "-,*#+" and blanks, at most PHONE_LENGTH.
    static BOOL IsValidPhone(const CString& strPhone);
    // An empty text, or four dotted decimal numbers 0 to 255.
    static BOOL IsValidAddress(const CString& strAddress);
    // A decimal number 0 to 255; FALSE for anything else (a sign other than '+', a larger
    // number).
    static BOOL ParseTransferTime(const CString& strText, BYTE* pbyTime);

    // What the page offers the operator, read back from its controls.
    struct tagEDITS
    {
        CString strPhone[2];
        CString strAddress[2];
        BOOL bByPhone = FALSE;
        DWORD dwSensors = 0; // bit n - 1: sensor n chosen (only those the page shows count)
        DWORD dwCameras = 0; // bit k: camera k + 1 calls out on motion (likewise)
        CString strTransferTime;
        int nBandwidthIndex = -1; // -1: no selection
    };
    // Which edit was refused (nothing is kept then).
    enum Fault
    {
        FAULT_NONE,
        FAULT_PHONE,
        FAULT_ADDRESS,
        FAULT_TRANSFER_TIME,
    };
    // The language key of the message that tells a refused edit.
    static const char* FaultMessageKey(Fault fault);

    // What the page needs of the site: the cameras and sensors it shows (its model's, or four
    // sensors and the cameras of no model when the site does not tell) and the hardware record
    // it shows when the site's does not come.
    struct tagSITEFACTS
    {
        int nCameras = 0;
        int nSensors = LEAST_SENSORS;
        tagHWSETUP hardware{};
    };
    static tagSITEFACTS ReadSiteFacts(CSetupSite* pSite, BOOL bSupports32);
    // The transfer times the list offers, in seconds.
    static std::vector<CString> TransferTimeTexts();

    // The destination's controls: which choice is checked and which fields take input. bShown
    // FALSE: they stay as the page made them.
    struct tagDESTINATION
    {
        BOOL bShown = FALSE;
        BOOL bByPhone = FALSE;
        BOOL bPhonesEnabled = FALSE;
        BOOL bAddressesEnabled = FALSE;
    };
    // As the operator chooses one.
    static tagDESTINATION Destination(BOOL bByPhone);

    // The keys of the page's keypad; the key captioned "," types a dash.
    enum KeypadKey
    {
        KEY_DIGIT,
        KEY_DASH,
        KEY_BACK,
        KEY_DEL,
    };
    // The text of the keypad's field after a key (nDigit: the digit key's, 0 to 9).
    static CString KeypadText(const CString& strText, KeypadKey key, int nDigit = 0);

    // nCameras and nSensors: how many the page shows (the rest keep what the site has); at
    // least LEAST_SENSORS sensors.
    CModemSetupModel(CSetupSite* pSite, int nCameras, int nSensors);
    CModemSetupModel(const CModemSetupModel&) = delete;
    CModemSetupModel& operator=(const CModemSetupModel&) = delete;

    // Loads everything afresh; TRUE when the modem record, the emergency block and the hardware
    // record all came (the bandwidth is apart). pFallback: what is shown of a hardware record that
    // did not come (it is never sent).
    BOOL Load(const tagHWSETUP* pFallback);
    // What did not come is never sent: Send is offered only when everything came.
    BOOL IsComplete() const { return m_bComplete; }
    // Something did not come (the bandwidth too): the page says so.
    BOOL IsLoadFailed() const { return !m_bComplete || !IsBandwidthLoaded(); }
    BOOL IsBandwidthLoaded() const { return m_bandwidth.IsLoaded(); }
    BOOL IsHardwareLoaded() const { return m_hardware.IsLoaded(); }
    BandwidthList GetBandwidthList() const { return m_list; }
    int GetCameraCount() const { return m_nCameras; }
    int GetSensorCount() const { return m_nSensors; }

    // What the page shows: the records as loaded or as last stored.
    int GetLineType() const { return m_nLineType; }
    tagEDITS GetShown() const;
    const tagBACKTEL& Emergency() const { return m_emergency.ReferenceAs<tagBACKTEL>(); }
    // Without a hardware record from the site: the fallback Load was given.
    const tagHWSETUP& Hardware() const;
    const tagSTREAMRATE& Bandwidth() const { return m_bandwidth.ReferenceAs<tagSTREAMRATE>(); }
    // Camera k + 1 is switched on in the hardware record (low four bits of its byte).
    BOOL IsCameraOn(int k) const;
    // The toggle of sensor n / camera n (1 based) shows: sensors up to the site's count (at
    // least four); cameras up to the count that are on.
    BOOL IsSensorShown(int n) const;
    BOOL IsCameraShown(int n) const;
    // The destination as loaded: with the phones chosen they take input unless the site has no
    // line; with the addresses chosen on a site without a line nothing is chosen yet.
    tagDESTINATION GetShownDestination() const;

    // Checks every edit, then takes them all, or none. FAULT_NONE when taken.
    Fault TakeEdits(const tagEDITS& edits);
    // Stores what loaded and changed (the bandwidth on every Send); the audit record follows a
    // store, and a hardware record the site took becomes the site context's.
    CSetupPageModel::tagSENDRESULT Send();
    // The last Send stored the hardware record: Hardware() is what the site now has.
    BOOL WasHardwareStored() const { return m_bHardwareStored; }

private:
    static void TakeText(char* pField, size_t nSize, const CString& strText);

    CSetupSite* const m_pSite;
    const int m_nCameras;
    const int m_nSensors;
    const BandwidthList m_list;
    CSetupRecord m_modem; // read only: never in the model that sends
    CSetupPageModel m_model;
    CSetupFile& m_emergency;
    CSetupRecord& m_hardware;
    CSetupRecord& m_bandwidth;
    tagHWSETUP m_fallback{};
    int m_nLineType = LINE_PSTN;
    BOOL m_bComplete = FALSE;
    BOOL m_bHardwareStored = FALSE;
};
