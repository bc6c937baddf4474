/*
 * Keeps one site's setup records and counts, fetches them through a session and hands copies to
 * other threads. A load clears the old record and flag, waits for the site with no lock held, then
 * stores record and flag together under the pool lock; a save sends a copy and then sets the flag.
 * Changes to the hardware record or its flag call NoteSiteTextsChanged under that lock, so that
 * camera texts are read again. The PTZ table, CCSetup.dat and MTcfg.dat come from downloaded files
 * instead.
 */
#include "session/SiteContext.h"

#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteModelCameras.h"
#include "win/Path.h"
#include "win/RegularFile.h"

#include <cstring>
#include <iterator>

CSiteContext::CSiteContext() = default;

// The site record is allocated by the pool but freed here; a slot without one has null, which
// delete accepts.
CSiteContext::~CSiteContext()
{
    delete m_pSiteInfo;
}

namespace
{
// A copy of a member of the context, taken under the session pool's lock.
template <typename T> T CopyUnderPoolLock(const T& value)
{
    // The return value is copied before this lock is released, so a reader cannot get half of an
    // old record and half of a new one.
    CSessionPoolLock pool;
    return value;
}
} // namespace

BOOL CSiteContext::IsHardwareSetupLoaded() const
{
    return CopyUnderPoolLock(m_bHardwareSetupLoaded);
}

BOOL CSiteContext::IsControlOutputLoaded() const
{
    return CopyUnderPoolLock(m_bControlOutputLoaded);
}

tagHWSETUP CSiteContext::GetHardwareSetup() const
{
    return CopyUnderPoolLock(m_HardwareSetup);
}

tagCONTROLOUTPUT CSiteContext::GetControlOutput() const
{
    return CopyUnderPoolLock(m_controlOutput);
}

// With hardware bytes 0x01, 0x00 and 0x10 and the rest zero, the bits 0x0F give mask 1 and the
// bits 0xFF give mask 5.
DWORD CSiteContext::GetCameraMask(BYTE byBits) const
{
    CSessionPoolLock pool;
    DWORD mask = 0;
    for (size_t camera = 0; camera < std::size(m_HardwareSetup.byCamera); ++camera)
        if (m_HardwareSetup.byCamera[camera] & byBits)
            mask |= DWORD(1) << camera;
    return mask;
}

tagSITEINFO CSiteContext::GetSiteInfo() const
{
    CSessionPoolLock pool;
    return m_pSiteInfo ? *m_pSiteInfo : tagSITEINFO{};
}

void CSiteContext::SetSiteInfo(const tagSITEINFO& site)
{
    CSessionPoolLock pool;
    if (m_pSiteInfo)
        *m_pSiteInfo = site;
}

void CSiteContext::ClearHardwareSetup()
{
    CSessionPoolLock pool;
    memset(&m_HardwareSetup, 0, sizeof m_HardwareSetup);
    m_bHardwareSetupLoaded = 0;
    NoteSiteTextsChanged();
}

void CSiteContext::SetHardwareSetup(const tagHWSETUP& record)
{
    CSessionPoolLock pool;
    m_HardwareSetup = record;
    m_bHardwareSetupLoaded = 1;
    NoteSiteTextsChanged();
}

void CSiteContext::ClearControlOutputSetup()
{
    CSessionPoolLock pool;
    memset(&m_controlOutput, 0, sizeof m_controlOutput);
    m_bControlOutputLoaded = 0;
}

void CSiteContext::ClearPtzSpecs()
{
    memset(m_aPtzSpecs, 0, sizeof m_aPtzSpecs);
    m_bPtzSpecsLoaded = 0;
}

BOOL CSiteContext::LoadPtzSpecFile(const std::string& path)
{
    ClearPtzSpecs();
    // The site's file: only a regular file is read, never waited on.
    const win::RegularFile file(win::NativePath(path));
    // The file is read into a local table first, so a failed read leaves the cleared table and not
    // part of a file.
    tagPTZSPEC table[PTZ_SPEC_CAMERAS];
    if (file.GetSize() < uint64_t(PTZ_SPEC_TABLE_SIZE) ||
        !file.ReadAt(table, PTZ_SPEC_TABLE_SIZE, 0))
        return FALSE;
    memcpy(m_aPtzSpecs, table, sizeof table);
    m_bPtzSpecsLoaded = 1;
    return TRUE;
}

const tagPTZSPEC& CSiteContext::GetPtzSpec(int nCamera) const
{
    return m_aPtzSpecs[nCamera >= 0 && nCamera < PTZ_SPEC_CAMERAS ? nCamera : 0];
}

int CSiteContext::GetModelChannelCount() const
{
    return m_nModelCode == 1 ? 16 : m_nModelCode == 2 ? 4 : 8;
}

int CSiteContext::GetCameraCount() const
{
    return m_nCameraCount == 4 || m_nCameraCount == 16 ? m_nCameraCount : 8;
}

int CSiteContext::GetChannelCountByModel() const
{
    return ModelChannelCount(m_nSiteModel);
}

// The record comes in a copy while no lock is held (the site answers in its own time); the copy
// and its flag are stored together under the pool lock, where the live view reads them.
BOOL CSiteContext::LoadHardwareSetup(CServiceManager* pSession)
{
    // While the site is being asked, and after a failure, readers find a zeroed record that is not
    // loaded.
    ClearHardwareSetup();
    tagHWSETUP record{};
    CServiceManager* session = pSession ? pSession : g_pServiceManager;
    if (!session || !session->LoadSetupFromSite(&record, ST_cfgHardware))
        return FALSE;
    CSessionPoolLock pool;
    m_HardwareSetup = record;
    m_bHardwareSetupLoaded = 1;
    NoteSiteTextsChanged();
    return TRUE;
}

// Works as LoadHardwareSetup does, but leaves the text count alone, since camera texts do not come
// from this record.
BOOL CSiteContext::LoadControlOutputSetup(CServiceManager* pSession)
{
    ClearControlOutputSetup();
    tagCONTROLOUTPUT record{};
    CServiceManager* session = pSession ? pSession : g_pServiceManager;
    if (!session || !session->LoadSetupFromSite(&record, ST_cfgControlOutput))
        return FALSE;
    CSessionPoolLock pool;
    m_controlOutput = record;
    m_bControlOutputLoaded = 1;
    return TRUE;
}

BOOL CSiteContext::SaveHardwareSetup()
{
    tagHWSETUP record = GetHardwareSetup();
    if (!g_pServiceManager || !g_pServiceManager->SaveSetupToSite(&record, ST_cfgHardware))
        return FALSE;
    CSessionPoolLock pool;
    // Only the flag is set: the record is not written back, so an edit made during the send stays
    // in the context.
    m_bHardwareSetupLoaded = 1;
    NoteSiteTextsChanged();
    return TRUE;
}

BOOL CSiteContext::SaveControlOutputSetup()
{
    tagCONTROLOUTPUT record = GetControlOutput();
    if (!g_pServiceManager || !g_pServiceManager->SaveSetupToSite(&record, ST_cfgControlOutput))
        return FALSE;
    CSessionPoolLock pool;
    m_bControlOutputLoaded = 1;
    return TRUE;
}

BOOL CSiteContext::LoadCCSetup(const std::string& localPath)
{
    m_nModelCode = 0;
    m_nCameraCount = 0;
    if (!g_pServiceManager || !g_pServiceManager->DownloadFile("CCSetup.dat", 0x1000))
        return FALSE;
    const win::RegularFile file(win::NativePath(localPath));
    int32_t values[2] = {};
    // A file too short for its model code is refused rather than read as model 0.
    if (!file.ReadAt(values, sizeof values[0], 0))
        return FALSE;
    m_nModelCode = values[0];
    // Only a file of exactly 8 bytes has a count of its own; otherwise the model decides, so a
    // 4-byte file holding 1 gives 16 cameras.
    if (file.GetSize() == sizeof values &&
        file.ReadAt(&values[1], sizeof values[1], sizeof values[0]))
        m_nCameraCount = values[1];
    else
        m_nCameraCount = m_nModelCode == 1 ? 16 : m_nModelCode == 2 ? 4 : 8;
    return TRUE;
}

BOOL CSiteContext::LoadMTConfig()
{
    if (!g_pServiceManager || !g_pServiceManager->DownloadFile("MTcfg.dat", 0x1000))
        return FALSE;
    std::string path = g_pServiceManager->GetRemoteFolder() + "\\MTcfg.dat";
    if (!m_pMTManager)
        m_pMTManager = std::make_shared<CMTManager>();
    // A result of 0 falls back to the default table, so TRUE means that the file was downloaded,
    // not that it was usable. After a failed download the earlier table stays.
    if (m_pMTManager->Create(path.c_str(), nullptr) == 0)
        m_pMTManager->LoadDefaultConfig();
    return TRUE;
}
