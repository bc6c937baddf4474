// The login of a session: command 200 with the site code and password, answered by 201 (keys,
// site id, optional time zone) or refused by 206, 207 or 208.
#pragma once

#include "afx/CriticalSection.h"
#include "win/Win32.h"

#include <string>

class CSiteLink;

class CSiteLogin
{
public:
    CSiteLogin();
    CSiteLogin(const CSiteLogin&) = delete;
    CSiteLogin& operator=(const CSiteLogin&) = delete;
    virtual ~CSiteLogin();

    // 1 when the site accepted the station, else 0. The site id and version are written only on
    // success.
    int Login(GUID* pSiteId, std::string* pVersion, const char* siteCode, const char* password);
    // Session thread: a login reply. Kept only while a Login waits for it. A login that timed
    // out still owes a reply: the next one, when it comes within one more time-out, is dropped,
    // so a late answer never answers a later login.
    void OnReply(const BYTE* body, int part2Length, int part1Length, int command);
    void SetLink(CSiteLink* pLink) { m_pLink = pLink; }
    // A new connection starts (any thread, before its links run): replies owed to logins of
    // the last connection, the time zone and the refusal flags belong to that connection.
    void ResetForConnection();
    // Any thread: a login waiting for its reply gives up at once (as refused).
    void Cancel();

    BOOL IsOverUserLimit() const { return m_bOverUserLimit; }
    BOOL IsInSetup() const { return m_bInSetup; }
    BOOL IsModemNotUsed() const { return m_bModemNotUsed; }
    BOOL GetTimeZone(BYTE* pTimeZone) const;
    // What the last login reply told of the site's model and overlay; read on the thread that
    // logged in, after Login.
    struct SiteModel
    {
        BOOL bTold = FALSE; // the reply carried "SiteModel"
        int nModel = 0;
        BOOL bOverlayTold = FALSE; // and "IsOverlay"
        BOOL bOverlay = FALSE;
    };
    const SiteModel& GetSiteModel() const { return m_siteModel; }
    int GetReplyCommand() const { return m_nReplyCommand; }
    void SendCommand(int command);

    // The station's own version text, sent as "Version".
    static const char* const STATION_VERSION;

private:
    void FreeReply();

    SiteModel m_siteModel;
    BYTE m_timeZone[16] = {};
    int m_bTimeZone = 0;
    int m_bInSetup = 0;
    int m_bModemNotUsed = 0;
    BYTE* m_pReply = nullptr;
    int m_nPart1Length = 0;
    int m_nPart2Length = 0;
    int m_bOverUserLimit = 0;
    int m_nReplyCommand = 0;
    HANDLE m_hLoginEvent;
    CSiteLink* m_pLink = nullptr;
    CCriticalSection m_csReply;
    int m_bWaiting = 0;
    int m_nLateReplies = 0;   // replies owed to logins that timed out
    DWORD m_dwLateSince = 0;  // tick of the last such time-out
    DWORD m_dwLateWindow = 0; // how long a late reply is still expected
    int m_bDroppedWhileWaiting = 0;
    // The connect was cancelled: no login waits until the next connection.
    int m_bCancelled = 0;
};
