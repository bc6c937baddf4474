/*
 * Connects the station to a site over the network or a telephone line and prepares the console for
 * it. Each route gathers code, password, name, address and ports, fills a CConnectingLanDlg and
 * runs it modally; on IDOK it calls SetUpSite, then LoadLogOptions, then the console's
 * SetConnectDone. Telephone routes dial through DialSite first. The routes share g_bLanMode, which
 * decides whether Reconnect dials, and the global session and site context. Those two and the
 * console may be null and are tested before use.
 */
#include "sites/SiteConnector.h"

#include "lang/LangManager.h"
#include "session/AudioPlayConfig.h"
#include "session/LanMode.h"
#include "session/ModemConfig.h"
#include "session/RasDialer.h"
#include "session/SecureChannelInfo.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "sites/ClientConfig.h"
#include "sites/ConnectConsole.h"
#include "sites/ConnectingLanDlg.h"
#include "sites/ConnectingPhoneDlg.h"
#include "sites/EmergencyMessage.h"
#include "sites/PortSettings.h"
#include "win/PortNumber.h"
#include "sites/SiteFiles.h"
#include "sites/SiteTreeDlg.h"
#include "sites/StationSettings.h"
#include "sites/UserLoginDlg.h"
#include "sites/UserManagementLogin.h"
#include "win/Registry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* PORT_KEY = "SOFTWARE\\DAZ4\\PORT\\";

// Record fields may fill their array without a NUL, so the length is bounded by the field size.
CString Text(const char* field, size_t size)
{
    return CString(std::string(field, strnlen(field, size)).c_str());
}
template <size_t N> CString Text(const char (&field)[N])
{
    return Text(field, N);
}

CString PasswordText(WORD wPassword)
{
    CString text;
    text.Format("%u", unsigned(wPassword));
    return text;
}

// Without a console the message has no owner window and an empty caption.
void ShowInformation(CConnectConsole* pConsole, const char* key)
{
    CWnd* pWnd = pConsole ? pConsole->GetConsoleWnd() : nullptr;
    ::MessageBox(pWnd ? pWnd->m_hWnd : nullptr, CLangManager::LoadString(key),
                 pConsole ? LPCSTR(pConsole->GetModelName()) : "", MB_OK | MB_ICONINFORMATION);
}

// Code, address and control port together identify a site. Name and password are left out, so a
// renamed site still matches its directory entry.
bool SameSite(const tagSITEINFO& a, const tagSITEINFO& b)
{
    return FieldText(a.szSiteCode) == FieldText(b.szSiteCode) &&
           FieldText(a.szAddress) == FieldText(b.szAddress) && a.wControlPort == b.wControlPort;
}

// Records hold 0 for a port that is not set: PortOr(0, 8081) gives 8081, PortOr(9000, 8081) gives
// 9000.
int PortOr(int nPort, int nFallback)
{
    return nPort > 0 ? nPort : nFallback;
}
} // namespace

CSiteConnector::CSiteConnector(CConnectConsole* pConsole)
    : m_pConsole(pConsole), m_pDialer(std::make_unique<CRasDialer>())
{
}

CSiteConnector::~CSiteConnector() = default;

int CSiteConnector::ReadRegistryControlPort()
{
    const std::string text = ReadPortRegValue(HKEY_LOCAL_MACHINE, PORT_KEY, "Main_Control_Port");
    const int port = win::PortSetting("Main_Control_Port", text, DEFAULT_CONTROL_PORT);
    // A missing or unusable text such as "70000" is replaced by 8080 in the registry, so the next
    // reader finds a valid port. The port returned was worked out before this write.
    if (!win::ParsePort(text, nullptr))
        WritePortRegValue(HKEY_LOCAL_MACHINE, PORT_KEY, "Main_Control_Port", "8080");
    return port;
}

// Unlike the control port, a missing or unusable value is not written back.
int CSiteConnector::ReadRegistryVideoPort()
{
    return win::PortSetting("Main_Video_Port",
                            ReadPortRegValue(HKEY_LOCAL_MACHINE, PORT_KEY, "Main_Video_Port"),
                            DEFAULT_VIDEO_PORT);
}

int CSiteConnector::ReadUserMgmtPort()
{
    return ReadClientPortFile();
}

// Must run before the dialog's DoModal. The code and password are texts here, so records go
// through Text and PasswordText first.
void CSiteConnector::FillDialog(CConnectingLanDlg& dialog, const CString& strCode,
                                const CString& strPassword, const CString& strName,
                                const CString& strAddress, int nControlPort, int nVideoPort)
{
    dialog.SetConsole(m_pConsole);
    dialog.SetSiteCode(strCode);
    dialog.SetPassword(strPassword);
    dialog.SetSiteName(strName);
    dialog.SetSiteAddress(strAddress);
    dialog.SetControlPort(nControlPort);
    dialog.SetVideoPort(nVideoPort);
}

// Run once a connect has succeeded. Code 12 and name Bank give the caption "SITE : 12(Bank)".
// bControlStatus asks the site for its relay and sensor state; the telephone connect passes FALSE.
void CSiteConnector::SetUpSite(const CString& strCode, const CString& strName, BOOL bControlStatus)
{
    CConnectConsole* pConsole = m_pConsole;
    const CString caption = "SITE : " + strCode + "(" + strName + ")";
    if (pConsole)
    {
        pConsole->UpdateTitle(caption);
        pConsole->SetSiteCaption(caption);
    }
    CSiteContext* pContext = g_pSiteContext;
    CServiceManager* pSession = g_pServiceManager;
    if (pContext && pContext->IsControlOutputLoaded())
    {
        if (pConsole)
            pConsole->ShowRelayAndSensorButtons(SW_SHOW);
        // The path is built from the session's remote folder, so without a session the file is not
        // loaded.
        if (pSession)
            pContext->LoadCCSetup(pSession->GetRemoteFolder() + "CCSetup.dat");
        if (pConsole)
            pConsole->EnableRelayButtons();
        if (bControlStatus && pSession)
            pSession->RequestControlStatus();
    }
    else
    {
        if (pConsole)
            pConsole->ShowRelayAndSensorButtons(SW_HIDE);
        // Cleared so that the control outputs of the site before do not stay in use for one that
        // has none loaded.
        if (pContext)
            pContext->ClearControlOutputSetup();
    }
    if (pContext)
        pContext->LoadMTConfig();
}

void CSiteConnector::LoadLogOptions()
{
    CServiceManager* pSession = g_pServiceManager;
    if (!pSession)
        return;
    // The support test comes first, so a site without a remote log is not asked. If either step
    // fails the options are zeroed, which leaves no earlier or half-read values behind.
    if (!pSession->SupportsRemoteLog() ||
        !pSession->LoadSetupFromSite(&pSession->m_LogOptions, LOG_OPTIONS_SETUP))
        std::memset(&pSession->m_LogOptions, 0, sizeof pSession->m_LogOptions);
}

// pnVideoPort must be valid; pnUserPort may be null, as Reconnect passes it. Each port falls back
// on its own: a matching entry with video port 0 and user port 9000 gives the registry's video
// port and 9000.
void CSiteConnector::StoredSitePorts(const tagSITEINFO& site, int* pnVideoPort, int* pnUserPort)
{
    // The ports of the site itself: from the start-up site file when it names that site, else
    // from the site's entry in the directory; the stored ports for whatever neither sets.
    // (Taking the start-up site's ports for any preset site connected another site's ports.)
    int video = 0;
    int user = 0;
    tagSITECINFO startup{};
    // Once the start-up file names the site the directory is not searched, even if the file's
    // ports are 0; those then come from the stored settings.
    if (LoadAutoConnectSite(&startup, TRUE) && SameSite(startup.site, site))
    {
        video = startup.wVideoPort;
        user = startup.wUserMgmtPort;
    }
    else
    {
        std::vector<tagSITECINFO> entries;
        ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries);
        // Group entries are skipped, and of several entries for the same site the first one wins.
        for (const tagSITECINFO& entry : entries)
            if (entry.nKind == tagSITECINFO::KIND_SITE && SameSite(entry.site, site))
            {
                video = entry.wVideoPort;
                user = entry.wUserMgmtPort;
                break;
            }
    }
    *pnVideoPort = PortOr(video, ReadRegistryVideoPort());
    if (pnUserPort)
        *pnUserPort = PortOr(user, ReadUserMgmtPort());
}

// With bPreset the site comes from m_targetSite, which must be set beforehand; otherwise the
// operator picks one in the site tree. Both ways end in the user-management login, whose return
// value is the final result, so a successful connect alone does not settle what the caller gets.
int CSiteConnector::ConnectByLan(BOOL bPreset)
{
    if (g_pServiceManager && g_pServiceManager->IsConnected())
    {
        ShowInformation(m_pConsole, "_IDS_MSG_C_CONNECTING_LAN");
        return LAN_NOT_CONNECTED;
    }
    CConnectConsole* pConsole = m_pConsole;
    int result = LAN_NOT_CONNECTED;
    CString address;
    int userPort = DEFAULT_USER_MGMT_PORT;
    if (!bPreset)
    {
        CSiteTreeDlg tree(nullptr);
        tree.SetPhoneMode(0);
        tree.SetLoginQuestion(CUserLoginDlg::AskForAutoLogin);
        if (tree.DoModal() == IDOK)
        {
            CConnectingLanDlg dialog(pConsole ? pConsole->GetConsoleWnd() : nullptr);
            FillDialog(dialog, tree.GetSelectedCode(), tree.GetSelectedPassword(),
                       tree.GetSelectedName(), tree.GetSelectedAddress(),
                       tree.GetSelectedControlPort(), tree.GetSelectedVideoPort());
            if (dialog.DoModal() == IDOK)
            {
                SetUpSite(dialog.GetSiteCode(), dialog.GetSiteName(), TRUE);
                result = LAN_CONNECTED;
            }
            LoadLogOptions();
            if (pConsole)
                pConsole->SetConnectDone();
        }
        // Read from the tree even when it was cancelled, because the login below runs in that case
        // too, with LAN_NOT_CONNECTED.
        address = tree.GetSelectedAddress();
        userPort = tree.GetSelectedUserPort();
    }
    else
    {
        int videoPort = DEFAULT_VIDEO_PORT;
        StoredSitePorts(m_targetSite, &videoPort, &userPort);
        const tagSITEINFO& site = m_targetSite;
        address = Text(site.szAddress);
        CConnectingLanDlg dialog(pConsole ? pConsole->GetConsoleWnd() : nullptr);
        // A preset site without a control port gets the built-in default here, while its video
        // port was already settled by StoredSitePorts.
        FillDialog(dialog, Text(site.szSiteCode), PasswordText(site.wPassword), Text(site.szName),
                   address, PortOr(site.wControlPort, DEFAULT_CONTROL_PORT), videoPort);
        // The context takes the site before the dialog runs and keeps it if the connect fails.
        if (g_pSiteContext)
            g_pSiteContext->SetSiteInfo(site);
        if (dialog.DoModal() == IDOK)
        {
            SetUpSite(Text(site.szSiteCode), Text(site.szName), TRUE);
            LoadLogOptions();
            result = LAN_CONNECTED;
        }
        if (pConsole)
            pConsole->SetConnectDone();
    }
    result = LogInToUserManagement(result, address, userPort);
    RefreshSecureChannelInfo();
    return result;
}

int CSiteConnector::LogInToUserManagement(int nResult, const CString& strAddress, int nPort)
{
    CConnectConsole* pConsole = m_pConsole;
    // The leading :: is needed, since inside the class the member of the same name hides the free
    // function. The callback holds its own copy of the console pointer, not a reference to the
    // local variable, and hides the relay and sensor buttons when it is called.
    return ::LogInToUserManagement(pConsole ? pConsole->GetConsoleWnd() : nullptr,
                                   std::string(strAddress), nPort, nResult,
                                   [pConsole]
                                   {
                                       if (pConsole)
                                           pConsole->ShowRelayAndSensorButtons(SW_HIDE);
                                   });
}

// Connects the site given by the console's web arguments, with the default password and the
// registry's ports. Neither the site tree nor the start-up site file is read, and no
// user-management login follows.
BOOL CSiteConnector::ConnectStartupSite()
{
    if (g_pServiceManager && g_pServiceManager->IsConnected())
    {
        ShowInformation(m_pConsole, "_IDS_MSG_C_CONNECTING_LAN");
        return FALSE;
    }
    CConnectConsole* pConsole = m_pConsole;
    CConnectingLanDlg dialog(pConsole ? pConsole->GetConsoleWnd() : nullptr);
    const auto argument = [&](int n) { return pConsole ? pConsole->GetWebArgument(n) : CString(); };
    // Argument 0 is the code, 1 the address and 2 the name, while FillDialog takes the name before
    // the address; hence the swapped order.
    FillDialog(dialog, argument(0), PasswordText(GetDefaultSitePassword()), argument(2),
               argument(1), ReadRegistryControlPort(), ReadRegistryVideoPort());
    BOOL result = FALSE;
    if (dialog.DoModal() == IDOK)
    {
        SetUpSite(dialog.GetSiteCode(), dialog.GetSiteName(), TRUE);
        LoadLogOptions();
        result = TRUE;
    }
    if (pConsole)
        pConsole->SetConnectDone();
    return result;
}

// Connects the site that sent the console's current emergency message; without a console or a
// message nothing is changed. The dialog connects to lpszAddress, while the site context records
// the address in the message. A null lpszAddress becomes an empty text.
BOOL CSiteConnector::ConnectEmergency(LPCTSTR lpszAddress)
{
    CConnectConsole* pConsole = m_pConsole;
    const tagEMERGENCYMSG* pMessage = pConsole ? pConsole->GetEmergencyMessage() : nullptr;
    if (!pMessage)
        return FALSE;
    // Set before the attempt, so it stays TRUE even when the connect fails.
    g_bLanMode = TRUE;
    const CString code = Text(pMessage->szSiteCode);
    const CString password = std::to_string(pMessage->nPassword).c_str();
    const CString address = lpszAddress ? lpszAddress : "";
    if (g_pSiteContext)
    {
        tagSITEINFO site{};
        static_assert(sizeof site.szAddress == sizeof pMessage->szAddress);
        // The whole field is copied, with or without a NUL; the assertion above stops the build if
        // the two sizes ever differ.
        std::memcpy(site.szAddress, pMessage->szAddress, sizeof site.szAddress);
        SetField(site.szName, EMERGENCY_NAME);
        g_pSiteContext->SetSiteInfo(site);
    }
    CConnectingLanDlg dialog(pConsole->GetConsoleWnd());
    FillDialog(dialog, code, password, EMERGENCY_NAME, address, ReadRegistryControlPort(),
               ReadRegistryVideoPort());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    SetUpSite(code, EMERGENCY_NAME, TRUE);
    LoadLogOptions();
    pConsole->SetConnectDone();
    return TRUE;
}

// The dialler stays in m_pDialer after the dialog closes, so that HangUp and the local setup reach
// the latest line. Replacing it destroys the one before. The dialog works on a copy of the record,
// which keeps its changes away from the caller's site.
BOOL CSiteConnector::DialSite(const tagSITEINFO& site)
{
    // Every dial starts with a fresh dialler.
    m_pDialer = std::make_unique<CRasDialer>();
    tagSITEINFO dialled = site;
    CConnectingPhoneDlg dialog(m_pConsole ? m_pConsole->GetConsoleWnd() : nullptr, &dialled,
                               m_pDialer.get());
    return dialog.DoModal() == IDOK;
}

// Returns 0 when connected, RECONNECT_DIAL_FAILED when the line could not be dialled, else the
// dialog's end code, or END_FAILED for a null site. Outside LAN mode it dials first and changes
// the caller's record.
int CSiteConnector::Reconnect(tagSITEINFO* pSite)
{
    if (!pSite)
        return CConnectingLanDlg::END_FAILED;
    if (!g_bLanMode)
    {
        if (!DialSite(*pSite))
            return RECONNECT_DIAL_FAILED;
        // Done after dialling, which needs the record as it was, and before the copy below, so
        // that the context and the dialog both get the address of the far end of the link.
        SetField(pSite->szAddress, DIAL_UP_SITE_ADDRESS);
    }
    const tagSITEINFO site = *pSite;
    if (g_pSiteContext)
        g_pSiteContext->SetSiteInfo(site);
    // A site on the network is connected on its own ports, as the operator's connect found it
    // (the stored ports would reach another address's recorder, or none); the far end of a
    // dial-up link answers on the stored ports, as the telephone connect takes them.
    int controlPort = 0;
    int videoPort = 0;
    // In LAN mode a site with control port 9000 keeps 9000 and gets its own video port. With
    // control port 0, or on a dial-up link, both ports come from the registry, even if the record
    // holds others.
    if (g_bLanMode && site.wControlPort > 0)
    {
        controlPort = site.wControlPort;
        StoredSitePorts(site, &videoPort, nullptr);
    }
    else
    {
        controlPort = ReadRegistryControlPort();
        videoPort = ReadRegistryVideoPort();
    }
    CConnectConsole* pConsole = m_pConsole;
    CConnectingLanDlg dialog(pConsole ? pConsole->GetConsoleWnd() : nullptr);
    FillDialog(dialog, Text(site.szSiteCode), PasswordText(site.wPassword), Text(site.szName),
               Text(site.szAddress), controlPort, videoPort);
    if (dialog.DoModal() != IDOK)
        return dialog.GetEndCode();
    SetUpSite(Text(site.szSiteCode), Text(site.szName), TRUE);
    LoadLogOptions();
    if (pConsole)
        pConsole->SetConnectDone();
    return 0;
}

// Dials a site and then connects over the link at DIAL_UP_SITE_ADDRESS, whatever address the
// record holds. With bPreset the site is the start-up site, otherwise the operator's choice from
// the tree. A second call is refused while m_bPhoneLineUp is set, which happens only after both
// the dial and the connect succeeded.
BOOL CSiteConnector::ConnectByPhone(BOOL bPreset)
{
    if (m_bPhoneLineUp)
    {
        ShowInformation(m_pConsole, "_IDS_MSG_C_CONNECTING_PHONE");
        return FALSE;
    }
    tagSITEINFO site{};
    if (!bPreset)
    {
        CSiteTreeDlg tree(nullptr);
        tree.SetPhoneMode(1);
        tree.SetLoginQuestion(CUserLoginDlg::AskForAutoLogin);
        if (tree.DoModal() != IDOK)
        {
            RefreshSecureChannelInfo();
            return FALSE;
        }
        tree.GetSelectedSiteInfo(&site);
    }
    else
    {
        tagSITECINFO startup{};
        // Without a start-up site there is nothing to dial.
        if (!LoadAutoConnectSite(&startup, FALSE))
            return FALSE;
        site = startup.site;
    }
    if (!DialSite(site))
        return FALSE;
    CConnectConsole* pConsole = m_pConsole;
    CConnectingLanDlg dialog(pConsole ? pConsole->GetConsoleWnd() : nullptr);
    FillDialog(dialog, Text(site.szSiteCode), PasswordText(site.wPassword), Text(site.szName),
               DIAL_UP_SITE_ADDRESS, ReadRegistryControlPort(), ReadRegistryVideoPort());
    BOOL result = FALSE;
    if (dialog.DoModal() == IDOK)
    {
        g_bLanMode = TRUE;
        m_bPhoneLineUp = TRUE;
        // FALSE leaves out the request for the control status that the other routes make.
        SetUpSite(Text(site.szSiteCode), Text(site.szName), FALSE);
        LoadLogOptions();
        result = TRUE;
    }
    if (pConsole)
        pConsole->SetConnectDone();
    RefreshSecureChannelInfo();
    return result;
}

void CSiteConnector::HangUp()
{
    if (m_pDialer)
        m_pDialer->HangUp();
}

// Refreshes the current site's channel table, which needs a connected session and a console that
// has such a table. TRUE does not mean that the site delivered it: when LoadFromSite fails, the
// table is reset with "SecureChInfo.dat" and the result is still TRUE.
BOOL CSiteConnector::RefreshSecureChannelInfo()
{
    CSecureChannelInfo* pTable =
        m_pConsole ? m_pConsole->GetSecureChannels(g_nCurrentSite) : nullptr;
    if (!g_pServiceManager || !g_pServiceManager->IsConnected() || !pTable)
        return FALSE;
    if (!pTable->LoadFromSite())
        pTable->Reset("SecureChInfo.dat", TRUE);
    return TRUE;
}

void CSiteConnector::OpenLocalSetup()
{
    if (!m_pConsole)
        return;
    int autoConnectSeconds = 0;
    BOOL statusBar = FALSE;
    // When the sheet returns false the console's options stay untouched. Otherwise both values are
    // set in its options object; no Save is called here.
    if (!m_pConsole->RunLocalSetupSheet(m_pDialer.get(), &autoConnectSeconds, &statusBar))
        return;
    CClientConfig& options = m_pConsole->GetClientOptions();
    options.SetAutoConnectSeconds(autoConnectSeconds);
    options.SetStatusBar(statusBar);
    if (CWnd* pWnd = m_pConsole->GetConsoleWnd(); pWnd && pWnd->m_hWnd)
    {
        const CRect video = m_pConsole->GetLiveVideoArea();
        // The strip from the lower edge of the live video down to 768: with video.bottom at 600 it
        // is 168 high. FALSE in the calls below repaints without erasing the background first.
        const CRect belowVideo(1, video.bottom, 1023, 768);
        const CRect rightPanel(895, 159, 1079, 692);
        pWnd->InvalidateRect(&belowVideo, FALSE);
        pWnd->InvalidateRect(&rightPanel, FALSE);
    }
}

// If the modem settings cannot be loaded, g_bLanMode keeps the value it had.
void CSiteConnector::ReadModemLineType()
{
    CModemConfig modem;
    if (modem.Load())
        g_bLanMode = modem.GetLineType() == CModemConfig::LINE_LAN;
}

// Reads the line type first, which needs no console, then the client and audio options into the
// console's own objects. Options that cannot be loaded are replaced by defaults and saved, so the
// next start finds them; both returns give TRUE.
BOOL CSiteConnector::LoadLocalOptions()
{
    ReadModemLineType();
    if (!m_pConsole)
        return TRUE;
    CClientConfig& options = m_pConsole->GetClientOptions();
    // Loaded into a local object first, so a failed load leaves nothing half-read in the console's
    // options.
    CClientConfig config;
    if (config.Load())
        options = config;
    else
    {
        options.SetDefaults();
        options.SetSaveDrive(CClientConfig::WorkingDrive());
        options.Save();
    }
    CAudioPlayConfig& audio = m_pConsole->GetAudioOptions();
    if (!audio.Load())
    {
        // Starts from a copy of the current record, so that only the two fields below change and
        // the rest is saved as it stands.
        tagAUDIOPLAYCONFIG defaults = *audio.GetRecord();
        defaults.nAudioEnabled = CAudioPlayConfig::DEFAULT_AUDIO_ENABLED;
        defaults.nSecondValue = CAudioPlayConfig::DEFAULT_SECOND_VALUE;
        audio.Save(&defaults);
    }
    return TRUE;
}
