/*
 * Moves one control-output record between the program and a site, and keeps beside it the in-use
 * flags as last loaded or stored. A load or a save that succeeds renews those flags through
 * KeepInUse, so ApplyInUseMask can put them back after the mask byte has overwritten the first
 * few.
 */
#include "devicesetup/ControlOutputSetup.h"

#include "devicesetup/SetupSite.h"

#include <cstring>

CControlOutputSetup::CControlOutputSetup()
{
    Reset();
}

void CControlOutputSetup::Reset()
{
    m_bLoaded = FALSE;
    for (int i = 0; i < OUTPUTS; ++i)
    {
        m_abKeptInUse[i] = 0;
        m_record.byUse[i] = 0;
        m_record.szName[i][0] = '\0';
        m_record.byOnHour[i] = 0;
        m_record.byOnMinute[i] = 0;
        m_record.byOffHour[i] = 0;
        m_record.byOffMinute[i] = 0;
        m_record.bySensor[i] = 0;
        m_record.dwWorkSeconds[i] = 0;
    }
    m_record.byResetByte = 0;
    m_record.byInUseMask = 0;
}

void CControlOutputSetup::KeepInUse()
{
    std::memcpy(m_abKeptInUse, m_record.byUse, sizeof m_abKeptInUse);
    m_bLoaded = TRUE;
}

BOOL CControlOutputSetup::Load(CSetupSite& site)
{
    // A failed request leaves its buffer undefined: load aside and take only a whole record.
    tagCONTROLOUTPUT loaded{};
    if (!site.LoadSetup(ST_cfgControlOutput, &loaded))
        return FALSE;
    m_record = loaded;
    KeepInUse();
    return TRUE;
}

BOOL CControlOutputSetup::Save(CSetupSite& site)
{
    if (!site.SaveSetup(ST_cfgControlOutput, &m_record))
        return FALSE;
    KeepInUse();
    return TRUE;
}

void CControlOutputSetup::ApplyInUseMask(BOOL bFromMask)
{
    if (!bFromMask)
    {
        std::memcpy(m_record.byUse, m_abKeptInUse, sizeof m_abKeptInUse);
        return;
    }
    // Bit 0 is the first output: a mask of 0x05 puts outputs 1 and 3 in use and takes 2 and 4 out.
    // The flags of the others stay as they are.
    for (int i = 0; i < MASKED_OUTPUTS; ++i)
        m_record.byUse[i] = (m_record.byInUseMask >> i) & 1;
}
