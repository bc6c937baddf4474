// Files and setup records between the station and a site over the control link: downloads
// (400/405/407, answered 401/408 or 402), uploads (403/406, answered 404 or 402), setup records
// (833 answered 834, 835 answered 836 or 837), the PTZ specification table (610/611) and the
// PTZ speed levels (612/613).
//
// One request runs at a time per session: the request lock holds it from the send to the end of
// its wait. A reply counts only while a request waits for that very reply; anything else (a reply
// that came after its request gave up, a log write's acknowledgement) is dropped, so it can never
// complete or fail the next request.
#pragma once

#include "protocol/PtzSpecRecord.h"
#include "afx/CriticalSection.h"
#include "win/Sync.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

class CSiteLink;

// Size classes of a file transfer.
// Site files that hold secrets (setup passwords, rights): their local copies are their owner's
// alone (mode 0600). Any case of the name.
BOOL IsPrivateSiteFile(LPCSTR pszFileName);

constexpr int FILE_CLASS_4096 = 0x1000;
constexpr int FILE_CLASS_8192 = 0x2000;
constexpr int FILE_CLASS_12288 = 0x3000;

// Bytes of one PTZ specification record (the table's size is PTZ_SPEC_TABLE_SIZE).
constexpr int PTZ_SPEC_SIZE = int(sizeof(tagPTZSPEC));

class CSiteFileTransfer
{
public:
    CSiteFileTransfer();
    virtual ~CSiteFileTransfer();
    CSiteFileTransfer(const CSiteFileTransfer&) = delete;
    CSiteFileTransfer& operator=(const CSiteFileTransfer&) = delete;

    // A new connection: requests go out again.
    void SetLink(CSiteLink* pLink);
    // The link closed: the waiting request fails now, and every later one at once until the
    // next SetLink.
    void CancelWait();

    // Requests, on the caller's thread.
    BOOL DownloadFile(LPCSTR pszFileName, LPCSTR pszFolder, int nSizeClass);
    BOOL UploadFile(LPCSTR pszFolder, LPCSTR pszFileName, int nSizeClass);
    // Tells the site an upload is complete (404 without parts).
    BOOL SendUploadDone();
    BOOL UploadBuffer(const void* pData, int nLength, LPCSTR pszFileName, int nSizeClass);
    BOOL DownloadPtzSpecs(LPCSTR pszFileName, LPCSTR pszFolder, BOOL bLongMask);
    BOOL RequestPtzSpeedInfo(int nCamera, int* pnSpeed1, int* pnSpeed2, int* pnMode);
    BOOL SpeedStep1(int nCamera, BOOL bUp);
    BOOL SpeedStep2(int nCamera, BOOL bUp);
    // Reads one setup record's image of nSize bytes (833/834); FALSE on refusal or time-out.
    BOOL RequestSetupImage(int nType, int nSize, std::vector<BYTE>& image);
    // Stores one setup record's image (835, answered 836 or 837).
    BOOL StoreSetupImage(int nType, const BYTE* pImage, int nLength);
    // TRUE when the calling thread's last request of any session got no reply within its wait
    // (the site may still have done what it asked); FALSE after a reply, a refusal or a closed
    // link. Any thread.
    static BOOL LastRequestTimedOut();
    // TRUE when the calling thread's last request was answered with a refusal (a file the site
    // does not have, a record it does not take). Any thread.
    static BOOL LastRequestRefused();

    // The session thread's half: a reply of the file or setup protocol (401, 402, 404, 408,
    // 611, 613, 834, 836, 837), with its whole body (part 1 followed by part 2). Kept and
    // signalled only when the waiting request expects it; a refusal, or the expected reply
    // with a body of another size than the record asked for, fails the request at once.
    void OnReply(int nCommand, const void* pBody, int nSize);
    // TRUE for the commands OnReply takes.
    static BOOL IsReply(int nCommand);

    // Creates the last level of a folder; an existing one is fine.
    static BOOL CreateFolder(LPCSTR pszFolder);

    // The request lock, held (by CSingleLock) across several requests that belong together; it
    // is recursive. Other requests of the session that wait on events of their own take it too.
    CCriticalSection* GetRequestLock() { return &m_csRequest; }

private:
    // Under m_csReply (the session thread, from OnReply): keeps a copy of the expected reply.
    void KeepReply(const void* pBody, int nSize);
    // Under m_csReply: the request is answered; wakes the waiting requester.
    void SignalSuccess();
    // Sends a request and waits for one of the expected replies. On success the reply's body
    // is in `reply`. With nReplySize >= 0 a success reply of another size is not this
    // request's and is dropped.
    BOOL Transact(int nCommand, const void* pPart1, int nLength1, const void* pPart2, int nLength2,
                  std::initializer_list<int> success, std::initializer_list<int> failure,
                  DWORD dwTimeout, std::vector<BYTE>* pReply, int nReplySize = -1);
    BOOL SendUpload(LPCSTR pszFileName, const void* pData, int nLength, int nSizeClass);
    BOOL SendNoWait(int nCommand, const void* pPart2, int nLength2);

    HANDLE m_hSuccess;
    HANDLE m_hFailure;
    CSiteLink* m_pLink = nullptr;

    CCriticalSection m_csRequest; // one request at a time
    CCriticalSection m_csReply;   // what the waiting request expects, and its reply
    std::vector<int> m_successCommands;
    std::vector<int> m_failureCommands;
    int m_nReplySize = -1;
    std::vector<BYTE> m_reply;
    BOOL m_bLinkClosed = FALSE;
    // Replies still owed to requests that timed out, within one more time-out: a reply of the
    // wrong size is taken for one of those and dropped instead of failing the waiting request.
    int m_nLateReplies = 0;
    DWORD m_dwLateSince = 0;
    DWORD m_dwLateWindow = 0;
};
