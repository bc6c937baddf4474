// Setup records and files of CServiceManager: newer sites exchange records as memory images
// (833/835); older ones exchange the setup library's files, which are converted to and from
// their 16-camera forms here.
#include "session/ServiceManager.h"

#include "afx/SingleLock.h"

#include "setup/SetupManager.h"
#include "win/Path.h"

#include <filesystem>
#include <vector>

BOOL CServiceManager::DownloadFile(LPCSTR pszFileName, int nSizeClass)
{
    return m_fileTransfer.DownloadFile(pszFileName, GetRemoteFolder().c_str(), nSizeClass);
}

BOOL CServiceManager::DownloadLogFile(LPCSTR pszFileName, int nSizeClass)
{
    // The log folder lies below the site's folder, which a station that never set this site up
    // has not made yet.
    std::error_code ec;
    std::filesystem::create_directories(win::NativePath(GetRemoteFolder()), ec);
    return m_fileTransfer.DownloadFile(pszFileName, (GetRemoteFolder() + "log").c_str(),
                                       nSizeClass);
}

BOOL CServiceManager::UploadFile(LPCSTR pszFolder, LPCSTR pszFileName, int nSizeClass)
{
    return m_fileTransfer.UploadFile(pszFolder, pszFileName, nSizeClass);
}

BOOL CServiceManager::UploadBuffer(const void* pData, int nLength, LPCSTR pszFileName,
                                   int nSizeClass)
{
    return m_fileTransfer.UploadBuffer(pData, nLength, pszFileName, nSizeClass);
}

BOOL CServiceManager::LoadSetupFromSite(void* pRecord, int nType)
{
    if (!SupportsSetupInMemory())
        return LoadSetupFromFile(pRecord, nType);
    std::vector<BYTE> image;
    return m_fileTransfer.RequestSetupImage(nType, SetupManager::GetTypeSize(nType), image) &&
           m_setupManager.LoadFromMemory(pRecord, nType, image.data(),
                                         static_cast<int>(image.size()), 0) == SetupManager::SE_OK;
}

BOOL CServiceManager::SaveSetupToSite(const void* pRecord, int nType)
{
    if (!SupportsSetupInMemory())
        return SaveSetupToFile(pRecord, nType);
    BYTE* pImage = nullptr;
    int nLength = 0;
    if (m_setupManager.SaveToMemory(pRecord, nType, pImage, nLength, 1) != SetupManager::SE_OK)
        return FALSE;
    const BOOL bOk = m_fileTransfer.StoreSetupImage(nType, pImage, nLength);
    delete[] pImage;
    return bOk;
}

BOOL CServiceManager::LoadSetupFromFile(void* pRecord, int nType)
{
    const char* pszName = SetupManager::GetFileNameFromTypeName(nType, 0);
    if (!pszName)
        return FALSE;
    const int nSizeClass = nType == ST_cfgCameraSchedule && IsSiteVersionAtLeast("4.120 Alpha4")
                               ? FILE_CLASS_8192
                               : FILE_CLASS_4096;
    // The remote folder's copy stays ours until it is read.
    CSingleLock requestLock(m_fileTransfer.GetRequestLock(), TRUE);
    BOOL bOk = DownloadFile(pszName, nSizeClass);
    if (bOk)
    {
        m_setupManager.SetRepositoryInstanceName(GetRemoteFolder().c_str());
        bOk = m_setupManager.Load(pRecord, nType, 0) == SetupManager::SE_OK;
    }
    return bOk;
}

namespace
{
// The memory images of the records, one after the other; empty when one cannot be built.
// Everything else an older site takes is the 16-camera form's file as the setup library writes
// it; the camera setup file is the one that joins two records.
std::vector<BYTE> Images(SetupManager& setup,
                         std::initializer_list<std::pair<const void*, int>> records)
{
    std::vector<BYTE> block;
    for (const auto& [pRecord, nType] : records)
    {
        BYTE* pImage = nullptr;
        int nLength = 0;
        if (setup.SaveToMemory(pRecord, nType, pImage, nLength, 0) != SetupManager::SE_OK)
            return {};
        block.insert(block.end(), pImage, pImage + nLength);
        delete[] pImage;
    }
    return block;
}
} // namespace

BOOL CServiceManager::SaveSetupToFile(const void* pRecord, int nType)
{
    // The remote folder's copies stay ours from the save to the upload.
    CSingleLock requestLock(m_fileTransfer.GetRequestLock(), TRUE);

    SetupManager& setup = m_setupManager;
    setup.SetRepositoryInstanceName(GetRemoteFolder().c_str());
    if (!CSiteFileTransfer::CreateFolder(GetRemoteFolder().c_str()) ||
        setup.Save(pRecord, nType) != SetupManager::SE_OK)
        return FALSE;

    if (nType == ST_cfgMotionDetection || nType == ST_cfgCameraRecording)
    {
        tagMDSETUPEX md;
        tagMDSETUP16 md16;
        tagCAMRECSETUP16 rec16;
        if (setup.Load(&md, ST_cfgMotionDetection, 0) != SetupManager::SE_OK ||
            setup.Load(&rec16, ST_cfgCameraRecording16, 0) != SetupManager::SE_OK ||
            SetupManager::ConvertRecord(&md, ST_cfgMotionDetection, &md16,
                                        ST_cfgMotionDetection16) != SetupManager::SE_OK)
            return FALSE;
        const std::vector<BYTE> block =
            Images(setup, {{&rec16, ST_cfgCameraRecording16}, {&md16, ST_cfgMotionDetection16}});
        return !block.empty() && UploadBuffer(block.data(), static_cast<int>(block.size()),
                                              "CameraSetup.ini", FILE_CLASS_4096);
    }
    const int nTarget = nType == ST_cfgCameraSchedule
                            ? (IsSiteVersionAtLeast("4.120 Alpha4") ? ST_cfgCameraSchedule16
                                                                    : ST_cfgCameraSchedule16Hourly)
                            : SetupManager::Get16ChTypeFrom32ChType(nType);
    std::vector<BYTE> target(SetupManager::GetTypeSize(nTarget));
    if (target.empty() || setup.Load(target.data(), nTarget, 0) != SetupManager::SE_OK)
        return FALSE;
    return UploadBuffer(target.data(), static_cast<int>(target.size()),
                        SetupManager::GetFileNameFromTypeName(nType, 0),
                        nTarget == ST_cfgCameraSchedule16 ? FILE_CLASS_8192 : FILE_CLASS_4096);
}
