// A thin layer over dial-up networking: devices, phonebook entries and their properties, the
// three ways of dialling, state texts, error texts, hang-up and the search of connections.
// Results are dial-up error codes (0 = success) unless said otherwise; an empty phonebook text
// means the default phonebook.
#pragma once

#include "ras/Ras.h"

#include <string>
#include <vector>

class CRasConnection
{
public:
    CRasConnection();

    int GetDeviceCount();
    BOOL GetDeviceInfo(int nIndex, std::string& strName, std::string& strType);
    int GetModemCount();
    BOOL GetModemNames(std::vector<std::string>& names);

    DWORD CreateEntry(const char* pszEntry, const char* pszDeviceType, const char* pszDeviceName,
                      DWORD dwNetProtocols, DWORD dwFraming, const char* pszNumber,
                      const char* pszPhonebook);
    DWORD GetEntryProperties(const char* pszEntry, RASENTRYA& entry, const char* pszPhonebook);
    DWORD SetEntryOptions(const char* pszEntry, DWORD dwMask, BOOL bOn, const char* pszPhonebook);
    DWORD SetEntryNetProtocols(const char* pszEntry, DWORD dwProtocols, const char* pszPhonebook);
    DWORD SetEntryIpAddress(const char* pszEntry, int nWhich, BYTE a, BYTE b, BYTE c, BYTE d,
                            const char* pszPhonebook);
    DWORD CopyEntry(const char* pszSource, const char* pszTarget);

    DWORD DialSync(const char* pszEntry, const char* pszNumber, const char* pszUser,
                   const char* pszPassword, const char* pszDomain, const char* pszPhonebook);
    DWORD DialWithCallback(const char* pszEntry, RASDIALFUNC1 pfnNotify, const char* pszNumber,
                           const char* pszUser, const char* pszPassword, const char* pszDomain,
                           const char* pszPhonebook);
    DWORD DialWithWindow(const char* pszEntry, HWND hWnd, const char* pszNumber,
                         const char* pszUser, const char* pszPassword, const char* pszDomain,
                         const char* pszPhonebook);

    // Refreshes the status; the text of the state replaces strText (unknown states leave it).
    // TRUE when dialling has ended, connected or not.
    BOOL GetStatusText(std::string& strText, BOOL& bConnected);
    DWORD GetErrorText(DWORD dwError, DWORD dwExtended, std::string& strText);
    DWORD GetStatusErrorText(std::string& strText);
    BOOL FindConnection(const char* pszEntry, HRASCONN& hConn);
    BOOL HangUp(const char* pszEntry);

private:
    DWORD Dial(const char* pszEntry, DWORD dwNotifierType, LPVOID pNotifier, const char* pszNumber,
               const char* pszUser, const char* pszPassword, const char* pszDomain,
               const char* pszPhonebook);
    BOOL EnumDevices(std::vector<RASDEVINFOA>& devices, DWORD& dwResult);

    HRASCONN m_hRasConn;
    RASCONNSTATUSA m_status;
};
