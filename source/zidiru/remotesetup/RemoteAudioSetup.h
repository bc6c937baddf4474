// CRemoteAudioSetup: the remote setup page of audio recording and live audio cameras (template
// 103). User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteAudioSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 103
    };
    explicit CRemoteAudioSetup(UINT nIDTemplate = IDD);
};
