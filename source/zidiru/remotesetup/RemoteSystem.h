// CRemoteSystem: the remote setup page of shutdown and restart schedules, video loss, watermark and
// display type (template 155). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteSystem : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 155,
        IDC_BACKUP_SCHEDULE = 1200,
    };
    explicit CRemoteSystem(UINT nIDTemplate = IDD);

protected:
    BOOL OnInitDialog() override;
    // The site's backup schedules, in their own dialog.
    void OnSiteBackupSchedule();
    DECLARE_MESSAGE_MAP()
};
