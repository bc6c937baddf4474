// CControlOutputSetup: one control-output record of a site (setup type 6, the relays), with whether
// it came from the site and the in-use flags as last loaded or stored. The pages of the remote
// setup keep one as loaded and one as edited. User-interface thread.
#pragma once

#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

class CSetupSite;

class CControlOutputSetup
{
public:
    static constexpr int OUTPUTS = 16;
    // Outputs that the in-use mask byte covers.
    static constexpr int MASKED_OUTPUTS = 4;

    CControlOutputSetup();
    virtual ~CControlOutputSetup() = default;

    // Not loaded; every output unused and cleared. The rest of each name and the reserved bytes
    // stay as they are.
    void Reset();
    // Reads type 6 from the site. Nothing changes unless a whole record arrived.
    BOOL Load(CSetupSite& site);
    // Stores the record on the site; the kept flags follow only on success.
    BOOL Save(CSetupSite& site);
    // bFromMask: outputs 1 to 4 from the mask byte; else all 16 from the kept flags.
    void ApplyInUseMask(BOOL bFromMask);

    // Public: the pages compare and copy the object whole.
    BYTE m_bLoaded = 0;
    BYTE m_abKeptInUse[OUTPUTS]{};
    tagCONTROLOUTPUT m_record{};

private:
    void KeepInUse();
};
