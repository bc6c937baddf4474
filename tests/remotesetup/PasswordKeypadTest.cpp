// The keypad of the password windows: each key's edit of its target, nothing without a target,
// and no text longer than its field takes.
#include "remotesetup/PasswordKeypad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using K = CPasswordKeypad;

TEST(PasswordKeypad, KeysEditTheTargetAndNothingWithoutOne)
{
    CPasswordKeypad keypad(8);
    EXPECT_FALSE(keypad.Press(K::IDC_DIGIT1)); // no field has had the focus yet
    CString text = "12";
    keypad.SetTarget(&text);
    const struct
    {
        UINT key;
        const char* after;
    } presses[] = {
        {K::IDC_DIGIT9, "129"},   {K::IDC_DIGIT0, "1290"}, {K::IDC_COMMA, "1290,"},
        {K::IDC_BACK, "1290"},    {K::IDC_DELETE, ""},     {K::IDC_BACK, ""}, // nothing to remove
        {K::IDC_DIGIT1 + 4, "5"},
    };
    for (const auto& p : presses)
    {
        EXPECT_TRUE(keypad.Press(p.key)) << p.key;
        EXPECT_EQ(std::string(text), p.after) << p.key;
    }
    EXPECT_FALSE(keypad.Press(K::IDC_DIGIT0 + 1)); // no key: nothing changes
    EXPECT_EQ(std::string(text), "5");
}

TEST(PasswordKeypad, ATextNeverGrowsBeyondItsField)
{
    CPasswordKeypad keypad(3);
    CString text = "12";
    keypad.SetTarget(&text);
    keypad.Press(K::IDC_DIGIT1 + 2);
    keypad.Press(K::IDC_DIGIT1 + 3);
    keypad.Press(K::IDC_COMMA);
    EXPECT_EQ(std::string(text), "123");
    text = "123456"; // typed beyond it: the next key cuts it to what the field takes
    keypad.Press(K::IDC_BACK);
    EXPECT_EQ(std::string(text), "123");
}
} // namespace
