// The backup thread: copies a period of recorded data to a medium (a folder on a drive) or
// writes it as an AVI file, reporting its start and end to a progress window and its states to
// the owner. One object serves many backups, one at a time; a subclass adds the warnings and the
// site information copy (OnStateChange, CopySiteInfoFile).
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "setup/BackupRecords.h"
#include "tools/QThread.h"
#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Sent to the progress window: wparam BACKUP_PROGRESS_STARTED or BACKUP_PROGRESS_DONE.
constexpr UINT WM_BACKUP_PROGRESS = 0x500;
// Posted to the owner window when a backup ends: wparam the last state, lparam the backup type.
constexpr UINT WM_BACKUP_STATE = 0x502;
// Posted to the owner window as a backup starts (lparam BACKUP_NOTICE_STARTS) and as it ends
// (BACKUP_NOTICE_STOPS), wparam BACKUP_NOTICE_SOURCE: the console runs its backup animation
// meanwhile, from which the operator opens the progress window.
constexpr UINT WM_BACKUP_NOTICE = 0x2215;
constexpr WPARAM BACKUP_NOTICE_SOURCE = 101;
constexpr LPARAM BACKUP_NOTICE_STARTS = 1011;
constexpr LPARAM BACKUP_NOTICE_STOPS = 1012;

enum : WPARAM
{
    BACKUP_PROGRESS_STARTED = 1,
    BACKUP_PROGRESS_DONE = 2,
};

// States a backup passes through (OnStateChange).
enum : int
{
    BACKUP_STATE_IDLE = 0,
    BACKUP_STATE_START = 1,
    BACKUP_STATE_COPYING = 2,
    BACKUP_STATE_DONE = 3,
    BACKUP_STATE_STOPPED = 4,
    BACKUP_STATE_COPY_FAIL = 5,
    BACKUP_STATE_NO_DATA = 6,
};

// What GetBackupType answers.
enum : int
{
    BACKUP_TYPE_NONE = 0,
    BACKUP_TYPE_MEDIA = 1, // time backup to a medium
    BACKUP_TYPE_AVI = 2,
};

struct IcEncoderChoice;

// One file of a data set that a time backup copies as it lies, and the time its frames begin.
struct tagBACKUP_FILE
{
    std::string path; // Linux path
    CQTime first;
};

// The recorded data a backup reads: frames of the chosen cameras in one period, in time order,
// and the files that hold them.
class IBackupFrameSource
{
public:
    virtual ~IBackupFrameSource() = default;
    // 0 with the next frame, BACKUP_SOURCE_END after the last one, another value on a read error.
    virtual int ReadNext(std::unique_ptr<CQFrame2>& frame) = 0;
    // The files of the data set that hold the period, in the order to copy them.
    virtual std::vector<tagBACKUP_FILE> GetFiles() = 0;
};
constexpr int BACKUP_SOURCE_END = -1;

// Where the data of a backup comes from, as the played data gives it.
struct tagBACKUP_SOURCE
{
    std::string dataPath; // the played data set's folder (design path)
    GUID siteSUID;
    int nSourceKind; // 1002 stored live pictures, 1003 backup data...
    const CQIFManager* pSiteInfo;
    CQTime start;
    CQTime end;
    DWORD dwCameraMask; // bit n for camera n (0-based)
};
using BackupSourceFactory =
    std::function<std::unique_ptr<IBackupFrameSource>(const tagBACKUP_SOURCE& source)>;

class CQThreadBackup : public CQThread
{
public:
    // pArg: not used, the design passes null.
    explicit CQThreadBackup(void* pArg = nullptr);
    // Stops a running backup and waits for it.
    ~CQThreadBackup() override;

    // UI thread, while no backup runs. The owner gets WM_BACKUP_NOTICE and WM_BACKUP_STATE;
    // pFileTransferClient is
    // kept for the site transfer the station does not make; pConstitution and pIndexManager are
    // the played source's (kept for sources that want them); dataPath the played data set's
    // folder; siteInfo the played site's information (copied); nTextFlag 0 for captions in the
    // traditional Chinese form. FALSE while a backup runs.
    BOOL Init(HWND hOwner, void* pFileTransferClient, void* pConstitution, void* pIndexManager,
              LPCSTR pszDataPath, const GUID& siteSUID, int nSourceKind,
              const CQIFManager* pSiteInfo, int nTextFlag);
    // UI thread. Starts the backup of a schedule: its first medium ("%c:") and period for a time
    // backup; with pDataEx an AVI backup to the path at offset 2524 of the cameras of the AVI
    // options (offset 2012). compressorState: the chosen compressor's state, which never goes
    // into the schedule. FALSE when a backup runs or Init was not called; a schedule that
    // cannot be carried out ends as BACKUP_STATE_COPY_FAIL (GetLastError says why).
    BOOL StartBackup(const BACKUP_SCHEDULE3& schedule, const tagBACKUP_DATA_EX* pDataEx,
                     std::vector<BYTE> compressorState = {});
    // Any thread: asks a running backup to stop and returns at once.
    void StopBackup();
    // Any thread: TRUE from StartBackup until the backup has ended.
    BOOL IsBackupProcess() const { return m_bProcess; }
    // Any thread: BACKUP_TYPE_... of the running or last backup.
    int GetBackupType() const { return m_nBackupType; }
    // UI thread: the window told of starts and ends (WM_BACKUP_PROGRESS).
    void SetProgressWindow(HWND hWnd) { m_hProgressWnd = hWnd; }
    // Any thread: time of the frame being copied.
    void GetTimeFrameCurrent(CQTime* pTime) const;
    // The schedule of the running or last backup (the progress window reads its period).
    const BACKUP_SCHEDULE3* ReferBackupSchedule() const { return &m_schedule; }
    // Any thread: the last state and, for a failed backup, why.
    int GetLastState() const { return m_nLastState; }
    // Any thread: the files the last time backup made sure were on its medium before it said
    // done (native paths).
    std::vector<std::string> GetSyncedFiles() const;
    // Any thread: TRUE when the last time backup failed on a full medium, with the bytes it
    // still needed and the bytes the medium had free (its partial file removed).
    BOOL GetMediumShortage(uint64_t* pNeeded, uint64_t* pFree) const;
    std::string GetLastError() const;

    // Tests and the console: how sources are opened (the default reads the data set of the
    // played folder).
    void SetSourceFactory(BackupSourceFactory factory);

    // The frame rate of AVI backups: a camera recording at full rate gets a frame per picture.
    static constexpr int AVI_FRAMES_PER_SECOND = 30;

    // Read directly by the progress window, without a lock: passes over the period and the
    // current one (from 1).
    std::atomic<int> m_nPassCount{1};
    std::atomic<int> m_nPassCurrent{1};

protected:
    DWORD Run() override;
    // Backup thread: one backup, by type; returns the final state.
    virtual int Backup();
    // Backup thread: tells the subclass of a state (BACKUP_STATE_...); the answer is not read.
    virtual int OnStateChange(int nState);
    // Backup thread: a hook the station leaves empty.
    virtual int OnBackupHook(void* pArg);
    // Backup thread: copies the site information file into the backup's folder (design path);
    // FALSE when it could not, which fails the backup (a data set without it cannot be
    // searched). The library copies nothing.
    virtual BOOL CopySiteInfoFile(char** ppszDestination);
    static const char* StateToString(int nState);

    // Any thread but the backup thread: stops a running backup and waits for its end. A
    // subclass's destructor calls it, so the run never calls into a part already gone.
    void StopAndWait();
    // Manual-reset, set by StopBackup: waits of the run include it.
    HANDLE GetBackupStopEvent() const { return m_hStop; }

    // The played data set's folder as given to Init (design path), and the owner window.
    std::string m_strSourceFolder;
    HWND m_hOwner = nullptr;

private:
    int BackupToMedia();
    int BackupToAvi();
    int SetState(int nState);
    // Records why, tells the subclass of the copy failure and gives that state.
    int Fail(std::string why);
    void SetFailure(std::string why);
    // Any thread: where the backup is (the AVI export's encoder tells it).
    void SetCurrentTime(const CQTime& time);
    std::unique_ptr<IBackupFrameSource> OpenSource();
    bool MediaFolder(std::string& designPath) const;
    // Copies the files into the folder, adding each one copied to `written`.
    int CopyFiles(const std::vector<tagBACKUP_FILE>& files, const std::string& nativeDestination,
                  std::vector<std::string>& written);
    // Waits until the files and the folder's names are on the medium; false when they cannot be.
    static bool SyncFiles(const std::string& folder, const std::vector<std::string>& files);
    // Keeps what a full medium lacked: the files from nFirstLeft on against its free space.
    void NoteMediumFull(const std::vector<tagBACKUP_FILE>& files, size_t nFirstLeft,
                        const std::string& nativeDestination);
    bool CopyOneFile(const std::string& from, const std::string& to, std::string& why);
    bool CopyContent(int in, int out, std::string& why);
    // Copies from the input's position; `offset` is where the output stands.
    bool CopyBySendfile(int in, int out, int64_t offset, std::string& why);
    // The same with plain reads and writes, for outputs that take no spliced writes.
    bool CopyByWrite(int in, int out, int64_t offset, std::string& why);

public:
    struct AviCamera; // a camera's stream of an AVI backup (the AVI writing's own helpers use it)
    struct AviExport; // what an AVI backup works with

private:
    int FindAviStreams(AviExport& avi);
    bool LookUpAviCameras(std::map<DWORD, std::pair<int, int>>& sizes);
    int WriteAvi(AviExport& avi);

    std::atomic<BOOL> m_bProcess{FALSE};
    std::atomic<int> m_nBackupType{BACKUP_TYPE_NONE};
    std::atomic<int> m_nLastState{BACKUP_STATE_IDLE};
    std::atomic<uint64_t> m_currentTime{0}; // day << 32 | centisecond
    HWND m_hProgressWnd = nullptr;
    bool m_bInit = false;
    GUID m_siteSUID{};
    int m_nSourceKind = 0;
    int m_nTextFlag = 1;
    CQIFManager m_siteInfo;
    BACKUP_SCHEDULE3 m_schedule{};
    bool m_bAvi = false;
    tagBACKUP_DATA_EX m_dataEx{};
    std::vector<BYTE> m_compressorState;
    HANDLE m_hStop;
    BackupSourceFactory m_sourceFactory;
    mutable CCriticalSection m_lock; // the failure, the synced files, the shortage, the factory
    std::string m_failure;
    std::vector<std::string> m_synced;
    struct MediumShortage
    {
        bool bFull = false;
        uint64_t nNeeded = 0;
        uint64_t nFree = 0;
    } m_shortage;
    // The errno of the last failed copy (backup thread).
    int m_nCopyError = 0;
};
