// The site's version text ("4.130 Patch5 Alpha1") and the tests the station and the simulator
// make on it.
#pragma once

#include "win/WinTypes.h"

#include <string_view>

// Sites from this version on send the newer index and frame records; older ones the older forms.
constexpr std::string_view NEW_RECORD_FORMS_VERSION = "4.030";

// Plain text comparison, as sites have always been told apart by this one.
inline bool HasNewRecordForms(std::string_view siteVersion)
{
    return siteVersion.compare(NEW_RECORD_FORMS_VERSION) >= 0;
}

// Plain byte-wise text order: TRUE when `siteVersion` sorts before `other`. Some checks were
// always made so (the search window, the backup schedules) and sites rely on them as they are:
// "4.030 Patch4 Alpha15" sorts below "4.030-Patch4-Alpha15", "10.0" below "4.025".
inline bool IsVersionTextBelow(std::string_view siteVersion, std::string_view other)
{
    return siteVersion.compare(other) < 0;
}

// Splits a version text into its number ("4.130"), "Patch" and "Alpha" values, each 0 when
// absent. FALSE when none of the three is there.
BOOL ParseSiteVersion(const char* text, float* pNumber, int* pPatch, int* pAlpha);
// TRUE when `siteVersion` is not older than `required`.
BOOL IsVersionAtLeast(const char* siteVersion, const char* required);
