// The station's ANSI code page: its setting, a site's bytes read as UTF-8 and UTF-8 written back
// as the site's bytes, and cuts on character boundaries.
#include "win/CodePage.h"
#include "win/Registry.h"
#include "win/System.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The code page is state of the whole process: SetAnsiCodePage fixes it, and 0 makes it forgotten.
// A test that sets it would otherwise affect the tests after it.
class CodePageTest : public ::testing::Test
{
protected:
    // The next GetACP reads the setting again.
    void TearDown() override { win::SetAnsiCodePage(0); }

    // Stores the bytes exactly as given, so a REG_SZ caller must count the closing zero itself:
    // "949" is passed with length 4. A failed ASSERT here leaves only this helper, and the calling
    // test goes on.
    static void SetSetting(DWORD type, const std::string& data)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE,
                                 "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, "ACP", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                DWORD(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(CodePageTest, TheStationsSettingIsReadOnceAndIsUtf8WithoutOne)
{
    TempHome home;
    // Forgets a value read earlier in the process, so that the first GetACP looks into this home's
    // registry.
    win::SetAnsiCodePage(0);
    EXPECT_EQ(GetACP(), UINT(CP_UTF8)) << "no setting";

    // Stored as a REG_DWORD, that is as its four bytes in the machine's own order, not as digits.
    const DWORD japanese = 932;
    const struct
    {
        DWORD type;
        std::string data;
        UINT codePage;
    } cases[] = {
        {REG_SZ, std::string("949", 4), 949},
        {REG_SZ, std::string("1252", 5), 1252},
        {REG_DWORD, std::string(reinterpret_cast<const char*>(&japanese), 4), 932},
        {REG_SZ, std::string("28591", 6), 28591},
        {REG_SZ, std::string("12345", 6), CP_UTF8}, // no such code page here
        {REG_SZ, std::string("94x", 4), CP_UTF8},
        {REG_SZ, std::string("0", 2), CP_UTF8},
        {REG_SZ, std::string("", 1), CP_UTF8},
    };
    // Text that is not a whole number, a zero, an empty text and an unknown code page all end as
    // UTF-8, not as an error or the value of the case before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        SetSetting(c.type, c.data);
        // Without this, GetACP would go on returning the code page of the previous case.
        win::SetAnsiCodePage(0);
        EXPECT_EQ(GetACP(), c.codePage);
    }

    // Read once, as the system reads its own at start: a change waits for the next start.
    SetSetting(REG_SZ, std::string("949", 4));
    win::SetAnsiCodePage(0);
    EXPECT_EQ(GetACP(), 949u);
    SetSetting(REG_SZ, std::string("1252", 5));
    // The setting now says 1252, but nothing has made the value read before forgotten, so 949
    // stays.
    EXPECT_EQ(GetACP(), 949u);
}

TEST_F(CodePageTest, ASitesTextReadsAsItsCodePageAndGoesBackAsTheSameBytes)
{
    // Each pair must hold in both directions. In code page 949 a character can take two bytes:
    // "Gate " is five single bytes, then C1 A4 together give one character.
    const struct
    {
        UINT codePage;
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {949, "\xC1\xA4\xB9\xAE", "정문"},
        {949, "Gate \xC1\xA4", "Gate 정"},
        {1252, "Caf\xE9", "Café"},
        {1252, "\x80 5", "€ 5"},
        {28591, "Caf\xE9", "Café"},
        {932, "\x82\xBB\x82\xCC\x91\xBC\x90\xDD\x92\xE8", "その他設定"},
        {CP_UTF8, "Caf\xC3\xA9", "Café"},
        {CP_UTF8, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.utf8);
        EXPECT_EQ(win::AnsiToUtf8(c.bytes, c.codePage), c.utf8);
        // Starts as true, so the check below proves that the call clears it when each character
        // could be written.
        bool usedDefault = true;
        EXPECT_EQ(win::Utf8ToAnsi(c.utf8, c.codePage, &usedDefault), c.bytes);
        EXPECT_FALSE(usedDefault);
    }
    // CP_ACP is the station's.
    win::SetAnsiCodePage(949);
    // Called without a code page, both functions use the station's, just set to 949.
    EXPECT_EQ(win::AnsiToUtf8("\xC1\xA4"), "정");
    EXPECT_EQ(win::Utf8ToAnsi("정"), "\xC1\xA4");
    win::SetAnsiCodePage(CP_UTF8);
    // The same two bytes under UTF-8: neither C1 nor A4 can begin a character there, so each gives
    // a mark of its own.
    EXPECT_EQ(win::AnsiToUtf8("\xC1\xA4"), "\uFFFD\uFFFD");
}

TEST_F(CodePageTest, BytesThatBeginNoCharacterReadAsReplacementMarks)
{
    // In UTF-8 each bad byte gets its own mark, not each bad sequence: ED A0 80 gives three. In
    // 949 the byte FF gives one mark and the "A" after it is still read. The literal is split
    // there because a hex escape would take the "A" as another digit.
    const struct
    {
        UINT codePage;
        // A std::string, so that a zero in the middle and the bytes after it reach the call.
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {CP_UTF8, "Caf\xE9", "Caf\uFFFD"},                         // Latin-1
        {CP_UTF8, "\xC1\xA4\xB9\xAE", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // code page 949
        {CP_UTF8, "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {CP_UTF8, "\xC0\xAF", "\uFFFD\uFFFD"},                     // too long a form
        {CP_UTF8, "\xFD\xB4\xB4\xB4\xB4\xB4", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"}, // six bytes
        {CP_UTF8, "ab\xE2\x82", "ab\uFFFD\uFFFD"},                                     // cut short
        {949, "A\xC1", "A\uFFFD"}, // a lead byte at the end
        {949,
         "\xFF"
         "A",
         "\uFFFD"
         "A"},
        {CP_UTF8, std::string("ab\0cd", 5), "ab"}, // the text ends at its zero
        {949, std::string("\xC1\xA4\0\xB9\xAE", 5), "정"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.utf8);
        EXPECT_EQ(win::AnsiToUtf8(c.bytes, c.codePage), c.utf8);
    }
}

TEST_F(CodePageTest, ACharacterTheCodePageLacksIsMarked)
{
    // One question mark stands for one character, not for one byte: the emoji takes four bytes in
    // UTF-8 and becomes a single "?".
    const struct
    {
        UINT codePage;
        std::string utf8;
        const char* bytes;
    } cases[] = {
        {1252, "정문", "??"}, {949, "ก", "?"},                                 // Thai
        {949, "A😀", "A?"},    {28591, "€", "?"}, {CP_UTF8, "Caf\xE9", "Caf?"}, // no UTF-8 at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        // Starts as false, the opposite of the test above, so the call itself must set it.
        bool usedDefault = false;
        EXPECT_EQ(win::Utf8ToAnsi(c.utf8, c.codePage, &usedDefault), c.bytes);
        EXPECT_TRUE(usedDefault);
    }
}

TEST_F(CodePageTest, AFitNeverCutsACharacterInTwo)
{
    // The result is the number of bytes, at most room, that end on a character boundary. C1 A4 B9
    // AE with room for 3 gives 2, as the third byte is only half of a character. In UTF-8 "Café"
    // with room for 4 gives 3, because the last letter takes bytes 4 and 5. A lone E9 followed by
    // "s" begins no character and counts as one byte, so there all 4 fit.
    const struct
    {
        UINT codePage;
        std::string bytes;
        size_t room, fits;
    } cases[] = {
        {949, "\xC1\xA4\xB9\xAE", 3, 2},
        {949, "\xC1\xA4\xB9\xAE", 4, 4},
        {949, "A\xC1\xA4", 2, 1},
        {949,
         "\xFF"
         "AB",
         2, 2}, // a byte that begins nothing stands alone
        {932, "\x82\xBB\x82\xCC", 3, 2},
        {1252, "Caf\xE9s", 4, 4},
        {CP_UTF8, "Caf\xC3\xA9s", 4, 3},
        {CP_UTF8, "Caf\xE9s", 4, 4},
        {CP_UTF8, "abc", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + std::to_string(c.room));
        EXPECT_EQ(win::FitAnsi(c.bytes, c.room, c.codePage), c.fits);
    }
}

} // namespace
