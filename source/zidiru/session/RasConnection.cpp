/*
 * Runs one dial-up call and edits phonebook entries through the RAS API. An entry is changed by
 * reading its whole RASENTRYA, altering the wanted fields and writing it back, so its other
 * settings survive. The three public ways of dialling meet in Dial, which leaves the call's handle
 * in m_hRasConn. GetStatusText then polls that handle into m_status, GetStatusErrorText explains
 * the error found there, and HangUp ends the call and clears the handle.
 */
#include "session/RasConnection.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{

// RAS takes a null path as the default phonebook, so null and "" both become null here.
const char* Book(const char* pszPhonebook)
{
    return pszPhonebook && *pszPhonebook ? pszPhonebook : nullptr;
}

// Text that is too long is cut and still terminated: an 8-byte target keeps 7 characters. Null
// gives an empty field.
void Copy(char* pszTarget, size_t nSize, const char* pszText)
{
    std::snprintf(pszTarget, nSize, "%s", pszText ? pszText : "");
}

} // namespace

// The cleared status holds dwError 0, so GetStatusErrorText called before any GetStatusText finds
// "no error" rather than stray memory.
CRasConnection::CRasConnection() : m_hRasConn(nullptr)
{
    std::memset(&m_status, 0, sizeof(m_status));
    m_status.dwSize = sizeof(m_status);
}

// Asks twice: the first call, without a buffer, yields the device count, and the second fills that
// many records. dwResult holds the reason for a FALSE. Having no devices counts as success with an
// empty list.
BOOL CRasConnection::EnumDevices(std::vector<RASDEVINFOA>& devices, DWORD& dwResult)
{
    devices.clear();
    DWORD cb = 0;
    DWORD nCount = 0;
    dwResult = RasEnumDevicesA(nullptr, &cb, &nCount);
    if (dwResult != 0 && dwResult != ERROR_BUFFER_TOO_SMALL)
        return FALSE;
    // Has to come before the access to devices[0], which an empty vector does not have.
    if (nCount == 0)
    {
        dwResult = 0;
        return TRUE;
    }
    devices.resize(nCount);
    // RAS reads the structure size from the first record to learn which layout the caller was
    // built with.
    devices[0].dwSize = sizeof(RASDEVINFOA);
    cb = static_cast<DWORD>(nCount * sizeof(RASDEVINFOA));
    dwResult = RasEnumDevicesA(devices.data(), &cb, &nCount);
    if (dwResult != 0)
        return FALSE;
    // A device may vanish between the two calls: with 3 announced and 2 delivered, the blank third
    // record is cut off here.
    devices.resize(nCount);
    return TRUE;
}

// Needs only the count, so no records are fetched. A failed query also gives 0, whereas
// GetModemCount reports failure as -1.
int CRasConnection::GetDeviceCount()
{
    DWORD cb = 0;
    DWORD nCount = 0;
    DWORD r = RasEnumDevicesA(nullptr, &cb, &nCount);
    if (r != 0 && r != ERROR_BUFFER_TOO_SMALL)
        return 0;
    return static_cast<int>(nCount);
}

BOOL CRasConnection::GetDeviceInfo(int nIndex, std::string& strName, std::string& strType)
{
    std::vector<RASDEVINFOA> devices;
    DWORD r;
    // EnumDevices has to run first, because the index is checked against the list it fills. On
    // FALSE both strings keep their old values.
    if (!EnumDevices(devices, r) || nIndex < 0 || nIndex >= static_cast<int>(devices.size()))
        return FALSE;
    strName = devices[nIndex].szDeviceName;
    strType = devices[nIndex].szDeviceType;
    return TRUE;
}

// Counts the devices of type "modem" in any letter case. -1 means the list could not be read, 0
// that it holds no modem; CRasDialer shows a different text for each.
int CRasConnection::GetModemCount()
{
    std::vector<RASDEVINFOA> devices;
    DWORD r;
    if (!EnumDevices(devices, r))
        return -1;
    int n = 0;
    for (const auto& d : devices)
        if (strcasecmp(d.szDeviceType, "MODEM") == 0)
            ++n;
    return n;
}

// TRUE only says that some device exists: with devices of other types alone, names comes back
// empty, so the caller must check that too. On FALSE names is left untouched.
BOOL CRasConnection::GetModemNames(std::vector<std::string>& names)
{
    std::vector<RASDEVINFOA> devices;
    DWORD r;
    if (!EnumDevices(devices, r) || devices.empty())
        return FALSE;
    names.clear();
    for (const auto& d : devices)
        if (strcasecmp(d.szDeviceType, "MODEM") == 0)
            names.push_back(d.szDeviceName);
    return TRUE;
}

DWORD CRasConnection::CreateEntry(const char* pszEntry, const char* pszDeviceType,
                                  const char* pszDeviceName, DWORD dwNetProtocols, DWORD dwFraming,
                                  const char* pszNumber, const char* pszPhonebook)
{
    // For this call ERROR_ALREADY_EXISTS means the name is in the phonebook. Stopping here keeps
    // an existing entry from being overwritten, since RasSetEntryPropertiesA replaces as readily
    // as it creates.
    if (RasValidateEntryNameA(Book(pszPhonebook), pszEntry) == ERROR_ALREADY_EXISTS)
        return ERROR_ALREADY_EXISTS;
    RASENTRYA entry;
    std::memset(&entry, 0, sizeof(entry));
    entry.dwSize = sizeof(entry);
    Copy(entry.szLocalPhoneNumber, sizeof(entry.szLocalPhoneNumber), pszNumber);
    entry.dwfNetProtocols = dwNetProtocols;
    entry.dwFramingProtocol = dwFraming;
    Copy(entry.szDeviceType, sizeof(entry.szDeviceType), pszDeviceType);
    Copy(entry.szDeviceName, sizeof(entry.szDeviceName), pszDeviceName);
    return RasSetEntryPropertiesA(Book(pszPhonebook), pszEntry, &entry, sizeof(entry), nullptr, 0);
}

DWORD CRasConnection::GetEntryProperties(const char* pszEntry, RASENTRYA& entry,
                                         const char* pszPhonebook)
{
    // Here the same code is the good case: the entry has to exist before it can be read. Any other
    // answer becomes 755, the value CopyEntry tests for.
    if (RasValidateEntryNameA(Book(pszPhonebook), pszEntry) != ERROR_ALREADY_EXISTS)
        return 755;
    std::memset(&entry, 0, sizeof(entry));
    entry.dwSize = sizeof(entry);
    DWORD cb = sizeof(entry);
    DWORD r = RasGetEntryPropertiesA(Book(pszPhonebook), pszEntry, &entry, &cb, nullptr, nullptr);
    // cb is both input and output: the call above may have changed it, so it gets the buffer size
    // again. The result of this second call is the one returned.
    cb = sizeof(entry);
    r = RasGetEntryPropertiesA(Book(pszPhonebook), pszEntry, &entry, &cb, nullptr, nullptr);
    return r;
}

// Switches the bits of dwMask and leaves the other options alone. With options 0x11 and mask 0x18,
// on gives 0x19 and off gives 0x01.
DWORD CRasConnection::SetEntryOptions(const char* pszEntry, DWORD dwMask, BOOL bOn,
                                      const char* pszPhonebook)
{
    RASENTRYA entry;
    DWORD r = GetEntryProperties(pszEntry, entry, pszPhonebook);
    if (r)
        return r;
    if (bOn)
        entry.dwfOptions |= dwMask;
    else
        entry.dwfOptions &= ~dwMask;
    return RasSetEntryPropertiesA(Book(pszPhonebook), pszEntry, &entry, sizeof(entry), nullptr, 0);
}

DWORD CRasConnection::SetEntryNetProtocols(const char* pszEntry, DWORD dwProtocols,
                                           const char* pszPhonebook)
{
    RASENTRYA entry;
    DWORD r = GetEntryProperties(pszEntry, entry, pszPhonebook);
    if (r)
        return r;
    // Replaces the whole protocol set, unlike SetEntryOptions, which merges bits. Protocols
    // missing from dwProtocols are switched off.
    entry.dwfNetProtocols = dwProtocols;
    return RasSetEntryPropertiesA(Book(pszPhonebook), pszEntry, &entry, sizeof(entry), nullptr, 0);
}

// nWhich picks the address: 1 is the entry's own, 2 and 3 are the DNS servers, 4 and 5 the WINS
// servers. Any other value writes the entry back unchanged.
DWORD CRasConnection::SetEntryIpAddress(const char* pszEntry, int nWhich, BYTE a, BYTE b, BYTE c,
                                        BYTE d, const char* pszPhonebook)
{
    RASENTRYA entry;
    DWORD r = GetEntryProperties(pszEntry, entry, pszPhonebook);
    if (r)
        return r;
    RASIPADDR addr{a, b, c, d};
    switch (nWhich)
    {
        case 1:
            // RAS uses the address in the entry only while this flag is set; without it the server
            // assigns one.
            entry.dwfOptions |= RASEO_SpecificIpAddr;
            entry.ipaddr = addr;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        {
            entry.dwfOptions |= RASEO_SpecificNameServers;
            // The order of this table has to match nWhich from 2 upwards: 4 gives index 2, the
            // first WINS server.
            RASIPADDR* targets[] = {&entry.ipaddrDns, &entry.ipaddrDnsAlt, &entry.ipaddrWins,
                                    &entry.ipaddrWinsAlt};
            *targets[nWhich - 2] = addr;
            break;
        }
        default:
            break;
    }
    return RasSetEntryPropertiesA(Book(pszPhonebook), pszEntry, &entry, sizeof(entry), nullptr, 0);
}

DWORD CRasConnection::CopyEntry(const char* pszSource, const char* pszTarget)
{
    RASENTRYA entry;
    if (GetEntryProperties(pszSource, entry, nullptr) == 755)
        return 755;
    // Both names refer to the default phonebook, and an existing target entry is overwritten.
    return RasSetEntryPropertiesA(nullptr, pszTarget, &entry, sizeof(entry), nullptr, 0);
}

// Shared by the three public dial methods. dwNotifierType tells RAS how to read pNotifier, so the
// two have to be changed together. A null text becomes an empty field.
DWORD CRasConnection::Dial(const char* pszEntry, DWORD dwNotifierType, LPVOID pNotifier,
                           const char* pszNumber, const char* pszUser, const char* pszPassword,
                           const char* pszDomain, const char* pszPhonebook)
{
    RASDIALPARAMSA params;
    std::memset(&params, 0, sizeof(params));
    params.dwSize = sizeof(params);
    Copy(params.szEntryName, sizeof(params.szEntryName), pszEntry);
    Copy(params.szPhoneNumber, sizeof(params.szPhoneNumber), pszNumber);
    Copy(params.szUserName, sizeof(params.szUserName), pszUser);
    Copy(params.szPassword, sizeof(params.szPassword), pszPassword);
    Copy(params.szDomain, sizeof(params.szDomain), pszDomain);
    // RasDialA requires the handle variable to be null on entry. An earlier call's handle is
    // forgotten here, not hung up, so HangUp has to come first.
    m_hRasConn = nullptr;
    DWORD r =
        RasDialA(nullptr, Book(pszPhonebook), &params, dwNotifierType, pNotifier, &m_hRasConn);
    // The password leaves no copy behind on the stack.
    std::memset(params.szPassword, 0, sizeof(params.szPassword));
    return r;
}

DWORD CRasConnection::DialSync(const char* pszEntry, const char* pszNumber, const char* pszUser,
                               const char* pszPassword, const char* pszDomain,
                               const char* pszPhonebook)
{
    // Without a notifier RasDialA blocks until the call is connected or has failed.
    return Dial(pszEntry, 0, nullptr, pszNumber, pszUser, pszPassword, pszDomain, pszPhonebook);
}

DWORD CRasConnection::DialWithCallback(const char* pszEntry, RASDIALFUNC1 pfnNotify,
                                       const char* pszNumber, const char* pszUser,
                                       const char* pszPassword, const char* pszDomain,
                                       const char* pszPhonebook)
{
    // Type 1 stands for a RASDIALFUNC1 callback, which also receives the handle and the extended
    // error. The call returns at once, and progress arrives on a thread of RAS.
    return Dial(pszEntry, 1, reinterpret_cast<LPVOID>(pfnNotify), pszNumber, pszUser, pszPassword,
                pszDomain, pszPhonebook);
}

DWORD CRasConnection::DialWithWindow(const char* pszEntry, HWND hWnd, const char* pszNumber,
                                     const char* pszUser, const char* pszPassword,
                                     const char* pszDomain, const char* pszPhonebook)
{
    // Type 0xFFFFFFFF marks the notifier as a window handle, so progress arrives as messages to
    // that window.
    return Dial(pszEntry, 0xFFFFFFFF, hWnd, pszNumber, pszUser, pszPassword, pszDomain,
                pszPhonebook);
}

BOOL CRasConnection::GetStatusText(std::string& strText, BOOL& bConnected)
{
    // Indexed directly by the state number, so the order is fixed: entry 0 is RASCS_OpenPort and
    // entry 23 RASCS_SubEntryDisconnected.
    static const char* const apszStates[] = {
        "Opening the port...",
        "Port has been opened successfully",
        "Connecting to the device...",
        "The device has connected successfully.",
        "All devices in the device chain have successfully connected.",
        "Verifying the user name and password...",
        "An authentication event has occurred.",
        "Requested another validation attempt with a new user.",
        "Server has requested a callback number.",
        "The client has requested to change the password",
        "Registering your computer on the network...",
        "The link-speed calculation phase is starting...",
        "An authentication request is being acknowledged.",
        "Reauthentication (after callback) is starting. ",
        "The client has successfully completed authentication.",
        "The line is about to disconnect for callback.",
        "Delaying to give the modem time to reset for callback.",
        "Waiting for an incoming call from server.",
        "Projection result information is available.",
        "User authentication is being initiated or retried.",
        "Client has been called back and is about to resume authentication.",
        "Logging on to the network...",
        "Subentry has been connected",
        "Subentry has been disconnected",
    };
    // These states start at RASCS_Interactive, far above the first table, so that value is
    // subtracted to get the index 0 to 3.
    static const char* const apszInteractive[] = {
        "Terminal state supported by RASPHONE.EXE.",
        "Retry authentication state supported by RASPHONE.EXE.",
        "Callback state supported by RASPHONE.EXE.",
        "Change password state supported by RASPHONE.EXE.",
    };
    bConnected = FALSE;
    m_status.dwSize = sizeof(m_status);
    if (RasGetConnectStatusA(m_hRasConn, &m_status) != 0)
        return FALSE;
    DWORD dwState = m_status.rasconnstate;
    // 24 is the length of apszStates and has to change with it. These states and the interactive
    // ones fall through to the final FALSE, because the dial is still under way.
    if (dwState < 24)
        strText = apszStates[dwState];
    else if (dwState >= RASCS_Interactive && dwState <= RASCS_PasswordExpired)
        strText = apszInteractive[dwState - RASCS_Interactive];
    else if (dwState == RASCS_Connected)
    {
        strText = "Connect to remote server successfully!\nPlease wait...";
        bConnected = TRUE;
        return TRUE;
    }
    else if (dwState == RASCS_Disconnected)
    {
        strText = "Disconnected";
        return TRUE;
    }
    return FALSE;
}

// Appends the extended code only when there is one, as in " Extended Error Code: 5". For error 0
// it gives a fixed text and 756 without asking RAS.
DWORD CRasConnection::GetErrorText(DWORD dwError, DWORD dwExtended, std::string& strText)
{
    if (dwError == 0)
    {
        strText = "Fail to get error string";
        return 756;
    }
    char szText[256] = {};
    // szText starts zeroed, so a failed lookup leaves an empty text instead of stray characters.
    DWORD r = RasGetErrorStringA(dwError, szText, sizeof(szText));
    strText = szText;
    if (dwExtended)
        strText += " Extended Error Code: " + std::to_string(dwExtended);
    return r;
}

DWORD CRasConnection::GetStatusErrorText(std::string& strText)
{
    // Uses the status of the last GetStatusText and does not refresh it.
    return GetErrorText(m_status.dwError, 0, strText);
}

// Compares entry names without regard to case. If several connections match, the last one wins; if
// none does, hConn is left as it was.
BOOL CRasConnection::FindConnection(const char* pszEntry, HRASCONN& hConn)
{
    std::vector<RASCONNA> conns(16);
    conns[0].dwSize = sizeof(RASCONNA);
    DWORD cb = static_cast<DWORD>(conns.size() * sizeof(RASCONNA));
    DWORD nCount = 0;
    DWORD r = RasEnumConnectionsA(conns.data(), &cb, &nCount);
    // Room for 16 connections normally suffices. Otherwise cb now holds the bytes needed, and the
    // list is fetched again at that size.
    if (r == ERROR_BUFFER_TOO_SMALL)
    {
        conns.resize(cb / sizeof(RASCONNA));
        conns[0].dwSize = sizeof(RASCONNA);
        r = RasEnumConnectionsA(conns.data(), &cb, &nCount);
    }
    if (r != 0)
        return FALSE;
    BOOL bFound = FALSE;
    for (DWORD i = 0; i < nCount; ++i)
        if (strcasecmp(conns[i].szEntryName, pszEntry ? pszEntry : "") == 0)
        {
            hConn = conns[i].hrasconn;
            bFound = TRUE;
        }
    return bFound;
}

// Prefers the handle of this object's own call. pszEntry matters only when there is none, and then
// a connection opened elsewhere under that name is ended.
BOOL CRasConnection::HangUp(const char* pszEntry)
{
    HRASCONN hConn = m_hRasConn;
    if (!hConn && !FindConnection(pszEntry, hConn))
        return FALSE;
    DWORD r = RasHangUpA(hConn);
    if (hConn == m_hRasConn)
        m_hRasConn = nullptr; // the handle is gone either way
    return r == 0;
}
