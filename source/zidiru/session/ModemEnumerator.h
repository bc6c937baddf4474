// The modems installed on the station, read from the registry: model texts, ports, port speeds
// and the AT initialisation string their settings describe. Every query reads afresh.
#pragma once

#include "win/WinTypes.h"

#include <string>

class CModemEnumerator
{
public:
    enum
    {
        MAX_MODEMS = 10,
    };

    CModemEnumerator() = default;
    virtual ~CModemEnumerator() = default;

    int GetModemCount();
    std::string GetFirstModemName();
    int FindModem(const char* pszModel);
    BOOL IsModemInstalled(const char* pszModel);
    std::string GetModemModel(int nSlot);
    std::string GetModemPort(int nSlot);
    int GetModemPortNumber(int nSlot);
    int GetModemPortNumber(const char* pszModel);
    int GetMaxBaudRate(const char* pszModel);
    std::string GetResetString(const char* pszModel);
    // nSpeakerMode: -1 leave alone, 0 off, 1 low, 2 medium, 3 high.
    std::string BuildInitString(const char* pszModel, int nSpeakerMode);
    BOOL HasSpeakerControl(const char* pszModel);
    int CountSpeakerVolumes(const char* pszModel);
    void FillComboBox(HWND hCombo);
    void FillListBox(HWND hList);

    std::string GetFirstSubKeyName(HKEY hRoot, const char* pszKeyPath);
    std::string ReadRegistryText(HKEY hRoot, const char* pszKeyPath, const char* pszValue,
                                 const char* pszDefault);
    std::string GetModemKeyPath(int nSlot);
    static std::string GetModemClassGuid();
    static std::string FormatKeyNumber(int nNumber);

private:
    bool IsListed(const std::string& strModel) const;
    std::string Setting(const char* pszModel, const char* pszValue);
    void Fill(HWND hWnd, UINT nReset, UINT nAdd);
};

// Number of presets of a PTZ protocol (0 to 91), -1 when it has none.
int GetPtzPresetCountEntry(int nProtocol);
