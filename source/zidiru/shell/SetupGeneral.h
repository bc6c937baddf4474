// The General page of the local setup sheet: the station's client options (auto-connection
// time, status bar, watermark proof, saving of received pictures and its drive) and the
// automated reconnection of lost sites. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/ImageList.h"
#include "afx/PropertySheet.h"
#include "sites/ClientConfig.h"

#include <string>

class CSetupGeneral : public CPropertyPage
{
    DECLARE_DYNAMIC(CSetupGeneral)
public:
    enum
    {
        IDD = 908,
        IDC_RETRY_COUNT = 1011,
        IDC_STATUS_BAR = 1019,
        IDC_TIME_LABEL = 1156,
        IDC_SECONDS_LABEL = 1157,
        IDC_SAVE_BOX = 1174,
        IDC_SAVE_NOW_SCREEN = 1175,
        IDC_SAVE_REMOTE_SEARCH = 1176,
        IDC_AUTO_CONNECT_TIME = 1184,
        IDC_DRIVES = 1195,
        IDC_DRIVE_LABEL = 1196,
        IDC_AUTO_RECONNECT = 1249,
        IDC_RETRY_LABEL = 1250,
        IDC_WATERMARK_BOX = 1575,
        IDC_WATERMARK_PROOF = 1577,
    };
    // The drive pictures: images 0 to 3 of bitmap 144 for fixed, CD-ROM, removable and network.
    static constexpr UINT IDB_DRIVES = 144;
    enum
    {
        IMAGE_FIXED = 0,
        IMAGE_CDROM = 1,
        IMAGE_REMOVABLE = 2,
        IMAGE_NETWORK = 3,
    };

    CSetupGeneral();

    // TRUE keeps the automated-reconnection controls disabled (the telephone line type).
    void SetReconnectLock(BOOL bLock) { m_bReconnectLock = bLock ? 1 : 0; }
    BOOL GetReconnectLock() const { return m_bReconnectLock; }
    // The auto-connection time or the status bar changed; read after the sheet closed.
    int m_bChanged = 0;
    // The page's copy of the client options.
    CClientConfig m_config;

    // The stored auto-connection time of an entered text: the number when above 59, else 60.
    static int AutoConnectSeconds(const std::string& strText);
    // The drive letters of the drive box, as the station's drives give them: fixed, CD-ROM,
    // removable and network drives (RAM disks and others left out), as a text.
    static std::string LocalDrives();

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnTimeChange();
    void OnStatusBarClick();
    void OnAutoReconnectClick();
    void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    void FillDrives();
    void EnableReconnect();

    BYTE m_bReconnectLock;
    BOOL m_bFilling = FALSE; // the page puts its values in: no change of the operator's
    CImageList m_driveImages;
    CComboBoxEx m_driveBox;
};
