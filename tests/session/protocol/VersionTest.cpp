#include "session/ServiceManager.h"

#include <gtest/gtest.h>

TEST(SiteVersion, ParsesNumberPatchAndAlpha)
{
    struct Case
    {
        const char* text;
        BOOL ok;
        float number;
        int patch, alpha;
    } cases[] = {
        {"4.130 Patch4 Alpha1", TRUE, 4.13f, 4, 1},
        {"4.130-Patch4-Alpha1", TRUE, 4.13f, 4, 1},
        {"4.120 alpha4", TRUE, 4.12f, 0, 4},
        {"Patch3", TRUE, 0, 3, 0},
        {"4.2", TRUE, 4.2f, 0, 0},
        {"", FALSE, 0, 0, 0},
        {"release", FALSE, 0, 0, 0},
        {"4.130 Patch99999999999999999999", TRUE, 4.13f, 2147483647, 0}, // clamped, no overflow
        {"4.130 PatchX", TRUE, 4.13f, 0, 0},
        // A number apart from its word is a token of its own: no patch, no alpha.
        {"4.010 Patch 1", TRUE, 4.01f, 0, 0},
        {"4.130 Patch 4 Alpha 12", TRUE, 4.13f, 0, 0},
        {"4.130 Patch 4.1", TRUE, 4.1f, 0, 0},
    };
    for (const auto& c : cases)
    {
        float n = -1;
        int p = -1, a = -1;
        EXPECT_EQ(CServiceManager::ParseVersion(c.text, &n, &p, &a), c.ok) << c.text;
        EXPECT_FLOAT_EQ(n, c.number) << c.text;
        EXPECT_EQ(p, c.patch) << c.text;
        EXPECT_EQ(a, c.alpha) << c.text;
    }
}

TEST(SiteVersion, EveryGateOverSiteVersions)
{
    struct Case
    {
        const char* site;
        const char* required;
        BOOL atLeast;
    } cases[] = {
        {"4.130 Patch4", "4.130 Patch4 Alpha1", TRUE}, // a release beats its alphas
        {"4.130 Patch4", "4.130 Patch5 Alpha1", FALSE},
        {"4.130 Patch4", "4.130 Alpha13", TRUE}, // the site has a patch, the requirement none
        {"4.130 Alpha13", "4.130 Alpha13", TRUE},
        {"4.130 Alpha13", "4.130 Patch3", FALSE},
        {"4.130 Alpha12", "4.130 Alpha13", FALSE},
        {"4.120", "4.120 Alpha4", TRUE},
        {"4.120 Alpha3", "4.120 Alpha4", FALSE},
        {"4.2", "4.130 Patch5 Alpha1", TRUE}, // 4.2 is a larger number than 4.130
        {"4.13", "4.130", TRUE},              // 4.13 equals 4.130
        {"4.13", "4.130 Alpha13", TRUE},
        {"4.110 Patch9", "4.120 Alpha4", FALSE},
        {"4.120 Patch3 Alpha13", "4.120 Patch3 Alpha13", TRUE},
        {"4.120 Patch3 Alpha12", "4.120 Patch3 Alpha13", FALSE},
        {"4.130 Patch3", "4.130 Patch3", TRUE},
        {"4.130 Patch5 Alpha1", "4.130 Patch5 Alpha1", TRUE},
        {"4.130-Patch5", "4.130 Patch5 Alpha1", TRUE}, // the hyphen separates like a blank
        {"Patch5", "4.130 Patch4 Alpha1", TRUE},       // no number: patch and alpha decide
        {"Patch3", "4.130 Patch4 Alpha1", FALSE},
        {"", "4.130 Alpha13", FALSE},
        {"garbage", "4.130 Alpha13", FALSE},
        {"4.130 Patch5", "", FALSE},
        {"4.010 Patch 1", "4.010 Patch 1", TRUE},
        {"4.010 Patch 2", "4.010 Patch 1", TRUE},
        {"4.010", "4.010 Patch 1", TRUE}, // a number apart from its word is no patch
    };
    for (const auto& c : cases)
        EXPECT_EQ(CServiceManager::IsVersionAtLeast(c.site, c.required), c.atLeast)
            << c.site << " >= " << c.required;
}
