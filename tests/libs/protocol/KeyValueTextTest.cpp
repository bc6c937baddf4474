/*
 * Checks the text form of CKeyValueText, a row of key "value" pairs, in both directions: Build
 * writes the pairs in order with special characters escaped, and Parse reads them back or refuses
 * the whole text. The other tests cover repeated keys, number conversion, removal and copying.
 * Build's output serves as the check of pair order, since PairsOf does not show it.
 */
#include "protocol/KeyValueText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Lists the found pairs in the order of the keys asked for, not the stored order, and skips absent
// keys. It cannot show surplus pairs, so callers compare GetCount as well.
Pairs PairsOf(const CKeyValueText& kv, const std::vector<std::string>& keys)
{
    Pairs out;
    for (const auto& k : keys)
    {
        std::string v;
        if (kv.GetString(k, v))
            out.emplace_back(k, v);
    }
    return out;
}
} // namespace

// The backquote starts an escape and is itself written as `t. So the value `q becomes `tq and
// reads back as `q, not as a quote. A carriage return is written unchanged.
TEST(KeyValueText, BuildEscapesInOrderAndTrimsTheEnd)
{
    struct Case
    {
        Pairs pairs;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{{"Version", "1.0"}, {"FN", "a b.ini"}}, "Version \"1.0\" FN \"a`sb.ini\""},
        {{{"K", ""}}, "K \"\""},
        {{{"K", "say \"hi\""}}, "K \"say`s`qhi`q\""},
        {{{"K", "`q"}}, "K \"`tq\""},
        {{{"K", "line\nnext\r"}}, "K \"line`nnext\r\""},
        {{{"a key", "v"}}, "a`skey \"v\""},
        {{{"K", "trailing "}}, "K \"trailing`s\""},
    };
    for (const auto& c : cases)
    {
        CKeyValueText kv;
        for (const auto& p : c.pairs)
            kv.SetString(p.first, p.second);
        // Build must replace what the string held, even when there are no pairs.
        std::string text = "stale";
        EXPECT_TRUE(kv.Build(text));
        EXPECT_EQ(text, c.text);

        CKeyValueText back;
        // The one case that does not come back: no pairs build an empty text, which Parse refuses.
        if (c.pairs.empty())
            EXPECT_FALSE(back.Parse(text));
        else
        {
            ASSERT_TRUE(back.Parse(text)) << text;
            std::vector<std::string> keys;
            for (const auto& p : c.pairs)
                keys.push_back(p.first);
            EXPECT_EQ(PairsOf(back, keys), c.pairs);
            EXPECT_EQ(back.GetCount(), static_cast<int>(c.pairs.size()));
        }
    }
}

// A value has to begin and end with a quote, but a single quote may serve as both: K " gives an
// empty value.
TEST(KeyValueText, ParseAcceptsAndRefuses)
{
    struct Case
    {
        const char* text;
        bool ok;
        Pairs pairs;
    } cases[] = {
        {"", false, {}},
        {"   ", false, {}},
        {"single", false, {}},
        {"key \"1\" key2", false, {}},   // a key without value at the end
        {"key abc\"1", false, {}},       // value not opened by a quote
        {"key \"abc", false, {}},        // value not closed
        {"key \"1\" k2 x\"", false, {}}, // a later bad pair discards the good one
        {"Version   \"1.0\"", true, {{"Version", "1.0"}}},
        {"  Version \"1.0\"   FN \"x\"  ", true, {{"Version", "1.0"}, {"FN", "x"}}},
        {"K \"\"", true, {{"K", ""}}},
        {"K \"", true, {{"K", ""}}},
        {"K \"\"\"v\"\"\"", true, {{"K", "v"}}}, // all outer quotes are stripped
        {"K \"a`qb`sc`nd`te\"", true, {{"K", "a\"b c\nd`e"}}},
        {"K \"`tq\"", true, {{"K", "`q"}}},
        {"K \"cr\rin\"", true, {{"K", "cr\rin"}}},
    };
    for (const auto& c : cases)
    {
        CKeyValueText kv;
        // Parse drops earlier pairs even when it fails, so "old" must not appear in the count.
        kv.SetString("old", "x");
        EXPECT_EQ(kv.Parse(c.text), c.ok ? TRUE : FALSE) << c.text;
        std::vector<std::string> keys;
        for (const auto& p : c.pairs)
            keys.push_back(p.first);
        EXPECT_EQ(PairsOf(kv, keys), c.pairs) << c.text;
        EXPECT_EQ(kv.GetCount(), static_cast<int>(c.pairs.size())) << c.text;
    }
}

TEST(KeyValueText, RepeatedKeyKeepsFirstPlaceAndLastValue)
{
    CKeyValueText kv;
    ASSERT_TRUE(kv.Parse("A \"1\" B \"2\" A \"3\""));
    EXPECT_EQ(kv.GetCount(), 2);
    std::string text;
    kv.Build(text);
    EXPECT_EQ(text, "A \"3\" B \"2\"");
}

TEST(KeyValueText, KeysAreCaseSensitiveAndIntsConvertLikeAtoi)
{
    CKeyValueText kv;
    ASSERT_TRUE(kv.Parse("RESULT \"1\" Result \"0\" N \"42abc\" E \"x\" M \"-7\""));
    int v = -99;
    // The result tells only whether the key exists: "x" converts to 0 and still returns true, and
    // "42abc" gives its leading 42.
    EXPECT_TRUE(kv.GetInt("RESULT", v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(kv.GetInt("Result", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(kv.GetInt("N", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(kv.GetInt("E", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(kv.GetInt("M", v));
    EXPECT_EQ(v, -7);
    // A missing key leaves the caller's variable as it was, so a default can be set beforehand.
    v = 5;
    EXPECT_FALSE(kv.GetInt("result", v));
    EXPECT_EQ(v, 5);
    std::string s = "keep";
    EXPECT_FALSE(kv.GetString("missing", s));
    EXPECT_EQ(s, "keep");
}

TEST(KeyValueText, SetKeepsPositionRemoveAndCopy)
{
    CKeyValueText kv;
    kv.SetString("A", "1");
    // Above INT_MAX (2147483647): printed as a signed 32-bit number it would read -294967296.
    kv.SetUInt("B", 4000000000u);
    kv.SetString("C", "3");
    // Setting a key again changes its value and keeps its place before B.
    kv.SetString("A", "new");
    kv.Remove("C");
    kv.Remove("absent");
    std::string text;
    kv.Build(text);
    EXPECT_EQ(text, "A \"new\" B \"4000000000\"");

    CKeyValueText copy(kv), assigned;
    // Holds a pair of its own first, so the assignment must replace the contents, not add to them.
    assigned.SetString("Z", "z");
    assigned = kv;
    std::string t1, t2;
    copy.Build(t1);
    assigned.Build(t2);
    EXPECT_EQ(t1, text);
    EXPECT_EQ(t2, text);
    // Clearing the original must not reach the copy.
    kv.Clear();
    EXPECT_EQ(kv.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 2);
}
