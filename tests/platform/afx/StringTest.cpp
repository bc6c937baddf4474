/*
 * CString is checked method by method against literal results, with the edges in view: null
 * pointers, negative or oversized positions and counts, empty patterns, and arguments that point
 * into the string being changed. Lengths and positions are in bytes, also for UTF-8 text. Methods
 * that edit in place return a count or the new length, which is checked along with the text.
 */
#include "afx/String.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CStringTest, ConstructionAndConversion)
{
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    EXPECT_EQ(CString("abc", 2), "ab");
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString('x', -1), "");
    // UTF-16 in, UTF-8 out: lengths count bytes.
    CString wide(u"A\u00e9\u4e2d\U0001F600");
    EXPECT_EQ(wide, "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // One, two, three and four bytes for the four characters; the last comes from two UTF-16 units
    // joined into one code point.
    EXPECT_EQ(wide.GetLength(), 10);
    EXPECT_STREQ(static_cast<LPCTSTR>(CString("hi")), "hi");
    // Embedded NULs are kept when a length is given.
    EXPECT_EQ(CString("a\0b", 3).GetLength(), 3);
}

TEST(CStringTest, ExtractionClampsLikeTheFramework)
{
    const CString s("Hello");
    struct Case
    {
        CString got;
        const char* want;
    } cases[] = {
        {s.Left(2), "He"},
        {s.Left(-1), ""},
        {s.Left(99), "Hello"},
        {s.Right(3), "llo"},
        {s.Right(-5), ""},
        {s.Right(99), "Hello"},
        {s.Mid(1), "ello"},
        {s.Mid(1, 2), "el"},
        {s.Mid(-3, 2), "He"},
        {s.Mid(4, 99), "o"},
        {s.Mid(5), ""},
        {s.Mid(9, 1), ""},
        {s.Mid(2, -1), ""},
        {s.SpanIncluding("leH"), "Hell"},
        {s.SpanExcluding("lo"), "He"},
    };
    // A negative start moves to 0 without shortening the count, so Mid(-3, 2) is "He". The Span
    // calls look at the leading run only: SpanIncluding("leH") stops at the "o".
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(s.GetAt(1), 'e');
    // The index equal to the length reads the terminator, and -1 below gives NUL as well.
    EXPECT_EQ(s[5], '\0');
    EXPECT_EQ(s[size_t{0}], 'H');
    EXPECT_EQ(s.GetAt(-1), '\0');
}

TEST(CStringTest, Searching)
{
    const CString s("a,b;;c,b");
    EXPECT_EQ(s.Find(','), 1);
    // The commas are at 1 and 6, so a search from 2 skips the first. A start outside the text
    // finds nothing.
    EXPECT_EQ(s.Find(',', 2), 6);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find(',', 99), -1);
    EXPECT_EQ(s.Find(',', -1), -1);
    EXPECT_EQ(s.Find(";;"), 3);
    EXPECT_EQ(s.Find("b", 3), 7);
    // An empty pattern is found at the start position, even at the very end of the text.
    EXPECT_EQ(s.Find("", 8), 8);
    EXPECT_EQ(s.Find(static_cast<LPCSTR>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind('b'), 7);
    EXPECT_EQ(s.ReverseFind('q'), -1);
    EXPECT_EQ(s.FindOneOf(";c"), 3);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CStringTest, TokenizeSkipsEmptyFieldsAndEnds)
{
    CString s(";;one;two;;three;");
    int pos = 0;
    std::vector<std::string> got;
    // The end shows in pos, which turns to -1, and not in the returned text. The trailing
    // delimiter yields no fourth token.
    for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos))
        got.push_back(t.GetString());
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));

    // No delimiters: the rest once, then the end.
    pos = 2;
    EXPECT_EQ(CString("abcd").Tokenize("", pos), "cd");
    EXPECT_EQ(CString("abcd").Tokenize("", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CStringTest, Editing)
{
    CString s("a-b-c");
    EXPECT_EQ(s.Replace('-', '+'), 2);
    EXPECT_EQ(s, "a+b+c");
    EXPECT_EQ(s.Replace("+", "--"), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Replace("--", ""), 2);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Replace("", "x"), 0);
    // A replacement that contains the pattern does not loop.
    CString grow("aa");
    EXPECT_EQ(grow.Replace("a", "aa"), 2);
    EXPECT_EQ(grow, "aaaa");

    // Insert returns the new length. Positions outside the text are clamped: 99 appends and -4
    // puts the text in front.
    EXPECT_EQ(s.Insert(1, 'X'), 4);
    EXPECT_EQ(s, "aXbc");
    EXPECT_EQ(s.Insert(99, "!!"), 6);
    EXPECT_EQ(s.Insert(-4, "<"), 7);
    EXPECT_EQ(s, "<aXbc!!");
    EXPECT_EQ(s.Delete(1, 2), 5);
    EXPECT_EQ(s, "<bc!!");
    // "<bc!!" loses what there is from index 3 on; deleting from 99 then changes nothing.
    EXPECT_EQ(s.Delete(3, 99), 3);
    EXPECT_EQ(s.Delete(99), 3);
    EXPECT_EQ(s.Remove('b'), 1);
    EXPECT_EQ(s, "<c");

    CString c("MiXed 123 \xC3\xA9");
    // Only ASCII letters change case; the two bytes of the UTF-8 letter must stay as they are.
    EXPECT_EQ(CString(c).MakeUpper(), "MIXED 123 \xC3\xA9");
    EXPECT_EQ(CString(c).MakeLower(), "mixed 123 \xC3\xA9");
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CStringTest, Trimming)
{
    EXPECT_EQ(CString(" \t\r\n x y \n").Trim(), "x y");
    EXPECT_EQ(CString("  x ").TrimLeft(), "x ");
    EXPECT_EQ(CString("  x ").TrimRight(), "  x");
    EXPECT_EQ(CString("xxaxx").Trim('x'), "a");
    // The argument is a set of characters, not a prefix, so its order does not matter.
    EXPECT_EQ(CString("-=a=-").TrimLeft("=-"), "a=-");
    EXPECT_EQ(CString("-=a=-").TrimRight("=-"), "-=a");
    EXPECT_EQ(CString("   ").Trim(), "");
}

TEST(CStringTest, ComparisonAndConcatenation)
{
    CString a("abc");
    EXPECT_EQ(a.Compare("abd"), -1);
    EXPECT_EQ(a.Compare("abc"), 0);
    EXPECT_EQ(a.Compare("ab"), 1);
    EXPECT_EQ(a.CompareNoCase("ABC"), 0);
    EXPECT_LT(a.CompareNoCase("ABD"), 0);
    // Bytes above 0x7F sort after ASCII, as unsigned bytes.
    EXPECT_LT(a.Compare("\xC3\xA9"), 0);
    EXPECT_TRUE(a == "abc" && "abc" == a && a != "x" && a < "b" && "b" > a);
    EXPECT_TRUE(a <= CString("abc") && a >= "abc");

    CString s = a + "-" + CString("d") + 'e';
    s += 'f';
    s += CString("g");
    EXPECT_EQ(s, "abc-defg");
    EXPECT_EQ('<' + a, "<abc");
    EXPECT_EQ("x" + a, "xabc");
    s = s.Mid(2);
    EXPECT_EQ(s, "c-defg");
}

TEST(CStringTest, FormatGrowsAndMayUseItsOwnText)
{
    CString s;
    // %05.1f rounds to 3.1 and pads with zeros to five characters: 003.1.
    s.Format("%d-%05.1f-%s-%c-%x", -7, 3.14159, "str", 'Z', 255);
    EXPECT_EQ(s, "-7-003.1-str-Z-ff");
    s.AppendFormat("[%u]", 42u);
    EXPECT_EQ(s, "-7-003.1-str-Z-ff[42]");

    std::string big(5000, 'q');
    s.Format("%s!", big.c_str());
    EXPECT_EQ(s.GetLength(), 5001);

    CString self("me");
    // Both arguments point into the string's own buffer, so the result must be built before the
    // old text is released.
    self.Format("%s+%s", self.GetString(), self.GetString());
    EXPECT_EQ(self, "me+me");
    self.Format("%s", "");
    EXPECT_TRUE(self.IsEmpty());
}

TEST(CStringTest, BufferAccess)
{
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "0123456789");
    // Without a length, ReleaseBuffer measures up to the first NUL, here the one strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "0123456789");

    // Asking for less than the current length keeps the text; the NUL written at index 2 then
    // shortens it to "01".
    p = s.GetBuffer(4);
    p[2] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "01");

    // The length grows from 2 to 3, which makes index 2 part of the string.
    p = s.GetBufferSetLength(3);
    p[2] = 'z';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "01z");

    s.GetBuffer(8);
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, "0");
    // A length beyond the buffer is clamped, never read past.
    s.ReleaseBuffer(50);
    EXPECT_EQ(s, "0");
}
