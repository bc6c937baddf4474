/*
 * Checks that HasNewRecordForms holds from version 4.030 on, also with patch text after the
 * number, and not for 4.029, 3.900 or an empty version.
 */
#include "protocol/SiteVersion.h"

#include <gtest/gtest.h>

TEST(SiteVersion, NewRecordFormsFromTheirVersionOn)
{
    struct Case
    {
        const char* version;
        bool newer;
    } cases[] = {
        {"4.030", true},  {"4.030 Patch1", true}, {"4.130 Patch5 Alpha1", true},
        {"4.029", false}, {"3.900", false},       {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasNewRecordForms(c.version), c.newer) << c.version;
}
