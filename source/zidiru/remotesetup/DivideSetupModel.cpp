/*
 * Edits the screen division record: for each pane count a mask of the cameras shown and, for some,
 * the cameras in the large panes. Load brings in the record and SetSiteCameras the cameras that
 * can be chosen; after SelectDivision, the Take methods write the operator's choices into the
 * record for the selected division. Large panes may be inconsistent with the masks while editing
 * goes on, and ValidateLargeScreens brings them into line on activation and before Send.
 */
#include "remotesetup/DivideSetupModel.h"

#include "devicesetup/SetupSite.h"

#include <bitset>

namespace
{
constexpr uint32_t kCameras1To8 = 0xFF;
constexpr int kCamerasOf8Model = 8;
constexpr char kVipSuffix[] = " (VIP)";
// The divisions whose large-pane lists mark the VIP cameras.
constexpr int kVipSuffixMaxPanes = 16;
// The VIP cameras of the first large-pane list; the second list's follow each.
constexpr int kVipCameras[] = {1, 17};

// Camera n is bit n - 1, so Range(17, 4) is 0x000F0000. The last camera must not pass 32, or the
// shift is undefined.
uint32_t Range(int nFirst, int nCount)
{
    uint32_t mask = 0;
    for (int camera = nFirst; camera < nFirst + nCount; ++camera)
        mask |= 1u << (camera - 1);
    return mask;
}
BOOL Holds(uint32_t dwMask, int nCamera)
{
    // The range test comes before the shift, so 0 or a wild value from the record is simply not
    // held.
    return nCamera >= 1 && nCamera <= 32 && (dwMask >> (nCamera - 1) & 1u);
}
} // namespace

// Each row gives the panes, the index of the division's mask in the record and the number of
// checked cameras that makes it full. The last two are full at 32 because there are no more
// cameras than that.
const CDivideSetupModel::tagDIVISION CDivideSetupModel::DIVISION_TABLE[DIVISIONS] = {
    {4, 0, 4},   {6, 1, 6},   {9, 2, 9},   {10, 3, 10},
    {13, 4, 13}, {16, 5, 16}, {33, 6, 32}, {36, 7, 32},
};

const CDivideSetupModel::tagDIVISION* CDivideSetupModel::FindDivision(int nPanes)
{
    for (const tagDIVISION& division : DIVISION_TABLE)
        if (division.nPanes == nPanes)
            return &division;
    return nullptr;
}

BOOL CDivideSetupModel::IsDivisionShown(int nPanes, int nCameras)
{
    constexpr int kFewCameras = 8; // sites of no more cameras show the small divisions only
    // A site of 16 cameras shows the divisions up to 16 panes; 33 and 36 panes need 32 cameras.
    return nPanes <= 9 || (nPanes <= 16 && nCameras > kFewCameras) || nCameras >= MAX_CAMERAS;
}

BOOL CDivideSetupModel::IsCameraShown(int nCamera, int nCameras)
{
    constexpr int kFewCameras = 8;
    constexpr int kHalf = 16;
    return nCamera <= kFewCameras || (nCamera <= kHalf && nCameras > kFewCameras) ||
           nCameras >= MAX_CAMERAS;
}

int CDivideSetupModel::LargePaneCount(int nPanes)
{
    // Must agree with LargePane: SetDefaultLargePanes writes through its pointers on the strength
    // of this count, without a null check.
    return nPanes == 10 ? 2 : nPanes == 6 || nPanes == 13 || nPanes == 33 ? 1 : 0;
}

uint32_t CDivideSetupModel::SelectCameras(uint32_t dwMask, uint32_t dwPresent, int nLimit)
{
    uint32_t selected = 0;
    int checked = 0;
    // Takes the lowest cameras first: with cameras 1, 2, 3 and 5 in the mask, camera 1 absent and
    // a limit of 2, the result is cameras 2 and 3.
    for (int camera = 1; camera <= MAX_CAMERAS && checked < nLimit; ++camera)
        if (Holds(dwMask, camera) && Holds(dwPresent, camera))
        {
            selected |= 1u << (camera - 1);
            ++checked;
        }
    return selected;
}

BOOL CDivideSetupModel::IsFull(int nPanes, int nChecked)
{
    const tagDIVISION* division = FindDivision(nPanes);
    return division && nChecked == division->nFull;
}

CDivideSetupModel::CDivideSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_model(pSite), m_division(m_model.AddRecord(ST_cfgScreenDivision)),
      m_bVipMarks(pSite && pSite->IsSiteVersionAtLeast(VIP_VERSION))
{
}

BOOL CDivideSetupModel::Load(int nSiteModel)
{
    if (!m_model.LoadAll())
        return FALSE;
    // An 8-camera site may hold masks with higher bits. They are removed from the loaded record
    // itself, not just from what is shown.
    if (nSiteModel == MODEL_8)
    {
        tagSCREENDIVISION& division = Division();
        for (uint32_t& mask : division.dwDivisionMask)
            mask &= kCameras1To8;
        if (division.nLarge6 > kCamerasOf8Model)
            division.nLarge6 = 1;
    }
    return TRUE;
}

void CDivideSetupModel::LoadDisplayOptions()
{
    tagSETUPETC etc{};
    // Without a site, or when the load fails, VIP mode is off.
    m_bVipMode = m_pSite && m_pSite->LoadSetup(ST_cfgSetupEtc, &etc) && etc.byVipDisplay != 0;
}

uint32_t CDivideSetupModel::GetMask(int nPanes)
{
    const tagDIVISION* division = FindDivision(nPanes);
    return division ? Division().dwDivisionMask[division->nMaskIndex] : 0;
}

void CDivideSetupModel::SetMask(int nPanes, uint32_t dwMask)
{
    if (const tagDIVISION* division = FindDivision(nPanes))
        Division().dwDivisionMask[division->nMaskIndex] = dwMask;
}

int32_t* CDivideSetupModel::LargePane(int nPanes, BOOL bSecond)
{
    // The pointer leads into the record, so writing through it is an edit; null means the division
    // has no such pane.
    tagSCREENDIVISION& division = Division();
    switch (nPanes)
    {
        case 6:
            return bSecond ? nullptr : &division.nLarge6;
        case 10:
            return bSecond ? &division.nLarge10Second : &division.nLarge10First;
        case 13:
            return bSecond ? nullptr : &division.nLarge13;
        case 33:
            return bSecond ? nullptr : &division.nLarge33;
        default:
            return nullptr;
    }
}

int CDivideSetupModel::LowestCamera(uint32_t dwMask, int nExcept)
{
    // Returns 0 when no camera is left. Mask 0x06 without camera 2 gives camera 3.
    for (int camera = 1; camera <= MAX_CAMERAS; ++camera)
        if (Holds(dwMask, camera) && camera != nExcept)
            return camera;
    return 0;
}

void CDivideSetupModel::ValidateLargeScreens(tagSCREENDIVISION& d)
{
    for (int32_t* large : {&d.nLarge6, &d.nLarge10First, &d.nLarge10Second, &d.nLarge13})
        if (*large <= 0 || *large > MAX_CAMERAS)
            *large = 1;
    // The mask indexes are those of DIVISION_TABLE for 6, 13 and 10 panes and must change along
    // with it.
    const std::pair<int32_t*, uint32_t> singles[] = {
        {&d.nLarge6, d.dwDivisionMask[1]},
        {&d.nLarge13, d.dwDivisionMask[4]},
        {&d.nLarge10First, d.dwDivisionMask[3]},
    };
    // A large camera outside its division moves to the lowest one inside: camera 1 with mask 0x0C
    // becomes camera 3. An empty mask gives camera 1.
    for (const auto& [large, mask] : singles)
        if (!Holds(mask, *large))
            *large = mask ? LowestCamera(mask) : 1;
    const uint32_t mask10 = d.dwDivisionMask[3];
    if (!Holds(mask10, d.nLarge10Second))
    {
        if (mask10)
            d.nLarge10Second = LowestCamera(mask10);
        else
            d.nLarge10Second = d.nLarge10First == 1 ? 2 : 1;
    }
    // Runs last, since the steps above can put both panes on the same camera. With mask 0x06 and
    // both on camera 2, the second moves to 3. If the mask holds a single camera, both keep it.
    if (d.nLarge10First == d.nLarge10Second)
        if (const int other = LowestCamera(mask10, d.nLarge10First))
            d.nLarge10Second = other;
}

BOOL CDivideSetupModel::IsVipLayout(const tagSCREENDIVISION& d, int nPanes)
{
    const tagDIVISION* division = FindDivision(nPanes);
    // The 33 and 36 pane divisions are left out before Range is called, which could not hold that
    // many cameras in 32 bits.
    if (!division || nPanes == 33 || nPanes == 36)
        return FALSE;
    const uint32_t mask = d.dwDivisionMask[division->nMaskIndex];
    for (const int first : {1, 17})
    {
        // The mask must be exactly the unbroken run from camera 1 or 17: for 10 panes 0x000003FF
        // or 0x03FF0000, with large cameras 1 and 2 or 17 and 18.
        if (mask != Range(first, nPanes))
            continue;
        // Divisions of 4, 9 and 16 panes have no large pane, so for them the mask alone decides.
        switch (nPanes)
        {
            case 6:
            case 13:
                if ((nPanes == 6 ? d.nLarge6 : d.nLarge13) == first)
                    return TRUE;
                break;
            case 10:
                if (d.nLarge10First == first && d.nLarge10Second == first + 1)
                    return TRUE;
                break;
            default:
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CDivideSetupModel::ShowsVipMark(int nPanes, int nCameras)
{
    return m_bVipMode && IsLoaded() && IsDivisionShown(nPanes, nCameras) &&
           IsVipLayout(Division(), nPanes);
}

int CDivideSetupModel::SetDefaultLargePanes(int nPanes, uint32_t dwChecked, int nCameras)
{
    const int panes = LargePaneCount(nPanes);
    if (!panes || !IsLoaded())
        return 0;
    // Cuts the choice to the site's camera count, so 16 cameras keep the bits 0xFFFF. A count of
    // 32 is handled apart because shifting a 32-bit value by 32 is undefined.
    const uint32_t shown = nCameras >= MAX_CAMERAS ? dwChecked
                           : nCameras > 0          ? dwChecked & ((1u << nCameras) - 1)
                                                   : 0;
    const int first = LowestCamera(shown);
    *LargePane(nPanes, FALSE) = first;
    // The second pane gets 0 when fewer than two cameras are checked; ValidateLargeScreens
    // replaces such a 0 before the record is sent.
    if (panes == 2)
        *LargePane(nPanes, TRUE) = first ? LowestCamera(shown, first) : 0;
    return panes;
}

CSetupPageModel::tagSENDRESULT CDivideSetupModel::Send()
{
    if (IsLoaded())
    {
        tagSCREENDIVISION& division = Division();
        // Repairs the record before the model sends it, so the site does not get a 6, 10 or 13
        // pane division whose large camera is outside a non-empty mask.
        ValidateLargeScreens(division);
        // Derived anew from the mask at each send: 0x0B has three bits set and gives 3.
        division.nOtherMaskBits = int32_t(std::bitset<32>(division.dwOtherMask).count());
    }
    return m_model.Send(AUDIT_MESSAGE);
}

uint32_t CDivideSetupModel::PresentOf(const tagHWSETUP& hardware)
{
    uint32_t present = 0;
    for (int camera = 1; camera <= MAX_CAMERAS; ++camera)
        if (hardware.byCamera[camera - 1] != 0)
            present |= 1u << (camera - 1);
    return present;
}

void CDivideSetupModel::SetSiteCameras(int nCameras, const tagHWSETUP& hardware)
{
    m_nCameras = nCameras;
    m_dwPresent = PresentOf(hardware);
}

void CDivideSetupModel::SelectDivision(int nPanes)
{
    // Only 0 is replaced here; a pane count that is not in the table stays until ActivateDivision
    // falls back to the first division.
    m_nDivision = nPanes == 0 ? FIRST_DIVISION : nPanes;
}

void CDivideSetupModel::ActivateDivision()
{
    if (!FindDivision(m_nDivision))
        m_nDivision = FIRST_DIVISION;
}

void CDivideSetupModel::RefreshOnActivation()
{
    if (IsLoaded())
        ValidateLargeScreens(Division());
    // Read again on each activation, so a VIP setting changed since the last one takes effect.
    LoadDisplayOptions();
}

CDivideSetupModel::tagCAMERAS CDivideSetupModel::ShowCameraSelection(uint32_t dwMask,
                                                                     int nLimit) const
{
    tagCAMERAS cameras;
    cameras.dwChecked = SelectCameras(dwMask, m_dwPresent, nLimit);
    // Once the limit is reached only the checked cameras stay enabled: the operator can uncheck
    // one but not add another. With cameras 1 to 16 present, a limit of 4 and a full mask, both
    // results are 0x0F.
    cameras.dwEnabled = EnabledCameras(cameras.dwChecked,
                                       int(std::bitset<32>(cameras.dwChecked).count()) == nLimit);
    return cameras;
}

uint32_t CDivideSetupModel::EnabledCameras(uint32_t dwChecked, BOOL bOnlyChecked) const
{
    if (!IsLoaded())
        return 0;
    return bOnlyChecked ? dwChecked : m_dwPresent;
}

uint32_t CDivideSetupModel::TakeCameraSelection(uint32_t dwChecked)
{
    if (!IsLoaded())
        return 0;
    // Replaces the whole mask of the selected division, so the caller must pass every checked
    // camera and not just the one that changed.
    SetMask(m_nDivision, dwChecked);
    return EnabledCameras(dwChecked, IsFull(m_nDivision, int(std::bitset<32>(dwChecked).count())));
}

BOOL CDivideSetupModel::IsLargeEnabled(int nPanes, BOOL bSecond) const
{
    return IsLoaded() && LargePaneCount(nPanes) >= (bSecond ? 2 : 1);
}

void CDivideSetupModel::TakeLarge(BOOL bSecond, int nCamera)
{
    if (!IsLoaded())
        return;
    if (int32_t* large = LargePane(m_nDivision, bSecond))
        *large = nCamera;
}

CDivideSetupModel::tagDEFAULT CDivideSetupModel::TakeDefault(int nPanes)
{
    tagDEFAULT result;
    if (!IsLoaded())
        return result;
    // All bits are offered, so the lowest present cameras are taken, up to nPanes. With cameras 1
    // to 16 on and 10 panes this is 0x3FF, and the large panes get cameras 1 and 2.
    const uint32_t checked = ShowCameraSelection(0xFFFFFFFFu, nPanes).dwChecked;
    result.cameras.dwChecked = checked;
    // This writes to the selected division while the large panes follow nPanes, so the caller must
    // pass the selected division's pane count.
    result.cameras.dwEnabled = TakeCameraSelection(checked);
    result.nLargePanes = SetDefaultLargePanes(nPanes, checked, m_nCameras);
    return result;
}

BOOL CDivideSetupModel::ShowsVipSuffix() const
{
    return m_bVipMode && m_nDivision <= kVipSuffixMaxPanes;
}

BOOL CDivideSetupModel::IsVipItem(int nCamera, BOOL bSecondList)
{
    // The first list marks cameras 1 and 17, the second 2 and 18, the same pairs that IsVipLayout
    // expects for 10 panes.
    const int offset = bSecondList ? 1 : 0;
    for (int camera : kVipCameras)
        if (nCamera == camera + offset)
            return TRUE;
    return FALSE;
}

std::string CDivideSetupModel::LargeItemText(int nItem, BOOL bSuffix)
{
    // Items count from 0 and cameras from 1: item 16 with the suffix reads "17 (VIP)".
    return std::to_string(nItem + 1) + (bSuffix ? kVipSuffix : "");
}
