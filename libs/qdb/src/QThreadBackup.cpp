/*
 * Runs a backup on a thread of its own. Init stores the source, StartBackup the schedule, and the
 * thread then goes through Run and Backup to BackupToMedia, or to BackupToAvi when extra data was
 * given. A media backup copies the files the source lists, adds the schedule and flushes it all to
 * the medium. StopBackup only raises a flag, which the copy loops look at between pieces. Failure
 * text, shortage, synced files and source factory are shared with callers under m_lock; window
 * messages tell the owner of start and end.
 */
#include "qdb/QThreadBackup.h"

#include "afx/SingleLock.h"
#include "qdb/BackupDataSetSource.h"
#include "qdb/QUtil.h"
#include "setup/PrivateFile.h"
#include "win/File.h"
#include "win/Message.h"
#include "win/Path.h"
#include "win/Sync.h"
#include "win/WinError.h"

#include "QdbTrace.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// A copy asks whether to stop after each piece this long.
constexpr size_t kCopyPiece = 8u * 1024 * 1024;
// Plain writes go through a buffer of their own: a smaller piece is enough.
constexpr size_t kWritePiece = 1024 * 1024;
// Where a drive keeps its backup data sets: "<drive>:\Qdb\BACKUP\<site id>".
constexpr char kBackupFolder[] = "\\Qdb\\BACKUP\\";
constexpr char kScheduleFile[] = "BackupSchedule.dat";
constexpr char kSiteInfoFile[] = "qsinfo.qif";

// Closes its descriptor at the end of the scope. Not copyable, as two owners would close the same
// number twice; -1 stands for a failed open and is left alone.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Asks the kernel to start writing a piece just copied, without waiting: the medium then writes
// while the next pieces are read, and the wait at the end is short. A file system that cannot
// is flushed at the end all the same.
void StartWriting(int out, int64_t offset, ssize_t n)
{
    sync_file_range(out, off64_t(offset), off64_t(n), SYNC_FILE_RANGE_WRITE);
}

// Day in the upper half, centiseconds in the lower: day 2 and 100 give 2 * 2^32 + 100 =
// 8589934692. The casts to 32 bits come first, or a negative lower part would spread its sign over
// the day.
uint64_t PackTime(const CQTime& t)
{
    return uint64_t(uint32_t(t.GetTotalDay())) << 32 | uint32_t(t.GetCSecPDay());
}
} // namespace

// A manual-reset event, not set at first: once StopBackup sets it, it stays set until the next
// StartBackup.
CQThreadBackup::CQThreadBackup(void* /*pArg*/) : m_hStop(CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
    // The source used unless SetSourceFactory replaces it. A null result makes BackupToMedia fail
    // with unreadable data.
    m_sourceFactory = [](const tagBACKUP_SOURCE& source) -> std::unique_ptr<IBackupFrameSource>
    {
        auto pSource = std::make_unique<CBackupDataSetSource>();
        if (!pSource->Open(source, source.pSiteInfo))
            return nullptr;
        return pSource;
    };
}

CQThreadBackup::~CQThreadBackup()
{
    // The thread uses this object's members and the stop event, so it must be over before either
    // goes away.
    StopAndWait();
    CloseHandle(m_hStop);
}

void CQThreadBackup::StopAndWait()
{
    StopBackup();
    // Also waited on when no backup was ever started, so the end event has to be set while no
    // thread runs.
    WaitForSingleObject(GetEndEvent(), INFINITE);
}

BOOL CQThreadBackup::Init(HWND hOwner, void* /*pFileTransferClient*/, void* /*pConstitution*/,
                          void* /*pIndexManager*/, LPCSTR pszDataPath, const GUID& siteSUID,
                          int nSourceKind, const CQIFManager* pSiteInfo, int nTextFlag)
{
    // Refused during a backup, because the thread reads the members set below without a lock.
    if (m_bProcess || !pszDataPath)
        return FALSE;
    m_hOwner = hOwner;
    m_strSourceFolder = pszDataPath;
    m_siteSUID = siteSUID;
    m_nSourceKind = nSourceKind;
    // A copy, so the caller's object may go away after Init; OpenSource hands out a pointer to
    // this member.
    m_siteInfo = pSiteInfo ? *pSiteInfo : CQIFManager();
    m_nTextFlag = nTextFlag;
    m_bInit = true;
    return TRUE;
}

BOOL CQThreadBackup::StartBackup(const BACKUP_SCHEDULE3& schedule, const tagBACKUP_DATA_EX* pDataEx,
                                 std::vector<BYTE> compressorState)
{
    if (!m_bInit || m_bProcess)
        return FALSE;
    // The last run may still be returning after its end notice.
    WaitForSingleObject(GetEndEvent(), INFINITE);
    m_schedule = schedule;
    m_bAvi = pDataEx != nullptr;
    m_dataEx = pDataEx ? *pDataEx : tagBACKUP_DATA_EX{};
    m_compressorState = std::move(compressorState);
    m_nPassCount = 1;
    m_nPassCurrent = 1;
    SetCurrentTime(CQTime(schedule.nStartDay, schedule.nStartCSec));
    // An empty text clears the error of the previous run and writes no trace.
    SetFailure({});
    m_nBackupType = m_bAvi ? BACKUP_TYPE_AVI : BACKUP_TYPE_MEDIA;
    // Both stop signals are cleared before the thread exists; one left from the last run would end
    // the new one at its first check.
    m_bExit = FALSE;
    ResetEvent(m_hStop);
    // Set before the thread is made: Run clears it at its end, and a short run could finish before
    // a later assignment, which would then leave the object busy for good.
    m_bProcess = TRUE;
    if (!CreateQThread(nullptr, 0))
    {
        m_bProcess = FALSE;
        return FALSE;
    }
    return TRUE;
}

void CQThreadBackup::StopBackup()
{
    m_bExit = TRUE;
    SetEvent(m_hStop);
}

void CQThreadBackup::GetTimeFrameCurrent(CQTime* pTime) const
{
    if (!pTime)
        return;
    // Read once, so that day and centiseconds come from the same SetCurrentTime.
    const uint64_t packed = m_currentTime;
    pTime->SetTime(LONG(uint32_t(packed >> 32)), LONG(uint32_t(packed)));
}

void CQThreadBackup::SetCurrentTime(const CQTime& time)
{
    m_currentTime = PackTime(time);
}

std::string CQThreadBackup::GetLastError() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_failure;
}

std::vector<std::string> CQThreadBackup::GetSyncedFiles() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_synced;
}

void CQThreadBackup::SetFailure(std::string why)
{
    if (!why.empty())
        QdbTrace("backup failed: %s", why.c_str());
    CSingleLock lock(&m_lock, TRUE);
    m_failure = std::move(why);
}

void CQThreadBackup::SetSourceFactory(BackupSourceFactory factory)
{
    CSingleLock lock(&m_lock, TRUE);
    m_sourceFactory = std::move(factory);
}

DWORD CQThreadBackup::Run()
{
    if (m_hProgressWnd)
        PostMessage(m_hProgressWnd, WM_BACKUP_PROGRESS, BACKUP_PROGRESS_STARTED, 0);
    if (m_hOwner)
        PostMessage(m_hOwner, WM_BACKUP_NOTICE, BACKUP_NOTICE_SOURCE, BACKUP_NOTICE_STARTS);
    SetState(BACKUP_STATE_START);
    int nState = Backup();
    // A stop request outranks done and no data, but not a failure: the owner still learns that a
    // copy failed.
    if (m_bExit && nState != BACKUP_STATE_COPY_FAIL)
        nState = BACKUP_STATE_STOPPED;
    m_nLastState = nState;
    // Fail has already reported this state through OnStateChange; a second call would announce the
    // failure twice.
    if (nState != BACKUP_STATE_COPY_FAIL)
        SetState(nState);
    if (m_hProgressWnd)
        PostMessage(m_hProgressWnd, WM_BACKUP_PROGRESS, BACKUP_PROGRESS_DONE, 0);
    // Cleared before the owner is told, so that a handler of these messages can start the next
    // backup. StartBackup then waits for this thread to return.
    m_bProcess = FALSE;
    if (m_hOwner)
    {
        PostMessage(m_hOwner, WM_BACKUP_NOTICE, BACKUP_NOTICE_SOURCE, BACKUP_NOTICE_STOPS);
        PostMessage(m_hOwner, WM_BACKUP_STATE, WPARAM(nState), LPARAM(m_nBackupType.load()));
    }
    return 0;
}

int CQThreadBackup::Backup()
{
    return m_bAvi ? BackupToAvi() : BackupToMedia();
}

int CQThreadBackup::OnStateChange(int /*nState*/)
{
    return 0;
}

int CQThreadBackup::OnBackupHook(void* /*pArg*/)
{
    return 0;
}

// Copies nothing and reports success, so BackupToMedia carries on; FALSE from here would end the
// backup as failed.
BOOL CQThreadBackup::CopySiteInfoFile(char** /*ppszDestination*/)
{
    return TRUE;
}

const char* CQThreadBackup::StateToString(int nState)
{
    switch (nState)
    {
        case BACKUP_STATE_IDLE:
            return "idle";
        case BACKUP_STATE_START:
            return "started";
        case BACKUP_STATE_COPYING:
            return "copying";
        case BACKUP_STATE_DONE:
            return "done";
        case BACKUP_STATE_STOPPED:
            return "stopped";
        case BACKUP_STATE_COPY_FAIL:
            return "copy failed";
        case BACKUP_STATE_NO_DATA:
            return "no data";
        default:
            return "unknown";
    }
}

int CQThreadBackup::SetState(int nState)
{
    m_nLastState = nState;
    return OnStateChange(nState);
}

int CQThreadBackup::Fail(std::string why)
{
    // The text is stored before the state is announced, so OnStateChange can already fetch it with
    // GetLastError. The state is returned so that callers can write "return Fail(...)".
    SetFailure(std::move(why));
    m_nLastState = BACKUP_STATE_COPY_FAIL;
    OnStateChange(BACKUP_STATE_COPY_FAIL);
    return BACKUP_STATE_COPY_FAIL;
}

std::unique_ptr<IBackupFrameSource> CQThreadBackup::OpenSource()
{
    tagBACKUP_SOURCE source;
    source.dataPath = m_strSourceFolder;
    source.siteSUID = m_siteSUID;
    source.nSourceKind = m_nSourceKind;
    source.pSiteInfo = &m_siteInfo;
    source.start = CQTime(m_schedule.nStartDay, m_schedule.nStartCSec);
    source.end = CQTime(m_schedule.nEndDay, m_schedule.nEndCSec);
    // A media backup asks for all 32 camera bits; an AVI backup takes the choice from the
    // schedule.
    source.dwCameraMask = m_bAvi ? GetBackupAviOption(m_schedule).dwCameraMask : 0xFFFFFFFFu;
    BackupSourceFactory factory;
    {
        // Only the copy is made under the lock. The factory runs outside it, so opening a slow
        // source does not hold up callers of GetLastError.
        CSingleLock lock(&m_lock, TRUE);
        factory = m_sourceFactory;
    }
    return factory ? factory(source) : nullptr;
}

// The destination of a time backup: the backup data set folder of the schedule's first medium.
bool CQThreadBackup::MediaFolder(std::string& designPath) const
{
    const tagBACKUP_MEDIA& medium = m_schedule.media[0];
    const char letter = medium.szDrive[0];
    // Exactly a letter and a colon: "E:" becomes "E:\Qdb\BACKUP\" plus the site id, while "E:\" or
    // an empty drive is refused.
    if (!std::isalpha(static_cast<unsigned char>(letter)) || medium.szDrive[1] != ':' ||
        medium.szDrive[2] != '\0')
        return false;
    designPath = std::string(1, letter) + ":" + kBackupFolder +
                 std::string(CQUtil::SUIDToString(m_siteSUID));
    return true;
}

int CQThreadBackup::BackupToMedia()
{
    {
        // Cleared at the start, so a shortage noted by an earlier media backup is not taken for
        // one of this run.
        CSingleLock lock(&m_lock, TRUE);
        m_shortage = MediumShortage{};
    }
    std::string destination;
    if (!MediaFolder(destination))
        return Fail("the schedule names no drive");
    const std::string nativeDestination = win::NativePath(destination);
    if (!win::MakeFolders(nativeDestination))
        return Fail("cannot create " + nativeDestination);
    std::unique_ptr<IBackupFrameSource> pSource = OpenSource();
    if (!pSource)
        return Fail("the recorded data cannot be read");
    const std::vector<tagBACKUP_FILE> files = pSource->GetFiles();
    if (files.empty())
        return BACKUP_STATE_NO_DATA;
    SetState(BACKUP_STATE_COPYING);
    std::vector<std::string> written;
    const int nResult = CopyFiles(files, nativeDestination, written);
    if (nResult != BACKUP_STATE_DONE)
        return nResult;
    if (m_bExit)
        return BACKUP_STATE_STOPPED;
    // A writable, zero-terminated copy, because CopySiteInfoFile takes a char** and not a string.
    std::vector<char> path(destination.begin(), destination.end());
    path.push_back('\0');
    char* pszDestination = path.data();
    // Without the site's information the data set cannot be searched: not a backup.
    if (!CopySiteInfoFile(&pszDestination))
        return Fail("the site information could not be copied");
    // The data set is searched by it: it reaches the medium with the rest.
    const std::string siteInfo = nativeDestination + "/" + kSiteInfoFile;
    // Listed only if it is there: SyncFiles fails on a path it cannot open.
    if (std::error_code error; fs::exists(siteInfo, error))
        written.push_back(siteInfo);
    // The data set says what it holds; network passwords stay out of it.
    BACKUP_SCHEDULE3 record = m_schedule;
    for (tagBACKUP_MEDIA& medium : record.media)
        std::memset(medium.szPassword, 0, sizeof medium.szPassword);
    // Added before it is saved, so that written.back() names the file here and SyncFiles flushes
    // it later.
    written.push_back(nativeDestination + "/" + kScheduleFile);
    if (!setup::SavePrivateFile(written.back(), &record, sizeof record))
        return Fail("the schedule could not be written");
    // Done means on the medium: a removable drive may be taken out as soon as it is said. The
    // copies went to the medium while later ones were made; here the backup waits for the rest.
    if (!SyncFiles(nativeDestination, written))
        return Fail("the backup could not be written to the medium");
    {
        // Published after the flush has succeeded, so GetSyncedFiles does not name files of this
        // run that may not have reached the medium.
        CSingleLock lock(&m_lock, TRUE);
        m_synced = written;
    }
    SetCurrentTime(CQTime(m_schedule.nEndDay, m_schedule.nEndCSec));
    return BACKUP_STATE_DONE;
}

int CQThreadBackup::CopyFiles(const std::vector<tagBACKUP_FILE>& files,
                              const std::string& nativeDestination,
                              std::vector<std::string>& written)
{
    const CQTime start(m_schedule.nStartDay, m_schedule.nStartCSec);
    for (const tagBACKUP_FILE& file : files)
    {
        if (m_bExit)
            return BACKUP_STATE_STOPPED;
        // A file may begin before the requested time: with a start at 10:00 and a file from 9:50,
        // the progress shows 10:00.
        SetCurrentTime(std::max(file.first, start));
        const std::string target =
            nativeDestination + "/" + fs::path(file.path).filename().string();
        std::error_code error;
        // A file skipped here is not added to written, so it is neither flushed nor named by
        // GetSyncedFiles.
        if (!m_schedule.byOverwrite && fs::exists(target, error))
            continue; // kept as it was
        std::string why;
        // Reset for each file, so the test for a full medium below sees only an error of this
        // copy.
        m_nCopyError = 0;
        if (!CopyOneFile(file.path, target, why))
        {
            // A stopped copy also returns false; without this check a stop by the user would be
            // reported as a failure.
            if (m_bExit)
                return BACKUP_STATE_STOPPED;
            if (m_nCopyError == ENOSPC || m_nCopyError == EDQUOT)
                NoteMediumFull(files, size_t(&file - files.data()), nativeDestination);
            return Fail(why);
        }
        written.push_back(target);
    }
    return BACKUP_STATE_DONE;
}

void CQThreadBackup::NoteMediumFull(const std::vector<tagBACKUP_FILE>& files, size_t nFirstLeft,
                                    const std::string& nativeDestination)
{
    MediumShortage shortage;
    shortage.bFull = true;
    // The failed file counts in full, as its partial copy was removed: with files of 4, 3 and 2 GB
    // and a failure at the second, 5 GB are needed. A file whose size cannot be read adds nothing.
    for (size_t i = nFirstLeft; i < files.size(); ++i)
    {
        std::error_code error;
        const uintmax_t size = fs::file_size(files[i].path, error);
        if (!error)
            shortage.nNeeded += size;
    }
    // Measured once the partial file is gone: what the medium really has.
    struct statvfs medium
    {
    };
    // Blocks open to ordinary users times the fragment size: 1000 blocks of 4096 bytes are 4096000
    // bytes. Widened first, so the product is made in 64 bits.
    if (statvfs(nativeDestination.c_str(), &medium) == 0)
        shortage.nFree = uint64_t(medium.f_bavail) * medium.f_frsize;
    CSingleLock lock(&m_lock, TRUE);
    m_shortage = shortage;
}

// Either pointer may be null. On FALSE neither target is written.
BOOL CQThreadBackup::GetMediumShortage(uint64_t* pNeeded, uint64_t* pFree) const
{
    CSingleLock lock(&m_lock, TRUE);
    if (!m_shortage.bFull)
        return FALSE;
    if (pNeeded)
        *pNeeded = m_shortage.nNeeded;
    if (pFree)
        *pFree = m_shortage.nFree;
    return TRUE;
}

bool CQThreadBackup::SyncFiles(const std::string& folder, const std::vector<std::string>& files)
{
    for (const std::string& path : files)
    {
        Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.fd < 0 || fdatasync(file.fd) != 0)
            return false;
    }
    // The folder is flushed too: fdatasync covers a file's content, but the names made by the
    // renames live in the directory.
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.fd >= 0 && fsync(dir.fd) == 0;
}

// Copies beside the target and renames, so a stopped or failed copy leaves no half file.
bool CQThreadBackup::CopyOneFile(const std::string& from, const std::string& to, std::string& why)
{
    const std::string temporary = to + ".part";
    bool ok = false;
    {
        Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
        Fd out(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (in.fd < 0 || out.fd < 0)
        {
            why = "cannot open " + (in.fd < 0 ? from : temporary) + ": " + std::strerror(errno);
            // The temporary file may have been created even though the source did not open.
            unlink(temporary.c_str());
            return false;
        }
        ok = CopyContent(in.fd, out.fd, why);
        if (!ok && why.empty())
        {
            m_nCopyError = errno;
            why = "cannot write " + temporary + ": " + std::strerror(errno);
        }
    }
    // Within one folder the rename replaces an older target in a single step; until then that
    // target is untouched.
    if (ok && rename(temporary.c_str(), to.c_str()) != 0)
    {
        why = "cannot rename " + temporary + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

// First of three ways to copy, each falling back to the next: copy_file_range, sendfile, then read
// and write. All of them move the descriptors' own file positions, so a fallback goes on where the
// last one stopped. The offset is carried along only to tell StartWriting which piece is new.
bool CQThreadBackup::CopyContent(int in, int out, std::string& why)
{
    for (int64_t offset = 0;;)
    {
        if (m_bExit)
        {
            why = "stopped";
            return false;
        }
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, kCopyPiece, 0);
        if (n == 0)
            return true;
        if (n > 0)
        {
            StartWriting(out, offset, n);
            offset += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        // These four say that the call does not work for this pair of files, not that the medium
        // failed; any other error ends the copy.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
        {
            m_nCopyError = errno;
            why = std::string("copy failed: ") + std::strerror(errno);
            return false;
        }
        return CopyBySendfile(in, out, offset, why);
    }
}

bool CQThreadBackup::CopyBySendfile(int in, int out, int64_t offset, std::string& why)
{
    for (;;)
    {
        if (m_bExit)
        {
            why = "stopped";
            return false;
        }
        const ssize_t n = sendfile(out, in, nullptr, kCopyPiece);
        if (n == 0)
            return true;
        if (n > 0)
        {
            StartWriting(out, offset, n);
            offset += n;
        }
        // A medium whose files take no spliced writes: plain writes.
        if (n < 0 && (errno == EINVAL || errno == ENOSYS))
            return CopyByWrite(in, out, offset, why);
        if (n < 0 && errno != EINTR)
        {
            m_nCopyError = errno;
            why = std::string("copy failed: ") + std::strerror(errno);
            return false;
        }
    }
}

bool CQThreadBackup::CopyByWrite(int in, int out, int64_t offset, std::string& why)
{
    std::vector<char> piece(kWritePiece);
    for (;;)
    {
        if (m_bExit)
        {
            why = "stopped";
            return false;
        }
        const ssize_t n = read(in, piece.data(), piece.size());
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            m_nCopyError = errno;
            why = std::string("read failed: ") + std::strerror(errno);
            return false;
        }
        // A write may take less than it was given: if 1000000 of 1048576 bytes went out, the next
        // round writes the remaining 48576 from there.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = write(out, piece.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                // A write of 0 bytes sets no errno. It is taken as a full medium, which makes
                // CopyFiles note the shortage.
                m_nCopyError = w < 0 ? errno : ENOSPC;
                why = std::string("copy failed: ") + std::strerror(m_nCopyError);
                return false;
            }
            done += w;
        }
        StartWriting(out, offset, n);
        offset += n;
    }
}
