// Save and Print of search mode: the enlarged played picture saved as a marked JPEG file on the
// medium the Backup dialog chose, or a span of the played data backed up (by the site itself or
// by the station's backup thread); the picture printed. User-interface thread.
#include "shell/MainDlg.h"

#include "afx/Time.h"
#include "image/StillImageExporter.h"
#include "image/WaterMark.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "protocol/SiteVersion.h"
#include "search/SearchDlg.h"
#include "session/LanguageFile.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "shell/ImageOutputOptionsDlg.h"
#include "win/AtomicFileWriter.h"
#include "win/File.h"
#include "win/Path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
constexpr UINT kSaveButton = 1228;
constexpr UINT kPrintButton = 1229;
// Set while the Save command runs.
BYTE g_bSaveBusy = 0;
// The next number that makes a saved picture's name unique; it only grows while the program
// runs, so a name once given is not given again.
int g_nSaveNameSuffix = 1;
// The data the play threads report (their data type codes).
constexpr int kSiteRecordings = 1005;
constexpr int kRemovableDisk = 1004;
// The site versions from which a site backs up on request, and from which it also makes AVI
// files.
constexpr const char* kSiteBackupVersion = "4.030-Patch4";
constexpr const char* kSiteAviVersion = "4.050";
// The message pump's pauses before the options dialog and the checker's copy.
constexpr DWORD kBeforeOptionsMs = 100;
constexpr DWORD kBeforeCheckerCopyMs = 50;
// A print caption without the time fits a picture of this size.
constexpr LONG kSmallWidth = 160;
constexpr LONG kSmallHeight = 120;
// The language whose backup texts are not written as plain text.
constexpr const char* kOwnEncodingLanguage = "Chinese(Taiwan).txt";
// The site code's characters a printed page shows.
constexpr int kPrintedCodeChars = 7;

CServiceManager* ConnectedSession()
{
    CSessionPoolLock pool;
    return g_pServiceManager && g_pServiceManager->IsConnected() == 1 ? g_pServiceManager : nullptr;
}

// The cameras of the played site: a connected site's by its model; recorded data's the count
// its site information gives, else as many as it names (the last named camera's number);
// neither: all a site may have.
int PlayedSiteCameras(const tagQDBSITEINFORMATION_3& info)
{
    if (ConnectedSession())
    {
        CSessionPoolLock pool;
        if (g_pSiteContext && g_pSiteContext->m_nSiteModel != 0)
            return g_pSiteContext->GetChannelCountByModel();
    }
    if (info.dwCameraCount > 0 && info.dwCameraCount <= DWORD(CSaveBackupLink::CAMERA_TITLES))
        return int(info.dwCameraCount);
    for (int camera = std::min(QDB_MAX_CAMERA, CSaveBackupLink::CAMERA_TITLES); camera > 0;
         --camera)
        if (info.aszCameraName[camera - 1][0] != '\0')
            return camera;
    return CSaveBackupLink::CAMERA_TITLES;
}

std::string CurrentSiteVersion()
{
    CSessionPoolLock pool;
    return g_pServiceManager ? g_pServiceManager->GetSiteVersion() : std::string();
}

// A text field's first characters, ended inside the field.
template <size_t N> std::string FieldPrefix(const char (&field)[N], size_t nMax)
{
    return std::string(field, strnlen(field, std::min(N, nMax)));
}

// "X:\" of the request's destination drive; empty when the dialog left no drive letter.
CString DriveRoot(const BACKUP_SCHEDULE3& request)
{
    const char letter = request.media[0].szDrive[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return CString();
    CString root;
    root.Format("%c:\\", letter);
    return root;
}

bool FileExists(const CString& strPath)
{
    return ::GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES;
}

// Copies the file beside the target first and renames it over the target, so the target is the
// old file or the whole new one.
BOOL CopyOver(const CString& strFrom, const CString& strTo)
{
    const CString part = strTo + ".part";
    if (!::CopyFile(strFrom, part, FALSE))
        return FALSE;
    if (!::MoveFileEx(part, strTo, MOVEFILE_REPLACE_EXISTING))
    {
        ::DeleteFile(part);
        return FALSE;
    }
    return TRUE;
}

// A copy of a YUV 4:2:2 picture (two bytes a pixel); empty for none.
std::vector<BYTE> CopyPicture(const BYTE* pPicture, SIZE size)
{
    std::vector<BYTE> copy;
    if (pPicture && size.cx > 0 && size.cy > 0)
        copy.assign(pPicture, pPicture + size_t(size.cx) * size_t(size.cy) * 2);
    return copy;
}

BOOL ReadWholeFile(const CString& strPath, std::vector<BYTE>* pData)
{
    std::ifstream in(win::NativePath(strPath.GetString()), std::ios::binary);
    if (!in)
        return FALSE;
    pData->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

class CTopMostRestore
{
public:
    // The window loses its top-most place and is disabled until the guard goes, which gives
    // both back.
    explicit CTopMostRestore(CWnd* pWnd) : m_pWnd(pWnd && pWnd->m_hWnd ? pWnd : nullptr)
    {
        if (!m_pWnd)
            return;
        m_bTopMost = (m_pWnd->GetExStyle() & WS_EX_TOPMOST) != 0;
        if (m_bTopMost)
            ::SetWindowPos(m_pWnd->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_pWnd->EnableWindow(FALSE);
    }
    ~CTopMostRestore()
    {
        if (!m_pWnd)
            return;
        m_pWnd->EnableWindow(TRUE);
        if (m_bTopMost)
            ::SetWindowPos(m_pWnd->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    CTopMostRestore(const CTopMostRestore&) = delete;
    CTopMostRestore& operator=(const CTopMostRestore&) = delete;

private:
    CWnd* m_pWnd;
    bool m_bTopMost = false;
};
} // namespace

BOOL CMainDlg::IsVersionAbove(const std::string& strVersion, const char* pszReference)
{
    // Version texts are compared by their numbers, patch and alpha levels: as plain text
    // "4.030-Patch10" would sort below "4.030-Patch4".
    float number = 0;
    int patch = 0, alpha = 0;
    if (!ParseSiteVersion(strVersion.c_str(), &number, &patch, &alpha))
        return FALSE;
    return !IsVersionAtLeast(pszReference, strVersion.c_str());
}

int CMainDlg::SaveAllowedKinds(BOOL bTileSelected, int nDataType, const std::string& strVersion)
{
    const BOOL bSiteBackup = IsVersionAtLeast(strVersion.c_str(), kSiteBackupVersion);
    const int avi = IsVersionAbove(strVersion, kSiteAviVersion) ? CSaveBackupLink::ALLOW_AVI : 0;
    const int picture = bTileSelected ? CSaveBackupLink::ALLOW_PICTURE : 0;
    if (nDataType == kSiteRecordings)
    {
        if (bSiteBackup)
            return picture | CSaveBackupLink::ALLOW_BACKUP | avi;
        return picture;
    }
    if (nDataType == kRemovableDisk)
        return picture | CSaveBackupLink::ALLOW_AVI;
    return picture | CSaveBackupLink::ALLOW_BACKUP | CSaveBackupLink::ALLOW_AVI;
}

CString CMainDlg::SavedPictureName(const CTime& time, int nTile)
{
    CString name;
    name.Format("%s%.2d-%s.jpg", time.Format("%Y%m%d").GetString(), nTile + 1,
                time.Format("%H%M%S").GetString());
    return name;
}

CString CMainDlg::FreeSaveTarget(const CString& strTarget)
{
    CString target = strTarget;
    const int stem = std::max(0, strTarget.GetLength() - 4);
    while (FileExists(target))
    {
        CString suffix;
        suffix.Format("_%.2d", g_nSaveNameSuffix++);
        target = strTarget.Left(stem) + suffix + strTarget.Mid(stem);
    }
    return target;
}

BOOL CMainDlg::CanCopyToDrive(char chDrive, const CString& strFile)
{
    CString root;
    root.Format("%c:\\", chDrive);
    const CString model = GetModelName();
    DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
    if (!::GetDiskFreeSpace(root, &sectors, &bytes, &freeClusters, &total))
    {
        const CString text = CLangManager::LoadString("_IDS_MSG_C_ERROR_COPY") + "\n" +
                             CLangManager::LoadString("_IDS_MSG_C_NOT_INSERTED_FDD");
        ::MessageBox(m_hWnd, text, model, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    const ULONGLONG freeBytes = ULONGLONG(sectors) * bytes * freeClusters;
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(win::NativePath(strFile.GetString()), error);
    if (error)
    {
        ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_C_ERROR_COPY"), model,
                     MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (freeBytes < size)
    {
        ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_C_NOT_ENOUGH_FREE_SPACE"), model,
                     MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

void CMainDlg::CopyWatermarkChecker(const CString& strFolder)
{
    WaitWithMessagePump(kBeforeCheckerCopyMs);
    const CString source = CString(GetWorkingFolder().c_str()) + "\\Wmchecker.exe";
    if (FileExists(source))
    {
        ::CopyFile(source, strFolder + "Wmchecker.exe", TRUE);
        return;
    }
    ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_WM_CHECKER_NOTFOUND"),
                 CLangManager::LoadString("_IDS_MSG_WM_CHECKER_NOTFOUND_HEAD"),
                 MB_OK | MB_ICONERROR | MB_TOPMOST);
}

BOOL CMainDlg::WatermarkFile(const CString& strPath)
{
    std::vector<BYTE> data;
    if (!ReadWholeFile(strPath, &data) || data.empty())
        return FALSE;
    CWaterMark mark;
    if (!mark.MkWaterMark_Image(data.data(), data.size(), nullptr))
        return FALSE;
    data.insert(data.end(), mark.GetMark(), mark.GetMark() + CWaterMark::MARK_BYTES);
    // Written beside the picture and renamed over it in one step: the picture is never lost
    // between a delete and a rename.
    return win::SaveFileAtomic(strPath.GetString(), data.data(), data.size());
}

CString CMainDlg::PrintSiteText(CString* pCameraTitle, int nTile)
{
    if (ConnectedSession())
    {
        CSessionPoolLock pool;
        if (g_pSiteContext && g_pSiteContext->m_pSiteInfo)
            return (" " + FieldPrefix(g_pSiteContext->m_pSiteInfo->szSiteCode, kPrintedCodeChars))
                .c_str();
        return CString();
    }
    const tagQDBSITEINFORMATION_3* info =
        m_pPlayThread ? m_pPlayThread->GetQSiteInformation()->GetSiteInformation() : nullptr;
    if (!info || info->dwMagic != QSITEINFO_MAGIC)
        return CString();
    if (pCameraTitle && nTile >= 0 && nTile < QDB_MAX_CAMERA)
        *pCameraTitle =
            FieldPrefix(info->aszCameraName[nTile], sizeof info->aszCameraName[0]).c_str();
    return (" " + FieldPrefix(info->szSiteCode, kPrintedCodeChars)).c_str();
}

int CMainDlg::SelectedPictureTile(CVideoViewDlg** ppView)
{
    CDisplayManager* display = m_pDisplayManager;
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    const int tile = g_nZoomedLiveTile;
    if (ppView)
        *ppView = view;
    if (!view || tile < 0 || tile >= CVideoViewDlg::TILES)
        return -1;
    SIZE size{0, 0};
    return view->GetTilePicture(tile, &size).empty() ? -1 : tile;
}

void CMainDlg::OnSave()
{
    if (g_bSaveBusy)
        return;
    g_bSaveBusy = 1;
    RunSave();
    if (CSkinButton* save = ConsoleButton(kSaveButton))
        save->ReleasePress();
    g_bSaveBusy = 0;
}

void CMainDlg::RunSave()
{
    if (!m_pPlayThread || !m_pPlayThread->IsPossibleTimeChange() || !m_pBackupLink)
        return;
    CSaveBackupLink::tagDIALOGSETUP setup{};
    GetPlaySiteTimeZone(&setup.zone);
    GetPlayTime().GetLocalSystemTime(&setup.zone, &setup.playPosition, nullptr);
    if (const tagQDBSITEINFORMATION_3* info =
            m_pPlayThread->GetQSiteInformation()->GetSiteInformation())
    {
        for (int i = 0; i < CSaveBackupLink::CAMERA_TITLES && i < QDB_MAX_CAMERA; ++i)
            setup.astrTitles[i] =
                FieldPrefix(info->aszCameraName[i], sizeof info->aszCameraName[i]);
        setup.nCameras = PlayedSiteCameras(*info);
    }
    const int dataType = m_pPlayThread->GetCurrentPlayDataInfo().nSourceKind;
    const BOOL bTileSelected = g_nZoomedLiveTile != -1;
    if (!bTileSelected && m_pBackupLink->IsBackupProcess())
    {
        ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_OTHER_BACKUP_WORKING"),
                     GetModelName(), MB_OK | MB_TOPMOST);
        if (::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_STOP_BACKUP_WORKING"),
                         GetModelName(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
        m_pBackupLink->StopBackup();
    }
    setup.nAllowedKinds = SaveAllowedKinds(bTileSelected, dataType, CurrentSiteVersion());
    if (setup.nAllowedKinds == 0)
        return;
    setup.bRemoteSite = ConnectedSession() != nullptr;

    CSaveBackupLink::tagCHOICE choice;
    INT_PTR answer;
    {
        CTopMostRestore search(m_pSearchDlg.get());
        m_bBackupDialogOpen = TRUE;
        answer = m_pBackupLink->RunBackupDialog(setup, &choice);
        m_bBackupDialogOpen = FALSE;
    }
    if (answer != IDOK)
        return;
    if (choice.nKind == CSaveBackupLink::KIND_PICTURE)
    {
        if (setup.nAllowedKinds & CSaveBackupLink::ALLOW_PICTURE)
            SavePicture(choice.request);
        return;
    }
    if (choice.nKind != CSaveBackupLink::KIND_BACKUP && choice.nKind != CSaveBackupLink::KIND_AVI)
        return;
    // The session is looked up again: the site may have gone while the dialog was open.
    if (!setup.bRemoteSite)
        StartStationBackup(choice);
    else if (CServiceManager* session = ConnectedSession())
        RequestSiteBackup(session, choice);
}

void CMainDlg::RequestSiteBackup(CServiceManager* pSession, CSaveBackupLink::tagCHOICE& choice)
{
    BACKUP_SCHEDULE3& request = choice.request;
    // The client identity goes where a request leaves the first medium's password unused.
    BYTE* client = reinterpret_cast<BYTE*>(&request) + BACKUP_CLIENT_INFO_OFFSET;
    std::memset(client, 0, BACKUP_CLIENT_INFO_SIZE);
    const CString info = m_pBackupLink->ReadClientInfo();
    std::memcpy(client, info.GetString(),
                std::min<size_t>(size_t(info.GetLength()), BACKUP_CLIENT_INFO_SIZE));
    request.byCaptionFormat = BYTE(choice.nCompressor);
    const int result = pSession->RequestNetImmediateBackup(reinterpret_cast<const BYTE*>(&request));
    if (result == 1)
    {
        // The site writes the backup on its own media: the operator is told it took the request.
        ShowStatusText(CLangManager::LoadString(choice.nKind == CSaveBackupLink::KIND_AVI
                                                    ? "_IDS_MSG_SITE_AVI_BACKUP_TAKEN"
                                                    : "_IDS_MSG_SITE_BACKUP_TAKEN"));
        return;
    }
    AfxMessageBox(CLangManager::LoadString(result == 2 ? "_IDS_NETIMMBACKUP_RESULT_2"
                                                       : "_IDS_NETIMMBACKUP_RESULT_0"),
                  MB_OK);
}

void CMainDlg::ShowStatusText(const CString& strText)
{
    m_strStatusText = strText;
    if (m_hWnd)
        SetTimer(TIMER_STATUS_TEXT, STATUS_TEXT_SHOWN_MS, nullptr);
    OnStatusTextChanged();
}

void CMainDlg::StartStationBackup(CSaveBackupLink::tagCHOICE& choice)
{
    BACKUP_SCHEDULE3& request = choice.request;
    const tagPLAYDATAINFO& data = m_pPlayThread->GetCurrentPlayDataInfo();
    request.siteSUID = data.siteSUID;
    request.nSourceKind = data.nSourceKind;
    std::memset(request.szDataPath, 0, sizeof request.szDataPath);
    std::memcpy(
        request.szDataPath, data.szDataPath,
        strnlen(data.szDataPath, std::min(sizeof data.szDataPath, sizeof request.szDataPath - 1)));
    const CQTime start(request.nStartDay, request.nStartCSec);
    const CQTime end(request.nEndDay, request.nEndCSec);
    long startBias = 0, endBias = 0;
    if (m_pPlayThread->GetTimeZone(start, end, &startBias, &endBias) != 0)
        return;
    request.nZoneValue[0] = int32_t(startBias);
    request.nZoneValue[1] = int32_t(endBias);
    const BOOL bPlainText = g_strLanguageFile.CompareNoCase(kOwnEncodingLanguage) != 0;
    // The kind of the backup the station's thread runs decides what its end does: a site's
    // backup chosen meanwhile does not change it.
    if (m_pBackupLink->StartStationBackup(
            m_hWnd, data, m_pPlayThread->GetQSiteInformation(), bPlainText, request,
            choice.nKind == CSaveBackupLink::KIND_AVI ? &choice : nullptr))
        m_nCdToolOption = choice.nKind;
}

void CMainDlg::SavePicture(const BACKUP_SCHEDULE3& request)
{
    CVideoViewDlg* view = nullptr;
    const int tile = SelectedPictureTile(&view);
    if (tile < 0)
        return;
    WaitWithMessagePump(kBeforeOptionsMs);
    CImageOutputOptionsDlg options(
        CImageOutputOptionsDlg::MODE_OSD | CImageOutputOptionsDlg::MODE_OTHER, this);
    if (options.DoModal() != IDOK)
        return;
    const int osd = options.GetOptions(CImageOutputOptionsDlg::GROUP_OSD).nOptions;
    const int other = options.GetOptions(CImageOutputOptionsDlg::GROUP_OTHER).nOptions;
    const CString drive = DriveRoot(request);
    if (drive.IsEmpty())
        return;
    const CTime time = view->GetTileTime(tile);
    const CString name = SavedPictureName(time, tile);
    CString frameInfo;
    if (osd & CImageOutputOptionsDlg::OSD_FRAME_INFO)
        frameInfo.Format("%s %s-%s-%2d", view->FormatTileTitle(tile, FALSE).GetString(),
                         time.Format("%Y/%m/%d").GetString(), time.Format("%H:%M:%S").GetString(),
                         view->m_nLastIndexValue.load());
    const CString note = (osd & CImageOutputOptionsDlg::OSD_WATERMARK)
                             ? CLangManager::LoadString("_IDS_WATERMARKED")
                             : CString();
    const CString tempFolder = CString(GetWorkingFolder().c_str()) + "\\tempData\\";
    ::CreateDirectory(tempFolder, nullptr);
    const CString temp = tempFolder + name;

    SIZE size{0, 0};
    view->GetTilePicture(tile, &size);
    SIZE scale{m_rcEnlarged.right, m_rcEnlarged.bottom};
    const BYTE* picture = view->GetZoomedPicture(tile, &size, &scale, TRUE);
    // A copy: the view's zoom buffer is made anew by its next caller.
    const std::vector<BYTE> yuv = CopyPicture(picture, size);
    const auto exportTo = [&](const CString& strNote)
    {
        CStillImageExporter exporter;
        CDC* pDC = m_hWnd ? GetDC() : nullptr;
        const BOOL ok =
            !yuv.empty() &&
            exporter.Export(yuv.data(), size.cx, size.cy, m_rcEnlarged.right, m_rcEnlarged.bottom,
                            CStillImageExporter::MODE_JPEG, temp, frameInfo, strNote, pDC, nullptr);
        if (pDC)
            ReleaseDC(pDC);
        return ok;
    };
    if (!exportTo(note))
    {
        ::DeleteFile(temp);
        return;
    }
    const CString target = FreeSaveTarget(drive + name);
    if (other & CImageOutputOptionsDlg::OTHER_COPY_CHECKER)
        CopyWatermarkChecker(drive);
    const char letter = drive[0];
    if (CanCopyToDrive(letter, temp))
    {
        // A picture whose mark could not be made must not say it is marked.
        if (!WatermarkFile(temp) && !note.IsEmpty())
            exportTo(CString());
        CopyOver(temp, target);
    }
    ::DeleteFile(temp);
}

void CMainDlg::OnPrint()
{
    CVideoViewDlg* view = nullptr;
    const int tile = SelectedPictureTile(&view);
    if (!m_pPlayThread || !m_pPlayThread->IsPossibleTimeChange() || tile < 0)
        return;
    CImageOutputOptionsDlg options(CImageOutputOptionsDlg::MODE_OSD, this);
    INT_PTR answer;
    {
        // The search window steps back while the options are asked; without one, the console
        // and its Print button do.
        CWnd* search = m_pSearchDlg && m_pSearchDlg->m_hWnd ? m_pSearchDlg.get() : nullptr;
        CTopMostRestore behind(search ? search : this);
        CWnd* print = search ? nullptr : ConsoleButton(kPrintButton);
        if (print)
            print->EnableWindow(FALSE);
        answer = options.DoModal();
        if (print)
            print->EnableWindow(TRUE);
    }
    if (answer != IDOK)
        return;
    const int osd = options.GetOptions(CImageOutputOptionsDlg::GROUP_OSD).nOptions;
    const BOOL bFrameInfo = (osd & CImageOutputOptionsDlg::OSD_FRAME_INFO) != 0;

    SIZE size{0, 0};
    view->GetTilePicture(tile, &size);
    const SIZE target{m_rcEnlarged.right, m_rcEnlarged.bottom};
    SIZE scale = target;
    const BYTE* picture = view->GetZoomedPicture(tile, &size, &scale, TRUE);
    const std::vector<BYTE> yuv = CopyPicture(picture, size);
    if (yuv.empty())
        return;

    const CString tileTime = view->FormatTileTime(tile, FALSE);
    CString cameraTitle;
    const CString site = PrintSiteText(&cameraTitle, tile);
    CString caption;
    if (bFrameInfo && ConnectedSession())
    {
        caption = view->FormatTileTitle(tile, FALSE);
        if (!(target.cx == kSmallWidth && target.cy == kSmallHeight))
            caption += tileTime;
    }
    else if (bFrameInfo && !site.IsEmpty())
    {
        if (!cameraTitle.IsEmpty())
            caption.Format("C%.2d[%s]", tile + 1, cameraTitle.GetString());
        else
            caption.Format("C%.2d", tile + 1);
        if (target.cx > kSmallWidth && target.cy > kSmallHeight)
            caption += tileTime;
    }
    CString camera;
    camera.Format(" %.2d", tile + 1);
    const CString texts[CStillImageExporter::PRINT_TEXTS] = {site, tileTime, camera, CString()};
    const CString note = (osd & CImageOutputOptionsDlg::OSD_WATERMARK)
                             ? CLangManager::LoadString("_IDS_WATERMARKED")
                             : CString();
    {
        CTopMostRestore search(m_pSearchDlg.get());
        view->EnableWindow(FALSE);
        CStillImageExporter exporter;
        CDC* pDC = m_hWnd ? GetDC() : nullptr;
        exporter.Export(yuv.data(), size.cx, size.cy, target.cx, target.cy,
                        CStillImageExporter::MODE_PRINT, nullptr, caption, note, pDC, texts);
        if (pDC)
            ReleaseDC(pDC);
        view->EnableWindow(TRUE);
    }
    if (CSkinButton* print = ConsoleButton(kPrintButton))
        print->ReleasePress();
}
