#include "session/OlderSiteLink.h"

#include "session/OlderSiteMessages.h"
#include "session/OlderSiteConsole.h"

#include "afx/SingleLock.h"

#include <cstring>

COlderSiteLink::COlderSiteLink() : m_bSiteCall(FALSE), m_bEmergency(FALSE) {}

std::string COlderSiteLink::GetSiteCode() const
{
    CSingleLock lock(&m_csSiteCode, TRUE);
    return m_strSiteCode;
}

void COlderSiteLink::SetSiteCode(const std::string& strCode)
{
    CSingleLock lock(&m_csSiteCode, TRUE);
    m_strSiteCode = strCode;
}

void COlderSiteLink::ForgetSiteCall()
{
    SetSiteCode("");
    m_bSiteCall = FALSE;
    m_bEmergency = FALSE;
}

std::string COlderSiteLink::GetSiteRemoteFolder() const
{
    return COlderSiteMessages::WorkingFolder() + "\\Remote\\" + GetSiteCode();
}

void COlderSiteLink::DispatchSiteMessage(const char* pszText)
{
    using Msg = COlderSiteMessages;
    const char* pszAt = nullptr;
    switch (Msg::Find(pszText, &pszAt))
    {
        case Msg::KEY_CONTI:
            OnContinueAsked();
            break;
        case Msg::KEY_BSANG:
        case Msg::KEY_DOORS:
        case Msg::KEY_POWER:
            HandleEmergency(pszAt);
            break;
        case Msg::KEY_ADATA:
            Msg::ReportOutputs(pszAt);
            if (const char* pszVersion = std::strstr(pszText, "VERSION"))
                OnSiteVersion(pszVersion);
            break;
        case Msg::KEY_PTCON:
            Msg::ReportPtzAux(pszAt);
            break;
        case Msg::KEY_SEN:
            if (!TakeFileStart())
                Msg::PlayMessageSound(Msg::DecimalOf(Msg::Field(pszAt, 3, 2)));
            break;
        case Msg::KEY_VERSION:
            OnSiteVersion(pszAt);
            break;
        default:
            break;
    }
}

void COlderSiteLink::HandleEmergency(const char* pszText)
{
    m_bSiteCall = TRUE;
    m_bEmergency = TRUE;
    AnswerEmergency();
    const std::string strCode = COlderSiteMessages::EmergencySiteCode(pszText);
    SetSiteCode(strCode);
    if (!strCode.empty())
        COlderSiteMessages::MakeDayFolder(GetSiteRemoteFolder());
    NotifyMainWindow(SITE_CONNECTING_EMERGENCY);
    COlderSiteMessages::PlayEmergencySound();
}
