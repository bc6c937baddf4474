/*
 * Moves files and setup records between the station and a site as request and answer pairs. A
 * caller's thread goes through Transact, which notes the commands that may answer, sends the
 * request and waits on two events; OnReply, fed with the site's packets, matches them against
 * those commands, keeps the body and sets one event. m_csRequest lets one request run at a time,
 * and m_csReply guards the state both sides share. Downloads then write the body to a local file,
 * and uploads read one first or take a buffer. After CancelWait, Transact fails until SetLink is
 * called again.
 */
#include "session/SiteFileTransfer.h"

#include "afx/SingleLock.h"
#include "protocol/KeyValueText.h"
#include "session/ProtocolTimeout.h"
#include "session/ProtocolTrace.h"
#include "protocol/SiteCommands.h"
#include "session/SiteLink.h"
#include "setup/SetupRecords.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// Both refusals end any wait for data at once: the site answers a refused download with either.
constexpr std::initializer_list<int> kDownloadRefusals = {SITE_CMD_FILE_FAILED,
                                                          SITE_CMD_SETUP_PUT_FAILED};

// Largest local file an upload sends; a packet body may not be larger.
constexpr long kMaxUploadSize = 64L * 1024 * 1024;

bool IsSystemSetupFile(LPCSTR pszFileName)
{
    return strcasecmp(pszFileName, "SSYSTEM.DAT") == 0;
}

std::string Join(LPCSTR pszFolder, LPCSTR pszFileName)
{
    std::string path = pszFolder ? pszFolder : "";
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + pszFileName;
}

// `parts` and `sizes` must run in parallel. After the first failure no further part is written and
// Commit is not reached.
bool WriteWhole(const std::string& designPath, const std::vector<const void*>& parts,
                const std::vector<size_t>& sizes, bool bPrivate = false)
{
    win::AtomicFileWriter file;
    bool ok = bPrivate ? file.OpenPrivate(designPath) : file.Open(designPath);
    for (size_t i = 0; i < parts.size(); ++i)
        ok = ok && file.Write(parts[i], sizes[i]);
    return ok && file.Commit();
}

// Reads `size` bytes at `offset` (the rest of the file when size < 0). False when the file
// cannot be opened, is too large, or holds fewer bytes than asked for.
bool ReadLocal(const std::string& designPath, long offset, long size, std::vector<BYTE>& data)
{
    // A site's file copied here, or one the operator chose: a regular file only, never waited on.
    const win::RegularFile file(win::NativePath(designPath));
    const uint64_t length = file.GetSize();
    // Tested before the subtraction below, which would wrap for an offset past the end. From a
    // 100-byte file, offset 40 with a negative size gives 60 bytes, and a size of 70 is refused.
    if (!file.IsOpen() || offset < 0 || uint64_t(offset) > length)
        return false;
    if (size < 0)
        size = long(length - uint64_t(offset));
    if (size > kMaxUploadSize || uint64_t(offset) + uint64_t(size) > length)
        return false;
    data.resize(size_t(size));
    return size == 0 || file.ReadAt(data.data(), data.size(), uint64_t(offset));
}
} // namespace

// Makes one level only, so the parent must exist. A directory that is already there counts as
// success; a plain file of that name does not.
BOOL CSiteFileTransfer::CreateFolder(LPCSTR pszFolder)
{
    const std::string native = win::NativePath(pszFolder);
    struct stat st;
    return mkdir(native.c_str(), 0777) == 0 ||
           (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

CSiteFileTransfer::CSiteFileTransfer()
{
    m_hSuccess = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hFailure = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CSiteFileTransfer::~CSiteFileTransfer()
{
    CloseHandle(m_hSuccess);
    CloseHandle(m_hFailure);
}

namespace
{
// Per thread: a request runs and is judged on its caller's thread.
thread_local BOOL t_bLastRequestTimedOut = FALSE;
thread_local BOOL t_bLastRequestRefused = FALSE;
} // namespace

// Tells of this thread's latest request, whichever transfer object ran it, so it must be read
// before the thread makes another.
BOOL CSiteFileTransfer::LastRequestTimedOut()
{
    return t_bLastRequestTimedOut;
}

// Also TRUE when a reply had the wrong size or CancelWait ended the wait, since both set the
// failure event as a refusal does.
BOOL CSiteFileTransfer::LastRequestRefused()
{
    return t_bLastRequestRefused;
}

// The answer's body goes to pReply only on success; a failed send leaves both result flags FALSE.
// The reply lock is not held during the wait, since OnReply needs it to deliver the answer.
BOOL CSiteFileTransfer::Transact(int nCommand, const void* pPart1, int nLength1, const void* pPart2,
                                 int nLength2, std::initializer_list<int> success,
                                 std::initializer_list<int> failure, DWORD dwTimeout,
                                 std::vector<BYTE>* pReply, int nReplySize)
{
    t_bLastRequestTimedOut = FALSE;
    t_bLastRequestRefused = FALSE;
    // Held to the end, since the expected commands, the reply buffer and the events serve one
    // request at a time.
    CSingleLock requestLock(&m_csRequest, TRUE);
    {
        CSingleLock replyLock(&m_csReply, TRUE);
        if (m_bLinkClosed)
            return FALSE; // no reply can come
        // Set before the send, because the answer can arrive on another thread before Send
        // returns.
        m_successCommands.assign(success);
        m_failureCommands.assign(failure);
        m_nReplySize = nReplySize;
        m_reply.clear();
        ResetEvent(m_hSuccess);
        ResetEvent(m_hFailure);
    }

    DWORD dwWait = WAIT_FAILED;
    if (m_pLink && m_pLink->Send(nCommand, pPart1, nLength1, pPart2, nLength2, FALSE, nullptr) == 0)
    {
        const HANDLE events[2] = {m_hSuccess, m_hFailure};
        dwWait = WaitForMultipleObjects(2, events, FALSE, dwTimeout);
    }

    CSingleLock replyLock(&m_csReply, TRUE);
    m_successCommands.clear();
    m_failureCommands.clear();
    ResetEvent(m_hSuccess);
    ResetEvent(m_hFailure);
    const BOOL bOk = dwWait == WAIT_OBJECT_0;
    t_bLastRequestTimedOut = dwWait == WAIT_TIMEOUT;
    t_bLastRequestRefused = dwWait == WAIT_OBJECT_0 + 1;
    // The site may still answer, so OnReply is told to expect one stray reply, for as long again
    // as this request waited.
    if (dwWait == WAIT_TIMEOUT)
    {
        ++m_nLateReplies;
        m_dwLateSince = GetTickCount();
        m_dwLateWindow = dwTimeout;
    }
    if (bOk && pReply)
        pReply->swap(m_reply);
    m_reply.clear();
    return bOk;
}

// Lifts the closed mark that CancelWait set; without this call Transact would go on refusing
// requests.
void CSiteFileTransfer::SetLink(CSiteLink* pLink)
{
    CSingleLock replyLock(&m_csReply, TRUE);
    m_pLink = pLink;
    m_bLinkClosed = FALSE;
}

// Non-empty lists mean that a request is waiting; it is woken as failed at once. The mark also
// stops requests that have not begun yet.
void CSiteFileTransfer::CancelWait()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    m_bLinkClosed = TRUE;
    if (!m_successCommands.empty() || !m_failureCommands.empty())
    {
        m_successCommands.clear();
        m_failureCommands.clear();
        SetEvent(m_hFailure);
    }
}

BOOL CSiteFileTransfer::IsReply(int nCommand)
{
    switch (nCommand)
    {
        case SITE_CMD_FILE_DATA:
        case SITE_CMD_FILE_DATA_NO_CAPTURE:
        case SITE_CMD_FILE_FAILED:
        case SITE_CMD_FILE_PUT_OK:
        case SITE_CMD_PTZ_SPEC_DATA:
        case SITE_CMD_PTZ_SPEED_DATA:
        case SITE_CMD_SETUP_DATA:
        case SITE_CMD_SETUP_PUT_OK:
        case SITE_CMD_SETUP_PUT_FAILED:
            return TRUE;
        default:
            return FALSE;
    }
}

void CSiteFileTransfer::KeepReply(const void* pBody, int nSize)
{
    const BYTE* p = static_cast<const BYTE*>(pBody);
    m_reply.assign(p, p + (pBody && nSize > 0 ? nSize : 0));
}

// The caller holds m_csReply. Emptying the lists makes the first answer final: a second one finds
// nothing to match.
void CSiteFileTransfer::SignalSuccess()
{
    m_successCommands.clear();
    m_failureCommands.clear();
    SetEvent(m_hSuccess);
}

void CSiteFileTransfer::OnReply(int nCommand, const void* pBody, int nSize)
{
    CSingleLock replyLock(&m_csReply, TRUE);
    auto has = [nCommand](const std::vector<int>& v)
    { return std::find(v.begin(), v.end(), nCommand) != v.end(); };
    const bool bExpected = has(m_successCommands);
    if (m_nLateReplies > 0 && GetTickCount() - m_dwLateSince >= m_dwLateWindow)
        m_nLateReplies = 0; // the site never answered those
    const bool bWrongSize = bExpected && m_nReplySize >= 0 && nSize != m_nReplySize;
    // A stray reply is known by its wrong size or by no request waiting. If one is due and a speed
    // request that expects 16 bytes gets 12, the packet is dropped and the wait goes on; with none
    // due, the request fails at once.
    if ((bWrongSize || m_successCommands.empty()) && m_nLateReplies > 0)
    {
        --m_nLateReplies;
        TraceProtocolError("reply %d of %d bytes came after its request timed out; dropped",
                           nCommand, nSize);
    }
    else if (bWrongSize)
    {
        // A record of another size cannot be the one asked for: the request fails now rather
        // than when its time is up.
        TraceProtocolError("reply %d of %d bytes where %d were expected; request failed", nCommand,
                           nSize, m_nReplySize);
        m_successCommands.clear();
        m_failureCommands.clear();
        SetEvent(m_hFailure);
    }
    else if (bExpected)
    {
        KeepReply(pBody, nSize);
        SignalSuccess();
    }
    else if (has(m_failureCommands))
    {
        TraceProtocolError("request refused by the site with %d", nCommand);
        m_successCommands.clear();
        m_failureCommands.clear();
        SetEvent(m_hFailure);
    }
}

BOOL CSiteFileTransfer::SendUploadDone()
{
    return SendNoWait(SITE_CMD_FILE_PUT_OK, nullptr, 0);
}

// TRUE means only that the link took the packet; no answer is awaited.
BOOL CSiteFileTransfer::SendNoWait(int nCommand, const void* pPart2, int nLength2)
{
    return m_pLink && m_pLink->Send(nCommand, nullptr, 0, pPart2, nLength2, FALSE, nullptr) == 0;
}

BOOL IsPrivateSiteFile(LPCSTR pszFileName)
{
    // The setup passwords and the setup levels' rights.
    static const char* const kPrivate[] = {"DPassword.ini", "DPassword.dat", "PSUser1.Dat",
                                           "PSUser2.Dat"};
    for (const char* name : kPrivate)
        if (pszFileName && strcasecmp(pszFileName, name) == 0)
            return TRUE;
    return FALSE;
}

// Asks for the file, then writes the body under the same name in the folder. A FALSE return can
// also mean that the file came but could not be written, which the two result flags do not show.
BOOL CSiteFileTransfer::DownloadFile(LPCSTR pszFileName, LPCSTR pszFolder, int nSizeClass)
{
    // The name is checked first, so a refused name creates no folder.
    if (!pszFileName || !win::IsSafeName(pszFileName) || !CreateFolder(pszFolder))
    {
        // Nothing was asked: neither a refusal nor a silence to tell.
        t_bLastRequestTimedOut = t_bLastRequestRefused = FALSE;
        return FALSE;
    }
    const int nCommand = nSizeClass == FILE_CLASS_8192    ? SITE_CMD_FILE_GET_2000
                         : nSizeClass == FILE_CLASS_12288 ? SITE_CMD_FILE_GET_3000
                                                          : SITE_CMD_FILE_GET;
    std::vector<BYTE> data;
    if (!Transact(nCommand, pszFileName, static_cast<int>(strlen(pszFileName)) + 1, nullptr, 0,
                  {SITE_CMD_FILE_DATA, SITE_CMD_FILE_DATA_NO_CAPTURE}, kDownloadRefusals,
                  ProtocolTimeout(30000), &data))
        return FALSE;

    const std::string path = Join(pszFolder, pszFileName);
    if (nSizeClass == FILE_CLASS_4096 && IsSystemSetupFile(pszFileName))
    {
        // An older site sends only the body: the file gets the station's header and the body
        // as received, cut or zero-padded to its 420 bytes.
        tagSYSFILEHEADER header{};
        memcpy(header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
        header.nSize = kSystemSetupHeaderSize;
        tagSYSTEMSETUP body{};
        if (!data.empty())
            memcpy(&body, data.data(), std::min(data.size(), sizeof body));
        return WriteWhole(path, {&header, &body}, {sizeof header, sizeof body});
    }
    return WriteWhole(path, {data.data()}, {data.size()}, IsPrivateSiteFile(pszFileName));
}

// The first part is a zero-terminated text with the keys Version and FN, the second the file's
// bytes. Nothing but SITE_CMD_FILE_PUT_OK counts as success.
BOOL CSiteFileTransfer::SendUpload(LPCSTR pszFileName, const void* pData, int nLength,
                                   int nSizeClass)
{
    CKeyValueText kv;
    kv.SetString("Version", "1");
    kv.SetString("FN", pszFileName);
    std::string text;
    kv.Build(text);
    const int nCommand = nSizeClass == FILE_CLASS_4096 ? SITE_CMD_FILE_PUT_1000 : SITE_CMD_FILE_PUT;
    return Transact(nCommand, text.c_str(), static_cast<int>(text.size()) + 1, pData, nLength,
                    {SITE_CMD_FILE_PUT_OK}, {SITE_CMD_FILE_FAILED}, ProtocolTimeout(30000),
                    nullptr);
}

BOOL CSiteFileTransfer::UploadFile(LPCSTR pszFolder, LPCSTR pszFileName, int nSizeClass)
{
    if (!pszFileName || !win::IsSafeName(pszFileName))
        return FALSE;
    // The folder ends with a backslash; the name follows it directly.
    const std::string path = std::string(pszFolder ? pszFolder : "") + pszFileName;
    std::vector<BYTE> data;
    // The reverse of what DownloadFile does for such a site: the stored header is skipped and only
    // kOldSystemSetupBytes of the body are sent. A shorter file is refused by ReadLocal.
    const bool bOldSystemFile = nSizeClass == FILE_CLASS_4096 && IsSystemSetupFile(pszFileName);
    if (!ReadLocal(path, bOldSystemFile ? sizeof(tagSYSFILEHEADER) : 0,
                   bOldSystemFile ? kOldSystemSetupBytes : -1, data))
        return FALSE;
    return SendUpload(pszFileName, data.data(), static_cast<int>(data.size()), nSizeClass);
}

BOOL CSiteFileTransfer::UploadBuffer(const void* pData, int nLength, LPCSTR pszFileName,
                                     int nSizeClass)
{
    // Null data is accepted with length 0, which sends an empty second part.
    if (!pszFileName || !win::IsSafeName(pszFileName) || nLength < 0 || (!pData && nLength > 0))
        return FALSE;
    return SendUpload(pszFileName, pData, nLength, nSizeClass);
}

BOOL CSiteFileTransfer::DownloadPtzSpecs(LPCSTR pszFileName, LPCSTR pszFolder, BOOL bLongMask)
{
    if (!pszFileName || !win::IsSafeName(pszFileName) || !CreateFolder(pszFolder))
        return FALSE;
    const uint32_t dwMask = 0xFFFFFFFF;
    std::vector<BYTE> table;
    // bLongMask chooses whether 4 or 2 bytes of the mask go out. The reply must be exactly
    // PTZ_SPEC_TABLE_SIZE bytes, the least that CSiteContext::LoadPtzSpecFile accepts.
    if (!Transact(SITE_CMD_PTZ_SPEC_GET, nullptr, 0, &dwMask, bLongMask ? 4 : 2,
                  {SITE_CMD_PTZ_SPEC_DATA}, kDownloadRefusals, ProtocolTimeout(30000), &table,
                  PTZ_SPEC_TABLE_SIZE))
        return FALSE;
    const std::string path = Join(pszFolder, pszFileName);
    return WriteWhole(path, {table.data()}, {table.size()});
}

BOOL CSiteFileTransfer::RequestPtzSpeedInfo(int nCamera, int* pnSpeed1, int* pnSpeed2, int* pnMode)
{
    const uint16_t wCamera = static_cast<uint16_t>(nCamera);
    std::vector<BYTE> reply;
    if (!Transact(SITE_CMD_PTZ_SPEED_GET, nullptr, 0, &wCamera, sizeof wCamera,
                  {SITE_CMD_PTZ_SPEED_DATA}, kDownloadRefusals, ProtocolTimeout(3000), &reply, 16))
        return FALSE;
    int32_t values[3];
    // Transact has let through only a 16-byte reply, so the 12 bytes copied are there; the last 4
    // are not used.
    memcpy(values, reply.data(), sizeof values);
    if (pnSpeed1)
        *pnSpeed1 = values[0];
    if (pnSpeed2)
        *pnSpeed2 = values[1];
    if (pnMode)
        *pnMode = values[2];
    return TRUE;
}

// Returns TRUE whether or not the link took the step. The new speed is not reported here;
// RequestPtzSpeedInfo asks for the values.
BOOL CSiteFileTransfer::SpeedStep1(int nCamera, BOOL bUp)
{
    const uint16_t wCamera = static_cast<uint16_t>(nCamera);
    SendNoWait(bUp ? SITE_CMD_PTZ_SPEED1_UP : SITE_CMD_PTZ_SPEED1_DOWN, &wCamera, sizeof wCamera);
    return TRUE;
}

BOOL CSiteFileTransfer::SpeedStep2(int nCamera, BOOL bUp)
{
    const uint16_t wCamera = static_cast<uint16_t>(nCamera);
    SendNoWait(bUp ? SITE_CMD_PTZ_SPEED2_UP : SITE_CMD_PTZ_SPEED2_DOWN, &wCamera, sizeof wCamera);
    return TRUE;
}

// The body must be exactly nSize bytes long, or the request fails; `image` then keeps what it
// held. A negative nSize takes any length.
BOOL CSiteFileTransfer::RequestSetupImage(int nType, int nSize, std::vector<BYTE>& image)
{
    const int32_t type = nType;
    return Transact(SITE_CMD_SETUP_GET, nullptr, 0, &type, sizeof type, {SITE_CMD_SETUP_DATA},
                    kDownloadRefusals, ProtocolTimeout(30000), &image, nSize);
}

// The type goes ahead of the image as the first part; the length is not checked against the type.
BOOL CSiteFileTransfer::StoreSetupImage(int nType, const BYTE* pImage, int nLength)
{
    const int32_t type = nType;
    return Transact(SITE_CMD_SETUP_PUT, &type, sizeof type, pImage, nLength,
                    {SITE_CMD_SETUP_PUT_OK}, {SITE_CMD_SETUP_PUT_FAILED, SITE_CMD_FILE_FAILED},
                    ProtocolTimeout(30000), nullptr);
}
