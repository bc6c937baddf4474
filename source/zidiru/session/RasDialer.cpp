/*
 * Sets up the phonebook entry, dials it and waits for the outcome. Dial finds the modem, makes
 * sure of the entry, clears away any earlier call and hands over to DialAndWait, which polls the
 * connection while keeping messages moving. Errors come from a RAS thread through g_ullDialError,
 * and HangUp stops the wait through m_bCancel. The error variable is shared by the whole process,
 * so only one dial may run at a time. The account settings are kept apart in the registry, and
 * Dial uses only the credentials it is given.
 */
#include "session/RasDialer.h"

#include "session/RasConnection.h"

#include "win/Message.h"
#include "win/Registry.h"
#include "win/Sync.h"

#include <atomic>
#include <cstring>
#include <vector>

PFN_RAS_MESSAGEBOX g_pfnRasMessageBox = nullptr;

namespace
{

constexpr const char* SETTINGS_KEY = "SOFTWARE\\DAZ4\\SETTINGS";
constexpr UINT MB_OK_ONLY = 0x0;

// The first error a dial reports, with its extended code: written by the notification on a
// dial-up thread, read by the waiting loop.
std::atomic<unsigned long long> g_ullDialError{0};

void WINAPI OnDialEvent(HRASCONN, UINT, RASCONNSTATE, DWORD dwError, DWORD dwExtended)
{
    if (!dwError)
        return;
    // The swap succeeds only while the value is 0, so later errors cannot replace the first. Code
    // and extended code share one atomic and are read as a pair: error 691 with extended 5 is
    // stored as (691 << 32) | 5.
    unsigned long long expected = 0;
    unsigned long long value = (static_cast<unsigned long long>(dwError) << 32) | dwExtended;
    g_ullDialError.compare_exchange_strong(expected, value);
}

std::string ReadSetting(const char* pszName, const char* pszDefault)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return pszDefault;
    char szText[257];
    DWORD dwType = 0;
    // One byte is held back for the terminator set below, since a registry string may be stored
    // without one. Values over 256 bytes fail the query and give the default.
    DWORD dwSize = sizeof(szText) - 1;
    LONG lStatus =
        RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szText), &dwSize);
    RegCloseKey(hKey);
    if (lStatus != ERROR_SUCCESS || dwType != REG_SZ)
        return pszDefault;
    szText[dwSize] = 0;
    return szText;
}

} // namespace

CRasDialer::CRasDialer() : m_pConnection(new CRasConnection) {}

// Defined here because the header only declares CRasConnection, and unique_ptr needs the full type
// to delete it.
CRasDialer::~CRasDialer() = default;

std::string CRasDialer::GetDialUpUser()
{
    return ReadSetting("DialUpUser", "Guest");
}

std::string CRasDialer::GetDialUpPassword()
{
    return ReadSetting("DialUpPassword", "8067");
}

BOOL CRasDialer::SetDialUpAccount(const char* pszUser, const char* pszPassword)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return FALSE;
    bool bOk = RegSetValueEx(hKey, "DialUpUser", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszUser),
                             static_cast<DWORD>(std::strlen(pszUser) + 1)) == ERROR_SUCCESS;
    // The write stands before bOk in the condition, so the password is still written when the user
    // name failed. TRUE needs both.
    bOk =
        RegSetValueEx(hKey, "DialUpPassword", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszPassword),
                      static_cast<DWORD>(std::strlen(pszPassword) + 1)) == ERROR_SUCCESS &&
        bOk;
    RegCloseKey(hKey);
    return bOk;
}

BOOL CRasDialer::FindModemDevice()
{
    int nCount = m_pConnection->GetModemCount();
    if (nCount < 0)
    {
        m_strStatus = "Fail to get modem count!";
        return FALSE;
    }
    if (nCount == 0)
    {
        m_strStatus = "There is no modem installed in your computer!";
        return FALSE;
    }
    std::vector<std::string> names;
    if (!m_pConnection->GetModemNames(names) || names.empty())
    {
        m_strStatus = "Fail to get Modem name!";
        return FALSE;
    }
    // The first modem in the list is used, even when there are several.
    m_strModemDevice = names[0];
    m_strStatus = "Success to get Modem name!";
    return TRUE;
}

BOOL CRasDialer::EnsureEntry()
{
    DWORD r = m_pConnection->CreateEntry(ENTRY_NAME, "modem", m_strModemDevice.c_str(), RASNP_Ip,
                                         RASFP_Ppp, m_strNumber.c_str(), "");
    // An existing entry is kept as it is, even with another number or modem stored in it;
    // DialAndWait passes the current number with the call. Other creation failures surface in
    // SetEntryOptions below, which needs the entry to exist.
    if (r == ERROR_ALREADY_EXISTS)
        return TRUE;
    if (m_pConnection->SetEntryOptions(ENTRY_NAME, ENTRY_OPTIONS, TRUE, "") != 0)
    {
        m_strStatus = "Fail to Set Q Network Entry!";
        return FALSE;
    }
    return TRUE;
}

BOOL CRasDialer::Dial(const char* pszNumber, const char* pszUser, const char* pszPassword)
{
    m_bCancel = false;
    FindModemDevice();
    m_strNumber = pszNumber ? pszNumber : "";
    m_strUser = pszUser ? pszUser : "";
    m_strPassword = pszPassword ? pszPassword : "";
    if (!EnsureEntry())
        return FALSE;
    HRASCONN hConn = nullptr;
    // A live connection under this entry is ended and the dial gives up; a new call takes another
    // Dial.
    if (m_pConnection->FindConnection(ENTRY_NAME, hConn))
    {
        m_pConnection->HangUp(ENTRY_NAME);
        return FALSE;
    }
    // Releases a handle left from an earlier dial, which the next RasDialA call would otherwise
    // lose.
    m_pConnection->HangUp(ENTRY_NAME);
    return DialAndWait();
}

BOOL CRasDialer::DialAndWait()
{
    // Cleared before dialling, or an error of the previous call would end this one in its first
    // round.
    g_ullDialError = 0;
    if (m_pConnection->DialWithCallback(ENTRY_NAME, OnDialEvent, m_strNumber.c_str(),
                                        m_strUser.c_str(), m_strPassword.c_str(), "", "") != 0)
    {
        // The refused call still holds a handle until it is hung up.
        m_pConnection->HangUp(ENTRY_NAME);
        return FALSE;
    }
    BOOL bConnected = FALSE;
    BOOL bEnded = FALSE;
    do
    {
        PumpMessage();
        // Checked right after the messages, because a button handled there may have called HangUp.
        // That has already ended the call, so nothing is left to release.
        if (m_bCancel)
            return FALSE;
        bEnded = m_pConnection->GetStatusText(m_strStatus, bConnected);
        Sleep(m_dwPollMs);
        // Read after the pause, so an error that arrived during it ends the dial in this round,
        // even if the state already counts as ended.
        unsigned long long ullError = g_ullDialError;
        if (ullError)
        {
            std::string strText;
            m_pConnection->GetErrorText(static_cast<DWORD>(ullError >> 32),
                                        static_cast<DWORD>(ullError & 0xffffffffu), strText);
            if (g_pfnRasMessageBox)
                g_pfnRasMessageBox(nullptr, ("Error: " + strText).c_str(), "", MB_OK_ONLY);
            m_pConnection->HangUp(ENTRY_NAME);
            return FALSE;
        }
    } while (!bEnded);
    return bConnected;
}

void CRasDialer::HangUp()
{
    // Set before the call is ended, so the waiting loop sees a cancel and not a lost connection.
    // The next Dial clears it.
    m_bCancel = true;
    m_pConnection->HangUp(ENTRY_NAME);
}

std::string CRasDialer::GetEntryDeviceName()
{
    RASENTRYA entry;
    if (m_pConnection->GetEntryProperties(ENTRY_NAME, entry, "") != 0)
        return std::string();
    entry.szDeviceName[RAS_MaxDeviceName] = 0;
    return entry.szDeviceName;
}

void CRasDialer::PumpMessage()
{
    // On the user-interface thread one round of its event loop: windows paint, buttons take
    // clicks and timers fire while the dial waits. Elsewhere one message of the queue.
    MSG msg;
    if (!win::RunEventLoopRound() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
