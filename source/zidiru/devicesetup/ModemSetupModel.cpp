/*
 * Turns the modem page's stored records into values to show and writes checked edits back into
 * them, with static helpers that validate or convert the text, mask and list forms. The
 * constructor registers the emergency file, the hardware record and the bandwidth record with one
 * page model, while the modem record stays apart and only supplies the line type. Load has to come
 * first; GetShown then gives the page its values, TakeEdits puts changed ones into the same
 * records, and Send passes them to the site. The camera and sensor counts fixed at construction
 * limit both what is shown and what an edit may change.
 */
#include "devicesetup/ModemSetupModel.h"

#include "devicesetup/SetupSite.h"
#include "session/SiteModelCameras.h"
#include "win/TextField.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The list entries' texts by code, and each list's codes in list order.
const char* const kBandwidthText[CModemSetupModel::BANDWIDTH_CODES] = {
    "256 Kbps", "512 Kbps", "768 Kbps", "1.5 Mbps", "2.0 Mbps", "No Limit",
    "64 Kbps",  "128 Kbps", "8 Kbps",   "16 Kbps",  "32 Kbps"};
// The codes index kBandwidthText, and a code's place in a list is its combo index. The numbers do
// not follow speed: code 8 is "8 Kbps" and stands first in the full list, while code 0 is "256
// Kbps". Index and code therefore have to be converted with the same list.
const std::vector<int> kOlderCodes = {0, 1, 2, 3, 4, 5};
const std::vector<int> kMiddleCodes = {6, 7, 0, 1, 2, 3, 4, 5};
const std::vector<int> kFullCodes = {8, 9, 10, 6, 7, 0, 1, 2, 3, 4, 5};

const std::vector<int>& CodesOf(CModemSetupModel::BandwidthList list)
{
    switch (list)
    {
        case CModemSetupModel::LIST_FULL:
            return kFullCodes;
        case CModemSetupModel::LIST_MIDDLE:
            return kMiddleCodes;
        default:
            return kOlderCodes;
    }
}

// The mask of the first n numbers (cameras or sensors) that the page shows.
DWORD ShownMask(int n)
{
    // Shifting a 32-bit value by 32 is undefined, so a full count gets its mask directly; a count
    // of zero or less gives no bits. For 4 the result is 0xF, for 16 it is 0xFFFF.
    return n >= 32 ? 0xFFFFFFFFu : n <= 0 ? 0 : (DWORD(1) << n) - 1;
}

// The transfer times the list offers, in seconds.
const char* const kTransferTimes[] = {"0", "30", "60", "90", "120", "150", "180", "210", "240"};
const char kInvalidPhoneKey[] = "_IDS_SETUP_INVALID_PHONE";
const char kInvalidAddressKey[] = "_IDS_STR_ENTER_IP";
const char kInvalidTransferTimeKey[] = "_IDS_SETUP_INVALID_TRANSFER_TIME";

CString FieldText(const char* pField, size_t nSize)
{
    return CString(win::GetTextField(pField, nSize).c_str());
}

CString Decimal(int n)
{
    CString text;
    text.Format("%d", n);
    return text;
}

} // namespace

CModemSetupModel::BandwidthList CModemSetupModel::BandwidthListOf(CSetupSite* pSite)
{
    // The later version is tested first: a site that reaches it would also pass the test below and
    // get the shorter list. A null site falls through to the oldest list.
    if (pSite && pSite->IsSiteVersionAtLeast(LOW_BANDWIDTH_VERSION))
        return LIST_FULL;
    if (pSite && pSite->IsSiteVersionAtLeast(MIDDLE_BANDWIDTH_VERSION))
        return LIST_MIDDLE;
    return LIST_OLDER;
}

std::vector<CString> CModemSetupModel::BandwidthTexts(BandwidthList list)
{
    std::vector<CString> texts;
    for (int code : CodesOf(list))
        texts.emplace_back(kBandwidthText[code]);
    return texts;
}

int CModemSetupModel::BandwidthCodeFromIndex(int nIndex, BandwidthList list)
{
    const std::vector<int>& codes = CodesOf(list);
    // With the middle list, index 0 gives code 6 and index 2 gives code 0. The range test also
    // catches the -1 that stands for no selection.
    return nIndex >= 0 && nIndex < int(codes.size()) ? codes[size_t(nIndex)] : -1;
}

int CModemSetupModel::BandwidthIndexFromCode(int nCode, BandwidthList list)
{
    const std::vector<int>& codes = CodesOf(list);
    // A code can be valid yet missing from a shorter list: code 6 is found at index 0 of the
    // middle list but gives -1 for the older one.
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == nCode)
            return int(i);
    return -1;
}

DWORD CModemSetupModel::ParseSensorList(const char* pField, size_t nSize)
{
    // Each number stands between commas, written as "%d" writes it: "01" or "1 " names none.
    const std::string text = win::GetTextField(pField, nSize);
    DWORD sensors = 0;
    size_t start = 0;
    // The test includes the end of the text, so a last number without a comma is still read. A
    // trailing comma or an empty field only yields an empty token, which matches no number.
    // "1,3,12," gives bits 0, 2 and 11, which is 0x805.
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string token = text.substr(start, end - start);
        // Comparing whole texts instead of converting them makes "17", "0" or stray letters match
        // nothing. A number named twice sets the same bit again.
        for (int n = 1; n <= MOST_SENSORS; ++n)
            if (token == std::to_string(n))
                sensors |= DWORD(1) << (n - 1);
        start = end + 1;
    }
    return sensors;
}

void CModemSetupModel::FormatSensorList(DWORD dwSensors, char* pField, size_t nSize)
{
    // The inverse of ParseSensorList for a clean mask: 0x805 becomes "1,3,12,". A mask of 0 leaves
    // the text empty, and bits above sensor 16 are dropped.
    std::string text;
    for (int n = 1; n <= MOST_SENSORS; ++n)
        if (dwSensors & (DWORD(1) << (n - 1)))
            text += std::to_string(n) + ",";
    // All sixteen take 39 characters: the field always holds them with their zero.
    win::SetTextField(pField, nSize, text.c_str());
}

BOOL CModemSetupModel::IsValidPhone(const CString& strPhone)
{
    if (strPhone.GetLength() > PHONE_LENGTH)
        return FALSE;
    for (int i = 0; i < strPhone.GetLength(); ++i)
    {
        // The cast matters: std::isdigit is undefined for a negative char, which a character above
        // 127 can be.
        const unsigned char c = static_cast<unsigned char>(strPhone[i]);
        if (!std::isdigit(c) && !std::strchr("-,*#+ ", c))
            return FALSE;
    }
    return TRUE;
}

BOOL CModemSetupModel::IsValidAddress(const CString& strAddress)
{
    const std::string text = strAddress.GetString();
    if (text.empty())
        return TRUE;
    if (text.size() > size_t(ADDRESS_LENGTH))
        return FALSE;
    constexpr size_t kParts = 4;
    constexpr size_t kMostDigits = 3;
    constexpr int kMostPart = 255;
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (c == '.')
            parts.emplace_back();
        else if (std::isdigit(static_cast<unsigned char>(c)))
            parts.back() += c;
        else
            return FALSE;
    }
    if (parts.size() != kParts)
        return FALSE;
    // The digit count is tested before std::atoi runs, so the conversion never sees a number too
    // large for an int. Leading zeros pass: "010" counts as 10.
    for (const std::string& part : parts)
        if (part.empty() || part.size() > kMostDigits || std::atoi(part.c_str()) > kMostPart)
            return FALSE;
    return TRUE;
}

BOOL CModemSetupModel::ParseTransferTime(const CString& strText, BYTE* pbyTime)
{
    // Blanks around the number and one leading '+' are accepted, so " +30 " gives 30, while "+",
    // "+ 30" and a blank text are refused. The output byte is written only on success, and
    // TakeEdits relies on that.
    const std::string text = strText.GetString();
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return FALSE;
    const size_t last = text.find_last_not_of(' ');
    size_t i = text[first] == '+' ? first + 1 : first;
    if (i > last)
        return FALSE;
    // The record keeps one byte: a number beyond it is refused, never cut or clamped.
    int value = 0;
    for (; i <= last; ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return FALSE;
        // The limit is tested after each digit, so the value is at most 255 before a step and 2559
        // after it; a long row of digits cannot overflow.
        value = value * 10 + (text[i] - '0');
        if (value > MOST_TRANSFER_TIME)
            return FALSE;
    }
    *pbyTime = BYTE(value);
    return TRUE;
}

const char* CModemSetupModel::FaultMessageKey(Fault fault)
{
    // Any fault other than the first two gets the transfer time key, FAULT_NONE included, so ask
    // only after a refusal.
    return fault == FAULT_PHONE     ? kInvalidPhoneKey
           : fault == FAULT_ADDRESS ? kInvalidAddressKey
                                    : kInvalidTransferTimeKey;
}

CModemSetupModel::tagSITEFACTS CModemSetupModel::ReadSiteFacts(CSetupSite* pSite, BOOL bSupports32)
{
    tagSITEFACTS facts;
    tagSETUPSITEMODEL site;
    const BOOL known = pSite && pSite->GetSiteModel(&site);
    // When the site is null or does not give its model, the camera count is worked out for model
    // 0, and the sensors and hardware keep the defaults of tagSITEFACTS.
    facts.nCameras = SetupPageCameraCount(known ? site.nSiteModel : 0, bSupports32);
    if (known)
    {
        facts.nSensors = site.nSensors;
        facts.hardware = site.hardware;
    }
    return facts;
}

std::vector<CString> CModemSetupModel::TransferTimeTexts()
{
    std::vector<CString> texts;
    for (const char* time : kTransferTimes)
        texts.emplace_back(time);
    return texts;
}

CModemSetupModel::tagDESTINATION CModemSetupModel::Destination(BOOL bByPhone)
{
    tagDESTINATION destination;
    destination.bShown = TRUE;
    destination.bByPhone = bByPhone;
    destination.bPhonesEnabled = bByPhone;
    destination.bAddressesEnabled = !bByPhone;
    return destination;
}

CString CModemSetupModel::KeypadText(const CString& strText, KeypadKey key, int nDigit)
{
    CString text = strText;
    switch (key)
    {
        case KEY_DIGIT:
            // The digit is added to '0' unchecked, so nDigit has to be 0 to 9. Length is not
            // limited here either; IsValidPhone refuses a number that is too long when the edits
            // are taken.
            text += char('0' + nDigit);
            break;
        case KEY_DASH:
            text += '-';
            break;
        case KEY_BACK:
            if (!text.IsEmpty())
                text = text.Left(text.GetLength() - 1);
            break;
        default:
            text.Empty();
            break;
    }
    return text;
}

// The three reference members bind to what m_model's AddFile and AddRecord return, so m_model has
// to stay declared before them in the class: members are initialized in declaration order. The
// clamped counts keep later masks and array indexes in range.
CModemSetupModel::CModemSetupModel(CSetupSite* pSite, int nCameras, int nSensors)
    : m_pSite(pSite), m_nCameras(std::clamp(nCameras, 0, MOST_CAMERAS)),
      m_nSensors(std::clamp(nSensors, LEAST_SENSORS, MOST_SENSORS)), m_list(BandwidthListOf(pSite)),
      m_modem(ST_cfgModem), m_model(pSite),
      m_emergency(m_model.AddFile(EMERGENCY_FILE, sizeof(tagBACKTEL), EMERGENCY_SIZE_CLASS)),
      m_hardware(m_model.AddRecord(ST_cfgHardware)),
      m_bandwidth(m_model.AddRecord(ST_cfgStreamRate))
{
    m_bandwidth.SetAlwaysSent(TRUE);
}

BOOL CModemSetupModel::Load(const tagHWSETUP* pFallback)
{
    const BOOL modem = m_pSite && m_modem.Load(*m_pSite);
    // A record that did not come reads as zero: line type 0.
    m_nLineType = m_modem.ReferenceAs<tagMODEMSETUP>().nLineType;
    m_model.LoadAll();
    // The fallback is copied, so the caller's record need not outlive the call; a null pointer
    // gives a zeroed one.
    m_fallback = pFallback ? *pFallback : tagHWSETUP{};
    m_bComplete = modem && m_emergency.IsLoaded() && m_hardware.IsLoaded();
    m_bHardwareStored = FALSE;
    return m_bComplete;
}

const tagHWSETUP& CModemSetupModel::Hardware() const
{
    return m_hardware.IsLoaded() ? m_hardware.ReferenceAs<tagHWSETUP>() : m_fallback;
}

BOOL CModemSetupModel::IsCameraOn(int k) const
{
    // The range is tested before the array is read. Only the low four bits decide: 0x10 counts as
    // off, 0x01 as on.
    return k >= 0 && k < MOST_CAMERAS && (Hardware().byCamera[k] & 0x0F) != 0;
}

BOOL CModemSetupModel::IsSensorShown(int n) const
{
    return n >= 1 && n <= m_nSensors;
}

BOOL CModemSetupModel::IsCameraShown(int n) const
{
    return n >= 1 && n <= m_nCameras && IsCameraOn(n - 1);
}

CModemSetupModel::tagDESTINATION CModemSetupModel::GetShownDestination() const
{
    // Phones chosen with line type 4 show the phone choice checked while neither phones nor
    // addresses take input. Addresses chosen with that line type return the default, whose bShown
    // is FALSE.
    const BOOL byPhone = reinterpret_cast<const tagBACKTEL*>(m_emergency.GetData())->nByPhone != 0;
    const BOOL lineUnused = m_nLineType == LINE_NOT_USED;
    if (!byPhone && lineUnused)
        return {};
    tagDESTINATION destination = Destination(byPhone);
    // Without a line the numbers cannot be used until a destination is chosen.
    if (byPhone && lineUnused)
        destination.bPhonesEnabled = FALSE;
    return destination;
}

CModemSetupModel::tagEDITS CModemSetupModel::GetShown() const
{
    const auto& block = *reinterpret_cast<const tagBACKTEL*>(m_emergency.GetData());
    const tagHWSETUP& hardware = m_hardware.IsLoaded()
                                     ? *reinterpret_cast<const tagHWSETUP*>(m_hardware.GetData())
                                     : m_fallback;
    tagEDITS shown;
    shown.strPhone[0] = FieldText(block.szPhone1, sizeof block.szPhone1);
    shown.strPhone[1] = FieldText(block.szPhone2, sizeof block.szPhone2);
    shown.strAddress[0] = FieldText(block.szAddress1, sizeof block.szAddress1);
    shown.strAddress[1] = FieldText(block.szAddress2, sizeof block.szAddress2);
    shown.bByPhone = block.nByPhone != 0;
    shown.dwSensors = ParseSensorList(reinterpret_cast<const char*>(hardware.byEmergencySensor),
                                      sizeof hardware.byEmergencySensor) &
                      ShownMask(m_nSensors);
    // The mask goes by the count alone, not by IsCameraShown, so the bit of a camera that is
    // switched off is included. TakeEdits takes that bit from the edits too, so a caller has to
    // hand it back to keep it.
    shown.dwCameras = hardware.dwEmergencyMotionMask & ShownMask(m_nCameras);
    shown.strTransferTime = Decimal(hardware.byTransferTime);
    shown.nBandwidthIndex =
        m_bandwidth.IsLoaded()
            ? BandwidthIndexFromCode(
                  reinterpret_cast<const tagSTREAMRATE*>(m_bandwidth.GetData())->nBandwidth, m_list)
            : -1;
    return shown;
}

void CModemSetupModel::TakeText(char* pField, size_t nSize, const CString& strText)
{
    // A field the operator left as it was keeps its bytes, the ones after its zero too.
    if (FieldText(pField, nSize) != strText)
        win::SetTextField(pField, nSize, strText.GetString());
}

CModemSetupModel::Fault CModemSetupModel::TakeEdits(const tagEDITS& edits)
{
    tagBACKTEL& block = m_emergency.As<tagBACKTEL>();
    tagHWSETUP& hardware = m_hardware.As<tagHWSETUP>();
    char* const phones[2] = {block.szPhone1, block.szPhone2};
    char* const addresses[2] = {block.szAddress1, block.szAddress2};
    for (int i = 0; i < 2; ++i)
    {
        // Only a text that differs from the stored one is checked. A stored number that would fail
        // the rules therefore does not block the operator's other edits.
        if (FieldText(phones[i], sizeof block.szPhone1) != edits.strPhone[i] &&
            !IsValidPhone(edits.strPhone[i]))
            return FAULT_PHONE;
        if (FieldText(addresses[i], sizeof block.szAddress1) != edits.strAddress[i] &&
            !IsValidAddress(edits.strAddress[i]))
            return FAULT_ADDRESS;
    }
    // Starts as the stored byte, so an untouched time goes back unchanged when the parse is
    // skipped.
    BYTE transferTime = hardware.byTransferTime;
    if (edits.strTransferTime != Decimal(hardware.byTransferTime) &&
        !ParseTransferTime(edits.strTransferTime, &transferTime))
        return FAULT_TRANSFER_TIME;

    // Writing starts only here, after the last check that can refuse; a return with a fault below
    // this point would leave the records half edited.
    for (int i = 0; i < 2; ++i)
    {
        TakeText(phones[i], sizeof block.szPhone1, edits.strPhone[i]);
        TakeText(addresses[i], sizeof block.szAddress1, edits.strAddress[i]);
    }
    // Compares truth values rather than numbers, so a stored nonzero value other than 1 is kept
    // while the choice stays the same.
    if ((block.nByPhone != 0) != (edits.bByPhone != FALSE))
        block.nByPhone = edits.bByPhone ? 1 : 0;

    char* const sensorField = reinterpret_cast<char*>(hardware.byEmergencySensor);
    const DWORD loadedSensors = ParseSensorList(sensorField, sizeof hardware.byEmergencySensor);
    const DWORD shownSensors = ShownMask(m_nSensors);
    // Shown bits come from the edits, the others from the record. With four sensors shown, a
    // stored "1,3,12," (0x805) and an edit choosing only sensor 2 (0x2) give 0x802, written as
    // "2,12,".
    const DWORD sensors = (edits.dwSensors & shownSensors) | (loadedSensors & ~shownSensors);
    // The masks are compared, not the texts, so a field naming the same sensors in another order,
    // such as "3,1,", keeps its bytes.
    if (sensors != loadedSensors)
        FormatSensorList(sensors, sensorField, sizeof hardware.byEmergencySensor);
    const DWORD shownCameras = ShownMask(m_nCameras);
    hardware.dwEmergencyMotionMask =
        (edits.dwCameras & shownCameras) | (hardware.dwEmergencyMotionMask & ~shownCameras);
    hardware.byTransferTime = transferTime;

    // No selection (or one the list does not have) keeps the stored code.
    const int code = BandwidthCodeFromIndex(edits.nBandwidthIndex, m_list);
    if (code >= 0)
        m_bandwidth.As<tagSTREAMRATE>().nBandwidth = code;
    return FAULT_NONE;
}

CSetupPageModel::tagSENDRESULT CModemSetupModel::Send()
{
    // Has to be read before the send: a record that is unchanged afterwards was either stored or
    // never edited, and only this earlier state tells the two apart.
    const BOOL hardwareChanged = m_hardware.IsLoaded() && m_hardware.IsChanged();
    CSetupPageModel::tagSENDRESULT result = m_model.Send(AUDIT_MESSAGE);
    m_bHardwareStored = hardwareChanged && !m_hardware.IsChanged();
    // Only a record the site took becomes the site context's.
    if (m_bHardwareStored && m_pSite)
        m_pSite->KeepInSiteContext(ST_cfgHardware, &Hardware());
    return result;
}
