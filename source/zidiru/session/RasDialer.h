// The station's dial-up procedure: one phonebook entry "Q Network" on the first modem, dialled
// with the site's number and the station's dial-up credentials, followed in plain-language texts.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <memory>
#include <string>

class CRasConnection;

// The message box of a dial error; the shell points it at the platform's message box.
typedef int (*PFN_RAS_MESSAGEBOX)(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT uType);
extern PFN_RAS_MESSAGEBOX g_pfnRasMessageBox;

class CRasDialer
{
public:
    static constexpr const char* ENTRY_NAME = "Q Network";
    static constexpr DWORD ENTRY_OPTIONS = 0x4E18;

    CRasDialer();
    virtual ~CRasDialer();

    BOOL FindModemDevice();
    BOOL EnsureEntry();
    BOOL Dial(const char* pszNumber, const char* pszUser, const char* pszPassword);
    BOOL DialAndWait();
    void HangUp();
    std::string GetEntryDeviceName();
    void PumpMessage();

    const std::string& GetStatusText() const { return m_strStatus; }
    // The pause between two looks at the dial (100 ms); shorter in tests.
    void SetPollInterval(DWORD dwMilliseconds) { m_dwPollMs = dwMilliseconds; }

    // The station's dial-up account, kept in its settings ("Guest" and "8067" until changed).
    static std::string GetDialUpUser();
    static std::string GetDialUpPassword();
    static BOOL SetDialUpAccount(const char* pszUser, const char* pszPassword);

private:
    std::unique_ptr<CRasConnection> m_pConnection;
    std::string m_strStatus;
    std::string m_strModemDevice;
    std::atomic<bool> m_bCancel{false};
    std::string m_strNumber;
    std::string m_strUser;
    std::string m_strPassword;
    DWORD m_dwPollMs = 100;
};
