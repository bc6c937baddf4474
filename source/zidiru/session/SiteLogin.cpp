/*
 * Logs the station in to a site and keeps what the reply tells about it. Login sends the request
 * and blocks on an event, while OnReply, called from another thread, copies the reply, marks it as
 * arrived and sets that event; Login then takes the copy and checks it. The reply lock guards the
 * state the two share. Replies carry nothing that ties them to a request, so those owed to
 * timed-out logins are counted and dropped when they come. ResetForConnection has to run before a
 * login can succeed again after Cancel.
 */
#include "session/SiteLogin.h"

#include "afx/SingleLock.h"

#include "protocol/KeyValueText.h"
#include "protocol/Packet.h"
#include "session/ProtocolTimeout.h"
#include "session/ProtocolTrace.h"
#include "protocol/SiteCommands.h"
#include "session/SiteLink.h"

#include <cstring>
#include <memory>
#include <new>

const char* const CSiteLogin::STATION_VERSION = "5.3.1838.1";

CSiteLogin::CSiteLogin()
{
    // Auto-reset: one signal releases one wait.
    m_hLoginEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CSiteLogin::~CSiteLogin()
{
    FreeReply();
    CloseHandle(m_hLoginEvent);
}

void CSiteLogin::FreeReply()
{
    delete[] m_pReply;
    m_pReply = nullptr;
    m_nPart1Length = 0;
    m_nPart2Length = 0;
}

// Clears the late-reply count as well, since a new connection owes no answers to logins of the old
// one.
void CSiteLogin::ResetForConnection()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    FreeReply();
    std::memset(m_timeZone, 0, sizeof m_timeZone);
    m_bTimeZone = 0;
    m_bOverUserLimit = m_bInSetup = m_bModemNotUsed = 0;
    m_nReplyCommand = 0;
    m_bWaiting = 0;
    m_nLateReplies = 0;
    m_dwLateSince = m_dwLateWindow = 0;
    m_bDroppedWhileWaiting = 0;
    m_bCancelled = 0;
    ResetEvent(m_hLoginEvent);
}

// The waiting flag stays set and no reply command is stored, so the woken Login returns 0 without
// counting a late reply. The cancelled flag makes later logins return at once.
void CSiteLogin::Cancel()
{
    CSingleLock replyLock(&m_csReply, TRUE);
    m_bCancelled = 1;
    if (m_bWaiting)
        SetEvent(m_hLoginEvent);
}

BOOL CSiteLogin::GetTimeZone(BYTE* pTimeZone) const
{
    if (!m_bTimeZone)
        return FALSE;
    std::memcpy(pTimeZone, m_timeZone, sizeof m_timeZone);
    return TRUE;
}

void CSiteLogin::SendCommand(int command)
{
    if (m_pLink)
        m_pLink->Send(command, nullptr, 0, nullptr, 0);
}

void CSiteLogin::OnReply(const BYTE* body, int part2Length, int part1Length, int command)
{
    CSingleLock replyLock(&m_csReply, TRUE);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (m_nLateReplies > 0 && GetTickCount() - m_dwLateSince >= m_dwLateWindow)
        m_nLateReplies = 0; // the site never answered those
    if (m_nLateReplies > 0)
    {
        // After one timed-out login the count is 1: the first reply lowers it to 0 and is dropped,
        // and the second reaches the login now waiting.
        --m_nLateReplies;
        // The waiting login has seen an answer go by: if it times out, it is not owed one more.
        m_bDroppedWhileWaiting = m_bWaiting;
        TraceProtocolError("login reply %d came after its login timed out; dropped", command);
        return;
    }
    if (!m_bWaiting)
    {
        TraceProtocolError("login reply %d with no login waiting for it; dropped", command);
        return;
    }
    FreeReply();
    int size = part1Length + part2Length;
    if (size > 0 && body)
    {
        // If the allocation fails, both lengths stay 0, and Login refuses the reply for its
        // missing site id instead of reading a null block.
        m_pReply = new (std::nothrow) BYTE[size];
        if (m_pReply)
        {
            std::memcpy(m_pReply, body, size);
            m_nPart1Length = part1Length;
            m_nPart2Length = part2Length;
        }
    }
    m_nReplyCommand = command;
    m_bWaiting = 0;
    SetEvent(m_hLoginEvent);
}

int CSiteLogin::Login(GUID* pSiteId, std::string* pVersion, const char* siteCode,
                      const char* password)
{
    {
        CSingleLock replyLock(&m_csReply, TRUE);
        FreeReply();
        // A reply accepted just after the previous wait ran out leaves the event set; without this
        // reset the new login would wake at once with no answer.
        ResetEvent(m_hLoginEvent);
        m_nReplyCommand = 0;
        m_bOverUserLimit = m_bInSetup = m_bModemNotUsed = 0;
        m_siteModel = SiteModel{};
        if (m_bCancelled)
            return 0;
        // Set before the request is sent, because OnReply drops a reply that finds no login
        // waiting, however fast it comes.
        m_bWaiting = 1;
        m_bDroppedWhileWaiting = 0;
    }

    CKeyValueText request;
    request.SetString("Version", STATION_VERSION);
    request.SetString("SiteCode", siteCode ? siteCode : "");
    request.SetString("Passwd", password ? password : "");
    std::string text;
    request.Build(text);
    // The length includes the closing NUL, so an empty text would still be sent as 1 byte.
    if (!m_pLink ||
        m_pLink->Send(SITE_CMD_LOGIN, text.c_str(), int(text.size()) + 1, nullptr, 0) != 0)
    {
        CSingleLock replyLock(&m_csReply, TRUE);
        m_bWaiting = 0;
        return 0;
    }

    DWORD timeout = ProtocolTimeout(30000);
    DWORD wait = WaitForSingleObject(m_hLoginEvent, timeout);
    CSingleLock replyLock(&m_csReply, TRUE);
    // OnReply clears the waiting flag: a reply that came just as the wait ended still counts.
    bool answered = wait == WAIT_OBJECT_0 || !m_bWaiting;
    if (!answered && !m_bDroppedWhileWaiting)
    {
        ++m_nLateReplies;
        m_dwLateSince = GetTickCount();
        m_dwLateWindow = timeout;
    }
    m_bWaiting = 0;
    // Ownership moves to this call under the lock, so the checks below can run unlocked while
    // OnReply or ResetForConnection frees only what the member holds.
    BYTE* reply = m_pReply;
    int part1Length = m_nPart1Length;
    int part2Length = m_nPart2Length;
    m_pReply = nullptr;
    m_nPart1Length = m_nPart2Length = 0;
    int command = m_nReplyCommand;
    replyLock.Unlock();
    std::unique_ptr<BYTE[]> owned(reply);

    if (!answered)
    {
        TraceProtocolError("no login reply from site %s in time", siteCode ? siteCode : "");
        return 0;
    }
    if (command != SITE_CMD_LOGIN_OK)
        return 0;

    // An empty part 1 is a text without keys; a part 1 without its NUL is refused.
    std::string replyText;
    if (part1Length > 0 && !GetPart1Text(reply, part1Length, replyText))
    {
        TraceProtocolError("login reply of site %s: part 1 is not a text; refused",
                           siteCode ? siteCode : "");
        return 0;
    }
    // The site id takes the first 16 bytes of part 2. Passing this check also proves that reply is
    // not null, as the lengths are set only together with the copy.
    if (part2Length < 16)
    {
        TraceProtocolError("login reply of site %s: site id of %d bytes; refused",
                           siteCode ? siteCode : "", part2Length);
        return 0;
    }

    // A text that does not parse gives no keys: a missing int key counts as 0.
    CKeyValueText keys;
    keys.Parse(replyText);
    int overUsers = 0, inSetup = 0, timeZone = 0, noModem = 0, model = 0, overlay = 0;
    keys.GetInt("OVERC", overUsers);
    keys.GetInt("SETUP", inSetup);
    keys.GetInt("TIMEZONE", timeZone);
    keys.GetInt("NOMODEM", noModem);
    // Read before the refusals below, so the model is known even when the login fails.
    if (keys.GetInt("SiteModel", model))
    {
        m_siteModel.bTold = TRUE;
        m_siteModel.nModel = model;
        m_siteModel.bOverlayTold = keys.GetInt("IsOverlay", overlay) ? TRUE : FALSE;
        m_siteModel.bOverlay = m_siteModel.bOverlayTold && overlay != 0;
    }
    // The first refusal found wins: with both OVERC and SETUP set, only the user limit is flagged.
    // The flag is what tells these cases from other failures, which return 0 too.
    if (overUsers)
    {
        m_bOverUserLimit = 1;
        return 0;
    }
    if (inSetup)
    {
        m_bInSetup = 1;
        return 0;
    }
    if (noModem)
    {
        m_bModemNotUsed = 1;
        return 0;
    }

    // Both parts lie in one block. With a part 1 of 40 bytes, the site id starts at byte 40 and
    // the time zone at byte 56.
    const BYTE* part2 = reply + part1Length;
    if (pVersion)
        keys.GetString("SiteVersion", *pVersion);
    if (pSiteId)
        std::memcpy(pSiteId, part2, 16);
    if (timeZone)
    {
        // 16 bytes of site id and 16 of time zone make 32. With 24 bytes the login still succeeds,
        // and the trace reports 8 bytes of time zone.
        if (part2Length >= 32)
        {
            m_bTimeZone = 1;
            std::memcpy(m_timeZone, part2 + 16, 16);
        }
        else
            TraceProtocolError("login reply of site %s: time zone announced but %d bytes "
                               "sent; kept without a time zone",
                               siteCode ? siteCode : "", part2Length - 16);
    }
    return 1;
}
