#include "devicesetup/MotionSetupModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SetupSite.h"
#include "session/SessionPool.h"
#include "win/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
BOOL AtLeast(CSetupSite* pSite, const char* pszVersion)
{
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
    return nPixels > nShownLimit ? 2 : 1;
}

} // namespace

BOOL CCaptureFile::Parse(const BYTE* pData, size_t nLength, tagCAPTUREFILE* pRecord, BOOL* pbShort)
{
    if (!pData || (nLength != sizeof(tagCAPTUREFILE) && nLength != SHORT_SIZE))
        return FALSE;
    tagCAPTUREFILE record{};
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
    std::memcpy(pBuffer, &record, sizeof record);
    return TRUE;
}

BOOL CCaptureFile::Store(CSetupSite& site, const BYTE* pData)
{
    const std::string folder = site.GetRemoteFolder();
    const DWORD size = m_bShort ? SHORT_SIZE : DWORD(sizeof(tagCAPTUREFILE));
    return !folder.empty() && WriteBlockFile(folder + NAME, pData, size) &&
           site.UploadFile(NAME, SIZE_CLASS);
}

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
    const BOOL division = m_division.Load(*m_pSite);
    return m_capture.Load(*m_pSite) && division;
}

BOOL CMotionSetupModel::LoadType43()
{
    return m_pMotionControl && m_pMotionControl->Load(*m_pSite);
}

BOOL CMotionSetupModel::LoadMotionAreas()
{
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
    if (m_bAreasLoaded)
        CMotionDetectionInfoEx::CopyData(&m_motionReference.MDSetupEx, &m_motion.MDSetupEx);
    else
        m_motion.CleanBuf();
    return m_bAreasLoaded;
}

CSize CMotionSetupModel::GetCameraImageSize(int nCamera) const
{
    if (nCamera < 0 || nCamera >= CAMERAS)
        return CSize(FALLBACK_WIDTH, FALLBACK_HEIGHT);
    auto usable = [](int32_t w, int32_t h)
    {
        return w > 0 && h > 0 && w <= CMotionDetectionInfoEx::MAX_PICTURE_EDGE &&
               h <= CMotionDetectionInfoEx::MAX_PICTURE_EDGE;
    };
    if (m_cameraRecording.IsLoaded())
    {
        const auto& rec = m_cameraRecording.ReferenceAs<tagCAMRECSETUP>();
        if (usable(rec.nWidth[nCamera], rec.nHeight[nCamera]))
            return CSize(rec.nWidth[nCamera], rec.nHeight[nCamera]);
    }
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
    return CRect(stored.left / sx, stored.top / sy, stored.right / sx, stored.bottom / sy);
}

std::vector<CRect> CMotionSetupModel::GetShownAreas(int nCamera) const
{
    std::vector<CRect> areas;
    for (int slot = 0; slot < AREAS; ++slot)
    {
        tagRECT stored{};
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
    StoreShownArea(nCamera, 0,
                   CRect(kWholePictureBorder, kWholePictureBorder, shown.cx - kWholePictureBorder,
                         shown.cy - kWholePictureBorder));
}

void CMotionSetupModel::UpdateMotionGrid()
{
    const BYTE pal = m_capture.IsLoaded() ? Capture().byPal : 0;
    const auto* rec =
        m_cameraRecording.IsLoaded() ? &m_cameraRecording.ReferenceAs<tagCAMRECSETUP>() : nullptr;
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
    CMotionDetectionInfoEx::CopyData(&m_motionReference.MDSetupEx, &m_motion.MDSetupEx);
    return CSetupItem::OUTCOME_STORED;
}

BOOL CMotionSetupModel::ClampShownArea(CRect& area, CPoint origin, CSize shown, CSize leastSize)
{
    CRect& r = area;
    const int x0 = origin.x, y0 = origin.y, w = shown.cx, h = shown.cy;
    r.NormalizeRect();
    if (r.right < x0 || r.left > x0 + w || r.bottom < y0 || r.top > y0 + h)
        return FALSE;
    const int mw = leastSize.cx, mh = leastSize.cy;
    if (r.left < x0 && (r.left = x0, r.Width() < mw))
        r.right = r.left + mw;
    if (r.top < y0 && (r.top = y0, r.Height() < mh))
        r.bottom = r.top + mh;
    if (r.right > x0 + w && (r.right = x0 + w, r.Width() < mw))
        r.left = r.right - mw;
    if (r.bottom > y0 + h && (r.bottom = y0 + h, r.Height() < mh))
        r.top = r.bottom - mh;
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

BOOL CMotionSetupModel::StepDown(int8_t& value)
{
    if (value == INT8_MAX || value == INT8_MIN || value - 1 == INT8_MIN)
        return FALSE;
    --value;
    return TRUE;
}

BOOL CMotionSetupModel::StepUp(int8_t& value)
{
    if (value == INT8_MIN || value == INT8_MAX || value + 1 == INT8_MAX)
        return FALSE;
    ++value;
    return TRUE;
}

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
    return BYTE(55 - 5 * std::clamp(nPosition, kLeast, kMost));
}

int CMotionSetupModel::PositionOfSensitivity(BYTE bySensitivity)
{
    constexpr int kLeast = 1, kMost = 10;
    return std::clamp(11 - bySensitivity / 5, kLeast, kMost);
}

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
