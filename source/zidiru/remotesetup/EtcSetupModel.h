// What the miscellaneous page does at the site, apart from its controls: the screen divisions
// the site's own monitor offers by its model, a division change and a restart with their audit
// records, and whether the setup user level may restart the site. User-interface thread.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

class CSetupSite;

class CEtcSetupModel
{
public:
    // One division the site offers: its text's key and what it stands for.
    struct tagDIVISION
    {
        const char* pszKey;
        int nData;
    };
    static constexpr char RESTART_AUDIT[] = "Restart";

    // The divisions of a site model; none while it is unknown whether the site overlays.
    static std::vector<tagDIVISION> GetDivisions(int nSiteModel, BOOL bOverlay,
                                                 BOOL bOverlayUnknown);
    static CString GetDivisionAuditText(int nData);
    // The setup user level of the site's password file in the folder; full rights ("User3") when
    // the file or its key is missing.
    static BOOL IsFullRightsLevel(const std::string& strRemoteFolder);

    // The site's model and whether it overlays, as its login said; FALSE without a session.
    static BOOL GetSiteModel(CSetupSite* pSite, int* pnModel, BOOL* pbOverlay, BOOL* pbUnknown);
    // The division at the list's position (from 0) goes to the site at once; audited.
    static BOOL ChangeDivision(CSetupSite& site, int nPosition, int nData);
    // Audited, then sent; the site does not answer.
    static BOOL RestartSite(CSetupSite& site);
};
