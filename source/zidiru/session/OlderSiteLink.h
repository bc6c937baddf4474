// What the two older links (the text protocol over TCP and over a modem line) do alike: the site
// code and call flags a site's message sets, and the one reading of the messages a site sends
// unasked. Each link says how it answers the site and which window hears of a call.
#pragma once

#include "afx/CriticalSection.h"
#include "win/WinTypes.h"

#include <atomic>
#include <string>

class COlderSiteLink
{
public:
    // Any thread: the receiving thread sets the code and the flags while the console reads them.
    std::string GetSiteCode() const;
    std::string GetSiteRemoteFolder() const;
    // The data folder of the calling site, created; empty with 5 MB or less free.
    std::string GetSiteDataFolder() const;
    // The data folder of a site of either older link ("Data" at the root of the working
    // folder's drive, then the site code), created; empty with 5 MB or less free.
    static std::string SiteDataFolderOf(const std::string& strSiteCode);
    // What both older links send to log in: the password, then the site's number plus this
    // month (1 to 12) plus OLDER_LOGIN_ADDEND, of at least five digits.
    static std::string LoginText(const char* pszPassword, const char* pszNumber);
    BOOL IsSiteCall() const { return m_bSiteCall; }
    BOOL IsEmergency() const { return m_bEmergency; }

    // Tells the console of a call, a dropped line or a file coming (a SITE_CONNECTING code).
    virtual void NotifyMainWindow(LPARAM lCode) = 0;
    // "BSANG", "DOORS" or "POWER" and the site code: the site calls in an emergency. The thread
    // that reads the site's messages calls it.
    void HandleEmergency(const char* pszText);

protected:
    COlderSiteLink();
    virtual ~COlderSiteLink() = default;

    void SetSiteCode(const std::string& strCode);
    // No site has called: the code and both flags cleared.
    void ForgetSiteCall();
    // Does what a site's message asks; the thread that reads the site's messages calls it.
    void DispatchSiteMessage(const char* pszText);

    // What only some links do; by default nothing.
    // The site asks whether its emergency was taken ("CONTI").
    virtual void OnContinueAsked() {}
    // The station answers an emergency call before it takes it.
    virtual void AnswerEmergency() {}
    // The site's version, at "VERSION" in the text.
    virtual void OnSiteVersion(const char* /*pszAt*/) {}
    // True when the text also starts a file: then it is that, and not a message.
    virtual bool TakeFileStart() { return false; }

    std::atomic<BYTE> m_bSiteCall;
    std::atomic<BYTE> m_bEmergency;

private:
    mutable CCriticalSection m_csSiteCode;
    std::string m_strSiteCode;
};
