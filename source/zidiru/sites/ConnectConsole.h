// What the connection controller and its connecting dialogs ask of the main console. The console
// implements it and hands itself to its controller; the site directory knows the console only
// through this class. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/String.h"

class CAudioPlayConfig;
class CClientConfig;
class CRasDialer;
class CSecureChannelInfo;
class CSiteConnector;
struct tagEMERGENCYMSG;

class CConnectConsole
{
public:
    virtual ~CConnectConsole() = default;

    // The console's window, the owner of the connecting dialogs.
    virtual CWnd* GetConsoleWnd() = 0;
    // The console's controller (the connecting dialogs hang the dial-up line up through it).
    virtual CSiteConnector& GetConnector() = 0;
    // The title: the model name, then " - " and the text when there is one.
    virtual void UpdateTitle(LPCTSTR lpszText) = 0;
    // The caption "SITE : <code>(<name>)" of the connected current site.
    virtual void SetSiteCaption(const CString& strCaption) = 0;
    // Every connect procedure ends by saying it is done.
    virtual void SetConnectDone() = 0;
    // A connect attempt is over (Cancel, time-out, a refusal on a telephone line).
    virtual void ClearConnecting() = 0;
    virtual void ShowRelayAndSensorButtons(int nCmdShow) = 0;
    virtual void EnableRelayButtons() = 0;
    // The caption of the console's message boxes.
    virtual CString GetModelName() = 0;
    virtual CClientConfig& GetClientOptions() = 0;
    virtual CAudioPlayConfig& GetAudioOptions() = 0;
    // The secure-channel table of a slot (null for a slot out of range).
    virtual CSecureChannelInfo* GetSecureChannels(int nSlot) = 0;
    // A web start: its site's code, address and name (arguments 0 to 2).
    virtual BOOL IsWebStart() = 0;
    virtual CString GetWebArgument(int nIndex) = 0;
    // Runs the local setup sheet (page 0 first, the dialler for its Modem page). TRUE after OK
    // with the General page changed: then its auto connection time and status-bar option are
    // given back.
    virtual BOOL RunLocalSetupSheet(CRasDialer* pDialer, int* pnAutoConnectSeconds,
                                    BOOL* pbStatusBar) = 0;
    // The emergency message being handled (its address field holds the sender's), or null.
    virtual const tagEMERGENCYMSG* GetEmergencyMessage() { return nullptr; }
    // The live video area of the skin (client pixels).
    virtual CRect GetLiveVideoArea() = 0;
};
