// The pan/tilt receiver models: codes as sites store them and the texts the hardware page lists.
#include "devicesetup/PtzModelTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// The count is one past the highest code, not the number of models: of codes 0 to 91, the five
// codes 1, 11, 89, 90 and 91 have no text, which leaves 87.
TEST(PtzModelTableTest, ListFilledOverTheCountedCodesHasEveryModelOnceInCodeOrder)
{
    int count = 0;
    ASSERT_EQ(GetPtzModelCount(&count), ptzmodel::RESULT_OK);
    EXPECT_EQ(count, 92);
    std::vector<std::string> list;
    std::vector<int> codes;
    for (int code = 0; code < count; ++code)
    {
        // Starts filled so that a lookup which fails without clearing the text is noticed.
        CString text("stale");
        const int result = GetPtzModelName(unsigned(code), text);
        EXPECT_EQ(result == ptzmodel::RESULT_OK, !text.IsEmpty()) << code;
        if (!text.IsEmpty())
        {
            list.push_back(std::string(text));
            codes.push_back(code);
        }
    }
    ASSERT_EQ(list.size(), 87U);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), 87U);
    EXPECT_EQ(list.front(), "QRA-410 RX");
    EXPECT_EQ(list[18], "PELCO-D SD"); // code 20: codes 1 and 11 have no entry
    EXPECT_EQ(list.back(), "CoVi EVQ-1000");
    // Each listed text must lead back to the code it came from, so two codes sharing one text
    // would fail here.
    for (size_t i = 0; i < list.size(); ++i)
    {
        int back = -2;
        EXPECT_EQ(GetPtzModelCode(list[i].c_str(), &back), ptzmodel::RESULT_OK) << list[i];
        EXPECT_EQ(back, codes[i]) << list[i];
    }
}

TEST(PtzModelTableTest, CodesWithoutAModelGiveAnEmptyText)
{
    // Gaps inside the range, counted codes at its end, then values past the count; -1 becomes the
    // largest unsigned value.
    for (unsigned code : {1U, 11U, 89U, 90U, 91U, 1000U, unsigned(-1)})
    {
        CString text("stale");
        EXPECT_EQ(GetPtzModelName(code, text), ptzmodel::RESULT_NOT_FOUND) << code;
        EXPECT_TRUE(text.IsEmpty()) << code;
    }
}

TEST(PtzModelTableTest, TextsMapToTheirCodesExactly)
{
    // Several texts may share a code, and code 1 is found by text although it has no name to list.
    // Case, a trailing space and a bare prefix each prevent a match.
    const struct
    {
        const char* text;
        int code;
        int result;
    } cases[] = {
        {"QRA-410 RX", 0, ptzmodel::RESULT_OK},
        {"TRV-512 RX", 0, ptzmodel::RESULT_OK},
        {"PNB530WD-T RX", 0, ptzmodel::RESULT_OK},
        {"SB-762M-Q RX", 1, ptzmodel::RESULT_OK},
        {"PELCO-D SD", 20, ptzmodel::RESULT_OK},
        {"PELCO-P", 86, ptzmodel::RESULT_OK},
        {"ADS", 87, ptzmodel::RESULT_OK},
        {"pelco-d sd", -1, ptzmodel::RESULT_NOT_FOUND},
        {"PELCO-D SD ", -1, ptzmodel::RESULT_NOT_FOUND},
        {"PELCO", -1, ptzmodel::RESULT_NOT_FOUND},
        {"", -1, ptzmodel::RESULT_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        // No case expects 55, so a call that leaves the output unwritten fails; a text not found
        // must set -1.
        int code = 55;
        EXPECT_EQ(GetPtzModelCode(c.text, &code), c.result) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
    // Of the three texts for code 0, only this one is given back.
    CString text;
    ASSERT_EQ(GetPtzModelName(0, text), ptzmodel::RESULT_OK);
    EXPECT_EQ(std::string(text), "QRA-410 RX");
}

} // namespace
