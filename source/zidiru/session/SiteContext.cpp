#include "session/SiteContext.h"

#include <cstring>

CSiteContext::CSiteContext() = default;

CSiteContext::~CSiteContext()
{
    delete m_pSiteInfo;
}

void CSiteContext::ClearHardwareSetup()
{
    memset(&m_hardwareSetup, 0, sizeof m_hardwareSetup);
    m_bHardwareSetupLoaded = 0;
}

void CSiteContext::ClearControlOutputSetup()
{
    memset(&m_controlOutput, 0, sizeof m_controlOutput);
    m_bControlOutputLoaded = 0;
}

int CSiteContext::GetModelChannelCount() const
{
    return m_nModelCode == 1 ? 16 : m_nModelCode == 2 ? 4 : 8;
}

int CSiteContext::GetCameraCount() const
{
    return m_nCameraCount == 4 || m_nCameraCount == 16 ? m_nCameraCount : 8;
}

int CSiteContext::GetChannelCountByModel() const
{
    switch (m_nSiteModel)
    {
        case 1004:
        case 4000:
            return 4;
        case 1016:
            return 16;
        case 1032:
            return 32;
        default:
            return 8;
    }
}
