// The OEM profile's and the skin layout's tables, by language file.
#include "devicesetup/SkinLayout.h"
#include "LanguageScope.h"
#include "session/LanguageFile.h"
#include "shell/OemProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks that the font, the positions and the picture cells held in the profile and layout tables
// follow the language file in use. In the parameterised tests a LanguageScope names the file first
// and the table object is built after it, since the object has its values as soon as it is
// constructed. The numbers in the case lists are the expected table entries themselves.
struct FontCase
{
    const char* file;
    const char* face;
    int charset;
};

class OemFontTest : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(OemFontTest, FontFollowsTheLanguageFile)
{
    LanguageScope language(GetParam().file);
    COemProfile profile;
    EXPECT_STREQ(profile.m_szFontFace, GetParam().face);
    EXPECT_EQ(profile.m_nFontCharset, GetParam().charset);
}

// The name is matched with its case: "korean.txt" gets the plain Arial entry, not the Korean one.
// Japanese has a face of its own but keeps character set 0.
INSTANTIATE_TEST_SUITE_P(Cases, OemFontTest,
                         ::testing::Values(FontCase{"Korean.txt", "굴림", 129},
                                           FontCase{"Japanese.txt", "ＭＳ Ｐゴシック", 0},
                                           FontCase{"French(France).txt", "Arial", 0},
                                           FontCase{"korean.txt", "Arial", 0}));

TEST(OemProfileTest, TellingValuesAndUnsetEntries)
{
    COemProfile profile;
    EXPECT_EQ(profile.m_rcLiveVideo.a, 13);
    EXPECT_EQ(profile.m_rcLiveVideo.d, 660);
    EXPECT_EQ(profile.m_rcSearchVideo.a, 16);
    EXPECT_EQ(profile.m_aDivision[3].y, 216);
    EXPECT_EQ(profile.m_aCamera[16].x, profile.m_aCamera[0].x); // 17 on the place of 1
    // The two buttons share a position, so only the picture cell tells them apart.
    EXPECT_NE(profile.m_aCamera[16].cellX, profile.m_aCamera[0].cellX);
    // Relay buttons stand 24 pixels apart, which puts the sixteenth at 540 + 360 = 900.
    EXPECT_EQ(profile.m_aRelay[15].x, 540 + 15 * 24);
    EXPECT_EQ(profile.m_aCaption[4].x, 800);
    EXPECT_EQ(profile.m_emap.cellRight, 572);
    // Never set: the search panel's cell, the search logo's size.
    EXPECT_EQ(profile.m_searchPanel.cellX, 0);
    EXPECT_EQ(profile.m_searchPanel.cellY, 0);
    EXPECT_EQ(profile.m_rcLogoSearch.c, 0);
}

// One language file and the coordinates expected with it; the fields follow the order of the
// numbers in the case list.
struct LayoutCase
{
    const char* file;
    int pageX0, pageY, firstCellY, divisionX0, modemCameraY, keypadX;
};

class SkinLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

// The variant changes the captions' cells and the rows of numbered buttons; the page buttons
// keep the base row and a keypad keeps inside the page in every language.
TEST_P(SkinLayoutTest, VariantFollowsTheLanguageFile)
{
    const LayoutCase& c = GetParam();
    LanguageScope language(c.file);
    CSkinLayout layout;
    EXPECT_EQ(layout.m_aPageButton[0].x, c.pageX0);
    EXPECT_EQ(layout.m_aPageButton[0].y, c.pageY);
    EXPECT_EQ(layout.m_aPageButton[0].cellY, c.firstCellY);
    EXPECT_EQ(layout.m_aPageButton[2].x - layout.m_aPageButton[1].x, 74);
    EXPECT_EQ(layout.m_aDivisionButton[0].x, c.divisionX0);
    // Eight buttons 38 pixels apart: the last is 266 to the right of the first, at 346 from 80 or
    // at 374 from 108.
    EXPECT_EQ(layout.m_aDivisionButton[7].x, c.divisionX0 + 7 * 38);
    EXPECT_EQ(layout.m_aModemCamera[0].y, c.modemCameraY);
    EXPECT_EQ(layout.m_aKeypad[0].x, c.keypadX);
}

// An unknown name gets the same layout as English. The spelling "Protugal" is the one that selects
// the 534 row, while "Portugal" counts as unknown and gets 321. Only Japanese and Korean start the
// division buttons at 108; these two and Taiwan raise the modem cameras to 313.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinLayoutTest,
    ::testing::Values(LayoutCase{"English(US).txt", 530, 552, 321, 80, 338, 637},
                      LayoutCase{"Unknown.txt", 530, 552, 321, 80, 338, 637},
                      LayoutCase{"Spanish(Mexican).txt", 530, 552, 321, 80, 338, 637},
                      LayoutCase{"Portuguese(Protugal).txt", 530, 552, 534, 80, 338, 637},
                      LayoutCase{"Portuguese(Portugal).txt", 530, 552, 321, 80, 338, 637},
                      LayoutCase{"Chinese(Taiwan).txt", 530, 552, 374, 80, 313, 637},
                      LayoutCase{"Japanese.txt", 530, 552, 427, 108, 313, 637},
                      LayoutCase{"Korean.txt", 530, 552, 268, 108, 313, 637}));

} // namespace
