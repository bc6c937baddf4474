/*
 * Picks the screen divisions to offer for a site's model and overlay flag, sends the chosen one to
 * the site, and restarts the site, writing audit records for both actions. GetSiteModel supplies
 * the three values that GetDivisions takes, and an entry's position in the returned list, together
 * with its nData, goes to ChangeDivision. The position is what the site receives, while nData
 * serves the audit text. The functions keep no state between calls.
 */
#include "remotesetup/EtcSetupModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"
#include "tools/QProfile.h"

#include <cstring>

namespace
{
using D = CEtcSetupModel::tagDIVISION;
// The order of entries is part of the protocol: ChangeDivision sends the position plus 1, so here
// 33 panes at position 6 go out as division 7. Moving or inserting an entry changes what the site
// is told.
const std::vector<D> kModel32 = {
    {"_IDS_PG_MSG_DIVIDE_FOUR", 4},      {"_IDS_PG_MSG_DIVIDE_SIX", 6},
    {"_IDS_PG_MSG_DIVIDE_NINE", 9},      {"_IDS_PG_MSG_DIVIDE_TEN", 10},
    {"_IDS_PG_MSG_DIVIDE_THIRTEEN", 13}, {"_IDS_PG_MSG_DIVIDE_SIXTEEN", 16},
    {"_IDS_PG_MSG_DIVIDE_33", 33},       {"_IDS_PG_MSG_DIVIDE_THIRTYSIX", 36},
    {"_IDS_PG_MSG_DIVIDE_FULL", 1},      {"_IDS_PG_MSG_DIVIDE_ROTATE", 0}};
// The first four values write a camera group's first and last number together: 58 is cameras 5 to
// 8, 1316 is 13 to 16. GetDivisionAuditText has a case for each of them.
const std::vector<D> kModel16Overlay = {
    {"_IDS_PG_MSG_DIVIDE_ONE_FOURH", 14},    {"_IDS_PG_MSG_DIVIDE_FIVE_EIGHT", 58},
    {"_IDS_PG_MSG_DIVIDE_NINE_TWELVE", 912}, {"_IDS_PG_MSG_DIVIDE_THIRTEEN_SIXTEEN", 1316},
    {"_IDS_PG_MSG_DIVIDE_NINE", 9},          {"_IDS_PG_MSG_DIVIDE_SIXTEEN", 16},
    {"_IDS_PG_MSG_DIVIDE_FULL", 1},          {"_IDS_PG_MSG_DIVIDE_ROTATE", 0}};
const std::vector<D> kModel16 = {
    {"_IDS_PG_MSG_DIVIDE_FOUR", 4},      {"_IDS_PG_MSG_DIVIDE_SIX", 6},
    {"_IDS_PG_MSG_DIVIDE_NINE", 9},      {"_IDS_PG_MSG_DIVIDE_TEN", 10},
    {"_IDS_PG_MSG_DIVIDE_THIRTEEN", 13}, {"_IDS_PG_MSG_DIVIDE_SIXTEEN", 16},
    {"_IDS_PG_MSG_DIVIDE_FULL", 1},      {"_IDS_PG_MSG_DIVIDE_ROTATE", 0}};
// An eight-camera site's first group is its four-pane screen: audited as "4", not "01-04".
const std::vector<D> kModel8Overlay = {{"_IDS_PG_MSG_DIVIDE_ONE_FOURH", 4},
                                       {"_IDS_PG_MSG_DIVIDE_FIVE_EIGHT", 58},
                                       {"_IDS_PG_MSG_DIVIDE_NINE", 9},
                                       {"_IDS_PG_MSG_DIVIDE_FULL", 1},
                                       {"_IDS_PG_MSG_DIVIDE_ROTATE", 0}};
const std::vector<D> kModel8 = {{"_IDS_PG_MSG_DIVIDE_FOUR", 4},
                                {"_IDS_PG_MSG_DIVIDE_SIX", 6},
                                {"_IDS_PG_MSG_DIVIDE_NINE", 9},
                                {"_IDS_PG_MSG_DIVIDE_FULL", 1},
                                {"_IDS_PG_MSG_DIVIDE_ROTATE", 0}};
const std::vector<D> kModel4 = {{"_IDS_PG_MSG_DIVIDE_FULL", 1}};

constexpr char kPasswordSection[] = "init";
constexpr char kPasswordLevelKey[] = "User";
constexpr char kFullRightsLevel[] = "User3";
} // namespace

// The lists are returned as copies, but their keys point to string literals and stay valid.
std::vector<CEtcSetupModel::tagDIVISION> CEtcSetupModel::GetDivisions(int nSiteModel, BOOL bOverlay,
                                                                      BOOL bOverlayUnknown)
{
    // Tested before the model, so even 1032 and 1004, whose lists do not depend on the overlay,
    // offer nothing while it is unknown.
    if (bOverlayUnknown)
        return {};
    switch (nSiteModel)
    {
        case 1032:
            return kModel32;
        case 1016:
            return bOverlay ? kModel16Overlay : kModel16;
        case 1008:
            return bOverlay ? kModel8Overlay : kModel8;
        case 1004:
            return kModel4;
        default:
            return {};
    }
}

CString CEtcSetupModel::GetDivisionAuditText(int nData)
{
    // The group values need their own texts, since the default would print 912 as "912" instead of
    // "09-12". Other values are printed as they are: 16 gives "16", and the full and rotate
    // entries give "1" and "0".
    switch (nData)
    {
        case 14:
            return "Change Screen Divide : 01-04";
        case 58:
            return "Change Screen Divide : 05-08";
        case 912:
            return "Change Screen Divide : 09-12";
        case 1316:
            return "Change Screen Divide : 13-16";
        default:
        {
            CString text;
            text.Format("Change Screen Divide : %d", nData);
            return text;
        }
    }
}

BOOL CEtcSetupModel::IsFullRightsLevel(const std::string& strRemoteFolder)
{
    if (strRemoteFolder.empty())
        return TRUE;
    CQProfile profile;
    // Folder and file name are joined as they stand, with no separator added between them.
    profile.SetProfileName((strRemoteFolder + SITE_PASSWORD_FILE).c_str());
    // The last argument is the fallback for a missing entry, and being the full rights level
    // itself it makes the comparison succeed.
    return profile.GetProfileStringA(kPasswordSection, kPasswordLevelKey, kFullRightsLevel) ==
           kFullRightsLevel;
}

// The three outputs are written only on success; on FALSE the caller's variables keep their
// earlier values.
BOOL CEtcSetupModel::GetSiteModel(CSetupSite* pSite, int* pnModel, BOOL* pbOverlay, BOOL* pbUnknown)
{
    tagSETUPSITEMODEL site;
    if (!pSite || !pSite->GetSiteModel(&site))
        return FALSE;
    *pnModel = site.nSiteModel;
    *pbOverlay = site.bOverlay;
    *pbUnknown = site.bOverlayUnknown;
    return TRUE;
}

BOOL CEtcSetupModel::ChangeDivision(CSetupSite& site, int nPosition, int nData)
{
    // List positions count from 0, the site's divisions from 1.
    const int division = nPosition + 1;
    if (!site.ChangeScreenDivision(division))
        return FALSE;
    // Written only once the change call has succeeded, so a refused change leaves no audit record.
    site.WriteAudit(GetDivisionAuditText(nData));
    return TRUE;
}

BOOL CEtcSetupModel::RestartSite(CSetupSite& site)
{
    if (!site.IsOpen())
        return FALSE;
    // The audit goes first, while the session is known to be open; unlike a division change, it is
    // therefore recorded even when the restart call then fails.
    site.WriteAudit(RESTART_AUDIT);
    return site.RestartSite();
}
