/*
 * Loads the records and files behind the motion page, turns them into the values its controls
 * show, takes edited values back and sends them to the site. StoreCameraView, StoreSiteView and
 * StoreSiteWide do nothing until Load has succeeded. The motion block is held twice, as edited and
 * as last loaded or stored, and the difference decides whether it is sent. The site's version,
 * read at construction, decides whether that block travels as a record or as the older file. Areas
 * are stored in picture pixels and shown at full or half size, so each conversion depends on the
 * camera's picture size.
 */
#include "devicesetup/MotionSetupModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SetupSite.h"
#include "protocol/SiteVersion.h"
#include "session/SessionPool.h"
#include "win/CodePage.h"
#include "win/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
BOOL AtLeast(CSetupSite* pSite, const char* pszVersion)
{
    // Without a site the answer is FALSE, so the constructor can ask before anything has checked
    // the pointer.
    return pSite && pSite->IsSiteVersionAtLeast(pszVersion);
}

// The size of a local file, -1 when it is not a regular file.
long long LocalFileSize(const std::string& strPath)
{
    struct stat st;
    if (stat(win::NativePath(strPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

// Fetches a site file afresh into the remote folder; its local path, empty when none came.
std::string FetchFile(CSetupSite& site, const char* pszName, int nSizeClass)
{
    // The name is appended directly, so the folder has to end with its separator.
    const std::string folder = site.GetRemoteFolder();
    if (folder.empty())
        return {};
    const std::string path = folder + pszName;
    // Only what the site sends now is read: a copy from an earlier run is no answer.
    std::remove(win::NativePath(path).c_str());
    return site.DownloadFile(pszName, nSizeClass) ? path : std::string();
}

// Areas keep widths and heights of whole 4-pixel steps.
constexpr int kAreaStep = 4;
// The border Area Draw leaves inside the shown picture.
constexpr int kWholePictureBorder = 4;
// Shown pictures wider or higher than these are halved in that direction.
int ShownScale(int nPixels, int nShownLimit)
{
    // The scale is 1 or 2, nothing more. With a limit of 400, 400 stays as it is, 401 is shown as
    // 200 and 1000 as 500.
    return nPixels > nShownLimit ? 2 : 1;
}

} // namespace

BOOL CCaptureFile::Parse(const BYTE* pData, size_t nLength, tagCAPTUREFILE* pRecord, BOOL* pbShort)
{
    if (!pData || (nLength != sizeof(tagCAPTUREFILE) && nLength != SHORT_SIZE))
        return FALSE;
    tagCAPTUREFILE record{};
    // Set before the copy: a full file overwrites this default, while a short one leaves every
    // field beyond its end as prepared here.
    record.byTransferQuality = SHORT_FILE_QUALITY;
    std::memcpy(&record, pData, nLength);
    *pRecord = record;
    *pbShort = nLength == SHORT_SIZE;
    return TRUE;
}

BOOL CCaptureFile::Fetch(CSetupSite& site, BYTE* pBuffer)
{
    m_bShort = FALSE;
    const std::string path = FetchFile(site, NAME, SIZE_CLASS);
    if (path.empty())
        return FALSE;
    const long long size = LocalFileSize(path);
    // A file that cannot be examined has size -1, which matches neither form and is refused here
    // as well.
    if (size != sizeof(tagCAPTUREFILE) && size != SHORT_SIZE)
    {
        std::fprintf(stderr,
                     "setup: the site's \"%s\" is %lld bytes, neither %u nor %u; it is not used\n",
                     NAME, size, unsigned(sizeof(tagCAPTUREFILE)), unsigned(SHORT_SIZE));
        DiscardSiteFile(path); // a copy not used takes no room
        return FALSE;
    }
    BYTE file[sizeof(tagCAPTUREFILE)] = {};
    if (!ReadBlockFile(path, file, DWORD(size)))
        return FALSE;
    tagCAPTUREFILE record{};
    if (!Parse(file, size_t(size), &record, &m_bShort))
        return FALSE;
    // Reached only after every check, so a failed fetch leaves the caller's buffer alone. The
    // buffer must hold a full tagCAPTUREFILE even when the site's file was short.
    std::memcpy(pBuffer, &record, sizeof record);
    return TRUE;
}

BOOL CCaptureFile::Store(CSetupSite& site, const BYTE* pData)
{
    const std::string folder = site.GetRemoteFolder();
    // The file goes back in the form it came in, as the last Fetch recorded in m_bShort.
    const DWORD size = m_bShort ? SHORT_SIZE : DWORD(sizeof(tagCAPTUREFILE));
    return !folder.empty() && WriteBlockFile(folder + NAME, pData, size) &&
           site.UploadFile(NAME, SIZE_CLASS);
}

// Members are initialised in the order the class declares them, so m_bMotionControl, m_first and
// m_last must be declared ahead of the members set from them. The two sets fix the sending order:
// m_first goes before the areas and m_last after them. Camera recording and hardware belong to
// neither set and are only loaded here, never sent by Send.
CMotionSetupModel::CMotionSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_bExtended(AtLeast(pSite, PER_CAMERA_VERSION)),
      m_bMotionControl(AtLeast(pSite, MOTION_CONTROL_VERSION)), m_first(pSite),
      m_pMotionControl(m_bMotionControl ? &m_first.AddRecord(ST_cfgMotionControl) : nullptr),
      m_speed(m_first.AddRecord(ST_cfgRecordingSpeed)),
      m_alarm(m_first.AddRecord(ST_cfgAlarmRecording)),
      m_preAlarm(m_first.AddRecord(ST_cfgPreAlarm)),
      m_division(m_first.AddRecord(ST_cfgScreenDivision)), m_last(pSite),
      m_recording(m_last.AddRecord(ST_cfgRecording)), m_cameraRecording(ST_cfgCameraRecording),
      m_hardware(ST_cfgHardware)
{
}

tagMOTIONCTRL* CMotionSetupModel::MotionControl()
{
    return m_pMotionControl ? &m_pMotionControl->As<tagMOTIONCTRL>() : nullptr;
}

BOOL CMotionSetupModel::Load()
{
    m_bLoaded = FALSE;
    if (!m_pSite || !m_pSite->IsOpen())
        return FALSE;
    // Every step runs, so that the page can say what did not load.
    BOOL loaded = CheckSiteData();
    // Each load call stands to the left of &&, so an earlier failure cannot short-circuit it away.
    if (m_bExtended)
        loaded = LoadType17() && loaded;
    loaded = LoadMotionAreas() && loaded;
    loaded = LoadRecordSetup() && loaded;
    loaded = LoadType24() && loaded;
    loaded = LoadType13() && loaded;
    loaded = LoadType19() && loaded;
    loaded = LoadCaptureSetup() && loaded;
    LoadType43(); // without it only its controls are off
    m_bLoaded = loaded;
    return m_bLoaded;
}

BOOL CMotionSetupModel::CheckSiteData()
{
    const BOOL hardware = m_hardware.Load(*m_pSite);
    // The outputs do not count towards the result: without them GetOfferedOutputs simply returns
    // an empty list. The reset drops what an earlier load left.
    m_outputs.Reset();
    m_outputs.Load(*m_pSite);
    return hardware;
}

BOOL CMotionSetupModel::LoadType17()
{
    return m_cameraRecording.Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadRecordSetup()
{
    return m_recording.Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadType24()
{
    return m_speed.Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadType13()
{
    return m_alarm.Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadType19()
{
    return m_preAlarm.Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadCaptureSetup()
{
    // Kept in a local so that a failure here does not stop the capture file from being loaded.
    const BOOL division = m_division.Load(*m_pSite);
    return m_capture.Load(*m_pSite) && division;
}

BOOL CMotionSetupModel::LoadType43()
{
    return m_pMotionControl && m_pMotionControl->Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadMotionAreas()
{
    // Both copies are emptied before loading. ReadOld fills 16 cameras only, so the entries of the
    // others would otherwise survive from an earlier load.
    m_motion.CleanBuf();
    m_motionReference.CleanBuf();
    m_bAreasLoaded = FALSE;
    if (m_bExtended)
        m_bAreasLoaded = m_pSite->LoadSetup(ST_cfgMotionDetection, &m_motion.MDSetupEx);
    else
    {
        const std::string path = FetchFile(*m_pSite, MOTION_FILE, MOTION_FILE_SIZE_CLASS);
        m_bAreasLoaded = !path.empty() && m_motion.ReadOld(path.c_str());
    }
    // The reference copy is what StoreAreas and StoreCameraView later compare against. After a
    // failure the edited block is cleared again, dropping anything a partial load may have left.
    if (m_bAreasLoaded)
        CMotionDetectionInfoEx::CopyData(&m_motionReference.MDSetupEx, &m_motion.MDSetupEx);
    else
        m_motion.CleanBuf();
    return m_bAreasLoaded;
}

// The pointer returned is the caller's own held, so it is valid only as long as that variable.
// Null means the record was not loaded, as on a site below PER_CAMERA_VERSION.
const tagCAMRECSETUP* CMotionSetupModel::CameraRecording(tagCAMRECSETUP& held) const
{
    if (!m_cameraRecording.IsLoaded())
        return nullptr;
    // The recording page of the sheet may have stored the record since this page loaded it.
    if (!m_pSite || !m_pSite->GetHeldSetup(ST_cfgCameraRecording, &held))
        held = m_cameraRecording.ReferenceAs<tagCAMRECSETUP>();
    return &held;
}

// Cameras count from 0 here, as in the area methods. The camera's own size comes first, then the
// site-wide capture size, then the fallback; a size with a zero, negative or oversized edge is
// passed over for the next source.
CSize CMotionSetupModel::GetCameraImageSize(int nCamera) const
{
    if (nCamera < 0 || nCamera >= CAMERAS)
        return CSize(FALLBACK_WIDTH, FALLBACK_HEIGHT);
    auto usable = [](int32_t w, int32_t h)
    {
        return w > 0 && h > 0 && w <= CMotionDetectionInfoEx::MAX_PICTURE_EDGE &&
               h <= CMotionDetectionInfoEx::MAX_PICTURE_EDGE;
    };
    tagCAMRECSETUP held;
    if (const tagCAMRECSETUP* rec = CameraRecording(held))
        if (usable(rec->nWidth[nCamera], rec->nHeight[nCamera]))
            return CSize(rec->nWidth[nCamera], rec->nHeight[nCamera]);
    if (m_capture.IsLoaded())
    {
        const auto& capture = m_capture.ReferenceAs<tagCAPTUREFILE>();
        if (usable(capture.nWidth, capture.nHeight))
            return CSize(capture.nWidth, capture.nHeight);
    }
    return CSize(FALLBACK_WIDTH, FALLBACK_HEIGHT);
}

CSize CMotionSetupModel::GetShownSize(int nCamera) const
{
    const CSize size = GetCameraImageSize(nCamera);
    return CSize(size.cx / ShownScale(size.cx, SHOWN_WIDTH),
                 size.cy / ShownScale(size.cy, SHOWN_HEIGHT));
}

CRect CMotionSetupModel::ShownToStored(int nCamera, const CRect& shown) const
{
    const CSize size = GetCameraImageSize(nCamera);
    const int sx = ShownScale(size.cx, SHOWN_WIDTH);
    const int sy = ShownScale(size.cy, SHOWN_HEIGHT);
    return CRect(shown.left * sx, shown.top * sy, shown.right * sx, shown.bottom * sy);
}

CRect CMotionSetupModel::StoredToShown(int nCamera, const CRect& stored) const
{
    const CSize size = GetCameraImageSize(nCamera);
    const int sx = ShownScale(size.cx, SHOWN_WIDTH);
    const int sy = ShownScale(size.cy, SHOWN_HEIGHT);
    // Division drops the remainder, so a halved picture loses odd pixels: stored 101 is shown as
    // 50 and would be stored again as 100.
    return CRect(stored.left / sx, stored.top / sy, stored.right / sx, stored.bottom / sy);
}

std::vector<CRect> CMotionSetupModel::GetShownAreas(int nCamera) const
{
    std::vector<CRect> areas;
    for (int slot = 0; slot < AREAS; ++slot)
    {
        tagRECT stored{};
        // Stopping at the first empty slot keeps positions in the list equal to slot numbers. A
        // camera out of range gives an empty list.
        if (!m_motion.GetArea(nCamera, slot, &stored) || stored.bottom == 0)
            break;
        areas.push_back(StoredToShown(nCamera, CRect(stored)));
    }
    return areas;
}

void CMotionSetupModel::StoreShownArea(int nCamera, int nSlot, const CRect& shown)
{
    CRect area = shown;
    // An area reaching left of or above the picture is no area.
    if (area.left < 0 || area.top < 0 || area.right < 0 || area.bottom < 0)
        area = CRect(0, 0, 0, 0);
    // A rectangle that SetArea refuses, such as a reversed one, leaves the slot as it was.
    m_motion.SetArea(nCamera, nSlot, ShownToStored(nCamera, area));
}

void CMotionSetupModel::ClearAreas(int nCamera)
{
    for (int slot = 0; slot < AREAS; ++slot)
        m_motion.SetArea(nCamera, slot, CRect(0, 0, 0, 0));
}

void CMotionSetupModel::FillWholePicture(int nCamera)
{
    ClearAreas(nCamera);
    const CSize shown = GetShownSize(nCamera);
    // A shown picture of 352 x 240 gives the area 4, 4, 348, 236. Where the picture is halved, the
    // same border becomes 8 stored pixels.
    StoreShownArea(nCamera, 0,
                   CRect(kWholePictureBorder, kWholePictureBorder, shown.cx - kWholePictureBorder,
                         shown.cy - kWholePictureBorder));
}

void CMotionSetupModel::UpdateMotionGrid()
{
    // Picture sizes come from resolution codes, and the same code can mean another size under PAL.
    // Without a camera recording record, code 0 is used for each camera.
    const BYTE pal = m_capture.IsLoaded() ? Capture().byPal : 0;
    tagCAMRECSETUP held;
    const tagCAMRECSETUP* rec = CameraRecording(held);
    for (int camera = 0; camera < CAMERAS; ++camera)
    {
        const SIZE size = ResolutionCodeToSize(rec ? rec->byResolution[camera] : 0, pal != 0);
        m_motion.UpdateSize(size.cx, size.cy, MOTION_GRID_STEP, camera);
    }
}

CSetupItem::Outcome CMotionSetupModel::SaveMotionAreas()
{
    if (!m_bAreasLoaded)
        return CSetupItem::OUTCOME_NOT_LOADED;
    // Done before StoreAreas compares the blocks, so a changed grid alone is enough to have the
    // record sent.
    UpdateMotionGrid();
    return StoreAreas([this]
                      { return m_pSite->SaveSetup(ST_cfgMotionDetection, &m_motion.MDSetupEx); });
}

CSetupItem::Outcome CMotionSetupModel::SendMDSetupFile()
{
    if (!m_bAreasLoaded)
        return CSetupItem::OUTCOME_NOT_LOADED;
    return StoreAreas(
        [this]
        {
            const std::string folder = m_pSite->GetRemoteFolder();
            // The local copy must be complete before the upload reads it; a failed write stops the
            // chain.
            return !folder.empty() && m_motion.WriteOld((folder + MOTION_FILE).c_str()) &&
                   m_pSite->UploadFile(MOTION_FILE, MOTION_FILE_SIZE_CLASS);
        });
}

CSetupItem::Outcome CMotionSetupModel::StoreAreas(const std::function<BOOL()>& store)
{
    if (CMotionDetectionInfoEx::SameData(m_motion.MDSetupEx, m_motionReference.MDSetupEx))
        return CSetupItem::OUTCOME_UNCHANGED;
    if (!store())
        return CSetupItem::OUTCOME_FAILED;
    // The reference follows only after a successful store. After a failure the blocks still
    // differ, so the next Send tries again.
    CMotionDetectionInfoEx::CopyData(&m_motionReference.MDSetupEx, &m_motion.MDSetupEx);
    return CSetupItem::OUTCOME_STORED;
}

// Fits a rectangle into the shown picture at origin: borders first, then the least size, then
// whole 4-pixel steps. FALSE means it lies entirely outside, and it has then only been normalised;
// one that just touches a border is still accepted.
BOOL CMotionSetupModel::ClampShownArea(CRect& area, CPoint origin, CSize shown, CSize leastSize)
{
    CRect& r = area;
    const int x0 = origin.x, y0 = origin.y, w = shown.cx, h = shown.cy;
    r.NormalizeRect();
    if (r.right < x0 || r.left > x0 + w || r.bottom < y0 || r.top > y0 + h)
        return FALSE;
    const int mw = leastSize.cx, mh = leastSize.cy;
    // The comma moves the edge first, so the width is measured from the border. With x0 0 and a
    // least width of 16, an area from -20 to 10 is cut to 0 to 10 and widened to 0 to 16. An area
    // that crosses no border is not widened, however small.
    if (r.left < x0 && (r.left = x0, r.Width() < mw))
        r.right = r.left + mw;
    if (r.top < y0 && (r.top = y0, r.Height() < mh))
        r.bottom = r.top + mh;
    if (r.right > x0 + w && (r.right = x0 + w, r.Width() < mw))
        r.left = r.right - mw;
    if (r.bottom > y0 + h && (r.bottom = y0 + h, r.Height() < mh))
        r.top = r.bottom - mh;
    // Rounds the width down while keeping an edge that rests on the right border. In a picture 352
    // wide, 2 to 352 becomes 4 to 352, and 2 to 100 becomes 2 to 98. A least size that is itself a
    // multiple of 4 survives this.
    if (r.Width() % kAreaStep != 0)
    {
        if (r.right == x0 + w)
            r.left = r.right - kAreaStep * (r.Width() / kAreaStep);
        else
            r.right = r.left + kAreaStep * (r.Width() / kAreaStep);
    }
    if (r.Height() % kAreaStep != 0)
    {
        if (r.bottom == y0 + h)
            r.top = r.bottom - kAreaStep * (r.Height() / kAreaStep);
        else
            r.bottom = r.top + kAreaStep * (r.Height() / kAreaStep);
    }
    return TRUE;
}

// No step depends on the result of the one before: a failed part is added to the result and the
// rest is still sent. The audit entry is written once, after everything, and only when the
// combined result reports something stored.
CSetupPageModel::tagSENDRESULT CMotionSetupModel::Send()
{
    CSetupPageModel::tagSENDRESULT result = m_first.Send(nullptr);
    if (m_pSite)
    {
        result.Add(m_capture.Send(*m_pSite));
        result.Add(m_bExtended ? SaveMotionAreas() : SendMDSetupFile());
    }
    result += m_last.Send(nullptr);
    if (result.Stored() && m_pSite)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}

// The lowest value reached is -127: stepping from -126 works, from -127 it is refused. A value
// already at -128 or 127 is not moved at all, in either direction.
BOOL CMotionSetupModel::StepDown(int8_t& value)
{
    if (value == INT8_MAX || value == INT8_MIN || value - 1 == INT8_MIN)
        return FALSE;
    --value;
    return TRUE;
}

BOOL CMotionSetupModel::StepUp(int8_t& value)
{
    // The highest value reached is 126, so the two ends of the type are never produced by
    // stepping.
    if (value == INT8_MIN || value == INT8_MAX || value + 1 == INT8_MAX)
        return FALSE;
    ++value;
    return TRUE;
}

// Counts cameras from 0, unlike AdjustmentValue, which counts from 1.
void CMotionSetupModel::ResetAdjustments(int nCamera)
{
    if (nCamera < 0 || nCamera >= CAMERAS)
        return;
    tagCAPTUREFILE& capture = Capture();
    capture.chBrightness[nCamera] = 0;
    capture.chHue[nCamera] = 0;
    capture.chContrast[nCamera] = 0;
    capture.chHorizontalDelay[nCamera] = 0;
    capture.chVerticalDelay[nCamera] = 0;
    capture.byNotInverted[nCamera] = 1;
}

// Cameras count from 1 here. Until the hardware record is loaded no camera counts as installed, so
// none can be selected.
BOOL CMotionSetupModel::IsCameraInstalled(int nCamera) const
{
    return m_hardware.IsLoaded() && nCamera >= 1 && nCamera <= CAMERAS &&
           m_hardware.ReferenceAs<tagHWSETUP>().byCamera[nCamera - 1] != 0;
}

std::vector<int> CMotionSetupModel::GetOfferedOutputs(int nCameraCount) const
{
    std::vector<int> outputs;
    const int last = std::min(nCameraCount, CControlOutputSetup::OUTPUTS);
    for (int output = 1; m_outputs.m_bLoaded && output <= last; ++output)
        if (m_outputs.m_record.byUse[output - 1])
            outputs.push_back(output);
    return outputs;
}

// On FALSE the caller's number is left untouched.
BOOL CMotionSetupModel::GetSiteModel(CSetupSite* pSite, int* pnModel)
{
    tagSETUPSITEMODEL site;
    if (!pSite || !pSite->GetSiteModel(&site))
        return FALSE;
    *pnModel = site.nSiteModel;
    return TRUE;
}

BYTE CMotionSetupModel::SensitivityOfPosition(int nPosition)
{
    constexpr int kLeast = 1, kMost = 10;
    // The scale runs backwards in steps of 5: position 1 stores 50 and position 10 stores 5.
    return BYTE(55 - 5 * std::clamp(nPosition, kLeast, kMost));
}

int CMotionSetupModel::PositionOfSensitivity(BYTE bySensitivity)
{
    constexpr int kLeast = 1, kMost = 10;
    // The inverse of SensitivityOfPosition for the values it produces. Others fall to a nearby
    // position: 47 gives 11 - 9 = 2, 0 would give 11 and is held at 10, and 55 would give 0 and is
    // held at 1.
    return std::clamp(11 - bySensitivity / 5, kLeast, kMost);
}

// Names one failure only, the first in this order. On an extended site, areas that did not load
// fall through to the general message unless a test above it matches.
const char* CMotionSetupModel::GetLoadFailureKey() const
{
    if (m_bLoaded)
        return nullptr;
    if (!m_hardware.IsLoaded())
        return "_IDS_MSG_C_FILE_HW";
    if (!m_bExtended && !m_bAreasLoaded)
        return "_IDS_MSG_C_FILE_MD";
    if (!m_division.IsLoaded() || !m_capture.IsLoaded())
        return "_IDS_MSG_C_FILE_CAPTURE";
    return SETUP_LOAD_FAILED_KEY;
}

// ---- What the page's controls show and take ----

namespace
{
// The text of a record's NUL-terminated field of the size.
template <size_t N> std::string FieldText(const char (&field)[N])
{
    // The length is bounded by the field, so a text filling it without an end is read whole and no
    // further.
    return std::string(field, strnlen(field, N));
}

// A text the list shows changed (it takes no more than the field holds with its end, cut on a
// character boundary of the code page the site keeps its texts in); a text it shows unchanged
// keeps what the field holds, even one filling it without an end.
template <size_t N> void TakeFieldText(char (&field)[N], const std::string& text)
{
    if (text == FieldText(field)) // as the list shows it
        return;
    // Clearing the whole field removes the old tail and, with at most N - 1 bytes copied, leaves
    // the text terminated.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), win::FitAnsi(text, N - 1));
}

// The items of a time-range list: start hours, minutes, end hours, minutes.
int RangeListItems(int nList)
{
    // The lists of all ranges are numbered in one run, so the remainder tells which part of a
    // range a list shows. The end-hour list has one item more than END_OF_DAY because it runs from
    // 0 up to and including it.
    switch (nList % CMotionSetupModel::LISTS_PER_RANGE)
    {
        case 0:
            return CMotionSetupModel::START_HOURS;
        case CMotionSetupModel::END_HOUR_LIST:
            return CMotionSetupModel::END_OF_DAY + 1;
        default:
            return CMotionSetupModel::MINUTE_ITEMS;
    }
}
} // namespace

// The constant is the left operand, so this holds for sites above that version; a site of exactly
// that version is not one.
BOOL CMotionSetupModel::IsScheduleSite() const
{
    // Byte by byte, as sites have always been told apart here: "10.0" sorts below.
    return m_pSite && IsVersionTextBelow(LAST_RECORDING_TYPE_VERSION, m_pSite->GetSiteVersion());
}

BOOL CMotionSetupModel::ShowsHue() const
{
    // Hue is hidden only when the capture file is loaded and marked PAL; until it is loaded the
    // control is shown.
    return !(IsCaptureLoaded() &&
             reinterpret_cast<const tagCAPTUREFILE*>(m_capture.GetData())->byPal);
}

BOOL CMotionSetupModel::IsCameraSelectable(int nCamera, int nCameraCount) const
{
    return m_bLoaded && nCamera <= nCameraCount && IsCameraInstalled(nCamera);
}

// Camera 1 is also the answer when none is installed, so the result alone does not show that it
// can be selected.
int CMotionSetupModel::GetFirstCamera(int nCameraCount) const
{
    for (int camera = 1; camera <= nCameraCount; ++camera)
        if (IsCameraInstalled(camera))
            return camera;
    return 1;
}

int CMotionSetupModel::FullScreenCameras(int nSiteModel)
{
    constexpr int kFourCameras = 4, kEightCameras = 8, kOtherSites = 16;
    if (nSiteModel == 1004 || nSiteModel == 4000)
        return kFourCameras;
    return nSiteModel == 1008 ? kEightCameras : kOtherSites;
}

// Wraps at both ends: of 4 cameras, next from 3 gives 0 and back from 0 gives 3. With nothing
// selected (-1), next gives the first and back the last.
int CMotionSetupModel::StepCameraIndex(int nSelected, int nCount, BOOL bNext)
{
    if (bNext)
        return nSelected + 1 >= nCount ? 0 : nSelected + 1;
    return nSelected <= 0 ? nCount - 1 : nSelected - 1;
}

CMotionSetupModel::tagCAMERAVIEW CMotionSetupModel::GetCameraView(int nCamera)
{
    tagCAMERAVIEW view;
    if (nCamera < 1 || nCamera > CAMERAS)
        return view;
    const size_t n = size_t(nCamera - 1);
    const tagRECSETUP& rec = Recording();
    view.bContinuous = rec.byContinuous[n] ? TRUE : FALSE;
    const BYTE sensitivity = m_motion.MDSetupEx.bySensitivity[n];
    view.nSensitivityPosition = PositionOfSensitivity(sensitivity);
    // Taken from the stored byte rather than the position, so the two can disagree: 47 gives
    // position 2 but label 8.
    view.nSensitivityLabel = 55 - sensitivity;
    view.bAlarm = Alarm()[n] != 0;
    view.bPreAlarm = PreAlarm()[n] != 0;
    for (int i = 0; i < RANGE_LISTS; ++i)
    {
        const int index = rec.byTimeRange[i][n];
        // -1 leaves the list without a selection for a byte it has no item for; StoreCameraView
        // then keeps that byte.
        view.anRange[size_t(i)] = index < RangeListItems(i) ? index : -1;
    }
    if (const tagMOTIONCTRL* control = MotionControl(); control && IsMotionControlLoaded())
    {
        view.bControl = control->byUse[n] ? TRUE : FALSE;
        view.nOutput = control->nOutput[n];
        view.nHours = control->nHours[n];
        view.nMinutes = control->nMinutes[n];
        view.nSeconds = control->nSeconds[n];
    }
    return view;
}

void CMotionSetupModel::StoreCameraView(int nCamera, const tagCAMERAVIEW& shown)
{
    if (nCamera < 1 || nCamera > CAMERAS || !m_bLoaded)
        return;
    const size_t n = size_t(nCamera - 1);
    tagMDSETUPEX& md = m_motion.MDSetupEx;
    // Positions are compared, not bytes, so a stored 47 shown at position 2 is not turned into 45
    // when the control was left alone.
    if (shown.nSensitivityPosition != PositionOfSensitivity(md.bySensitivity[n]))
        md.bySensitivity[n] = SensitivityOfPosition(shown.nSensitivityPosition);
    const tagMDSETUPEX& reference = m_motionReference.MDSetupEx;
    // Comes after the sensitivity is taken, so it covers that change as well as areas edited
    // earlier. The flag is only set here, never cleared.
    if (md.bySensitivity[n] != reference.bySensitivity[n] ||
        std::memcmp(&md.area[n], &reference.area[n], sizeof md.area[n]) != 0)
        md.byUpdate[n] = 1;
    TakeShownFlag(Alarm()[n], shown.bAlarm);
    tagRECSETUP& rec = Recording();
    // On a schedule site these two flags keep their stored values, whatever the view holds.
    if (!IsScheduleSite())
    {
        TakeShownFlag(PreAlarm()[n], shown.bPreAlarm);
        TakeShownFlag(rec.byContinuous[n], shown.bContinuous);
    }
    for (int i = 0; i < RANGE_LISTS; ++i)
        if (shown.anRange[size_t(i)] >= 0) // a list with no selection keeps the stored byte
            rec.byTimeRange[i][n] = BYTE(shown.anRange[size_t(i)]);
    if (tagMOTIONCTRL* control = MotionControl(); control && IsMotionControlLoaded())
    {
        TakeShownFlag(control->byUse[n], shown.bControl);
        control->nOutput[n] = shown.nOutput;
        control->nHours[n] = shown.nHours;
        control->nMinutes[n] = shown.nMinutes;
        control->nSeconds[n] = shown.nSeconds;
    }
}

CMotionSetupModel::tagSITEVIEW CMotionSetupModel::GetSiteView()
{
    const tagRECSETUP& rec = Recording();
    tagSITEVIEW view;
    view.strFullOnMotion = FieldText(rec.szFullOnMotion);
    view.strFullOnSensor = FieldText(rec.szFullOnSensor);
    view.nDelay = rec.nFullScreenDelay;
    // Any other stored colour becomes -1, which StoreSiteView does not write back.
    view.nColour =
        rec.nMotionAreaColor == 0 || rec.nMotionAreaColor == 1 ? rec.nMotionAreaColor : -1;
    return view;
}

void CMotionSetupModel::StoreSiteView(const tagSITEVIEW& shown)
{
    if (!m_bLoaded)
        return;
    tagRECSETUP& rec = Recording();
    TakeFieldText(rec.szFullOnMotion, shown.strFullOnMotion);
    TakeFieldText(rec.szFullOnSensor, shown.strFullOnSensor);
    rec.nFullScreenDelay = shown.nDelay;
    if (shown.nColour == 0 || shown.nColour == 1) // neither checked: as stored
        rec.nMotionAreaColor = shown.nColour;
}

void CMotionSetupModel::StoreSiteWide(int nSpeedPosition, int32_t nRotationTime)
{
    if (!m_bLoaded)
        return;
    // An unmoved control leaves the stored speed byte as it is.
    if (nSpeedPosition != GetSpeedPosition())
        Speed() = BYTE(nSpeedPosition);
    Division().nRotationTime = nRotationTime;
}

void CMotionSetupModel::MakeCamerasContinuous()
{
    if (!m_bLoaded)
        return;
    for (int camera = 0; camera < FREED_CAMERAS; ++camera)
    {
        MarkUpdated(camera);
        Recording().byContinuous[camera] = 1;
    }
}

BOOL CMotionSetupModel::ChooseEndHour(int nRange, int nSelection)
{
    // The answer depends on the selection alone; a range out of bounds only goes unremembered.
    const BOOL endOfDay = nSelection == END_OF_DAY;
    if (nRange >= 0 && nRange < RANGES)
        m_abEndOfDayChosen[size_t(nRange)] = endOfDay;
    return endOfDay;
}

std::string CMotionSetupModel::SpeedLabel(int nSpeed)
{
    // Speed 1 reads "100%" and speed 10 reads "10%".
    return std::to_string((11 - nSpeed) * 10) + "%";
}

// Points straight into the capture record being edited, so StepUp or StepDown on the result
// changes what Send will compare and store. Null for a camera outside 1 to CAMERAS or while the
// capture file is not loaded.
int8_t* CMotionSetupModel::AdjustmentValue(Adjustment row, int nCamera)
{
    if (!IsCaptureLoaded() || nCamera < 1 || nCamera > CAMERAS)
        return nullptr;
    tagCAPTUREFILE& capture = Capture();
    const size_t n = size_t(nCamera - 1);
    switch (row)
    {
        case ADJUST_BRIGHTNESS:
            return &capture.chBrightness[n];
        case ADJUST_HUE:
            return &capture.chHue[n];
        case ADJUST_CONTRAST:
            return &capture.chContrast[n];
        case ADJUST_VERTICAL_DELAY:
            return &capture.chVerticalDelay[n];
        case ADJUST_HORIZONTAL_DELAY:
            return &capture.chHorizontalDelay[n];
        default:
            return nullptr;
    }
}

void CMotionSetupModel::ClearAllAreas(int nCameraCount)
{
    for (int camera = 0; camera < std::min(nCameraCount, int(CAMERAS)); ++camera)
    {
        ClearAreas(camera);
        // Marked here because StoreCameraView sets the flag only for the one camera it is given.
        MarkUpdated(camera);
    }
}

void CMotionSetupModel::FillAllPictures(int nCameraCount)
{
    for (int camera = 0; camera < std::min(nCameraCount, int(CAMERAS)); ++camera)
    {
        FillWholePicture(camera);
        MarkUpdated(camera);
    }
}

void CMotionSetupModel::StoreTrackedArea(int nCamera, int nSlot, const CRect& tracked,
                                         CPoint origin)
{
    CRect area = tracked;
    // A right edge of 0 marks an empty tracker and is not shifted. With the origin at 10, 10 the
    // tracker 30, 20, 110, 80 becomes 20, 10, 100, 70, while one whose right edge is 10 shifts to
    // 0 and is stored as empty.
    if (area.right != 0)
        area.OffsetRect(-origin.x, -origin.y);
    // A tracker whose right edge is (or falls on) the origin's holds no area.
    StoreShownArea(nCamera, nSlot, area.right != 0 ? area : CRect());
}

BOOL CMotionSetupModel::IsInShownPicture(CPoint point, CPoint origin, CSize shown)
{
    // Both far borders belong to the picture, as in ClampShownArea: at origin 0 and width 352, x =
    // 352 is still inside.
    return point.x >= origin.x && point.y >= origin.y && point.x <= origin.x + shown.cx &&
           point.y <= origin.y + shown.cy;
}

BOOL CMotionSetupModel::IsTooSmall(const CRect& area)
{
    // Measured on a normalised copy, since a rectangle drawn up or to the left has negative
    // extents; the caller's stays as drawn.
    CRect normal = area;
    normal.NormalizeRect();
    return normal.Width() < MIN_AREA_SIZE || normal.Height() < MIN_AREA_SIZE;
}
