/*
 * Checks the registry wrapper: opening and deleting keys, typed values, collections stored as
 * binary data, listings and the search for a key by one of its values. Keys are made with plain
 * registry calls, then written and read back through RegistryEx objects. Its error reports go
 * through a function pointer, which the fixture points at a recorder, so a test can tell whether a
 * failure was reported or just returned.
 */
#include "RegistryEx/RegistryEx.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct ShownBox
{
    std::string text;
    std::string caption;
    UINT type;
};
std::vector<ShownBox> g_boxes;

int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    g_boxes.push_back({text, caption, type});
    // 1 is IDOK, the answer of a message box with only an OK button.
    return 1;
}

class RegistryExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_boxes.clear();
        // A report would otherwise open a dialog and hold up the test until somebody closed it.
        g_pfnRegistryMessageBox = RecordBox;
    }

    static void MakeKey(const char* path)
    {
        HKEY k = nullptr;
        // RegCreateKeyEx also creates the missing keys along the path, so one call can build a
        // whole branch. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &k, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    static void SetText(const char* path, const char* name, const char* text)
    {
        RegistryEx reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenAllAccess(HKEY_LOCAL_MACHINE, path));
        ASSERT_TRUE(reg.SetString(name, text));
    }

    TempHome home;
};

TEST_F(RegistryExTest, OpenCloseAndTypedValues)
{
    RegistryEx never(HKEY_LOCAL_MACHINE);
    never.Close(); // closes the root it was given, which the registry ignores
    EXPECT_FALSE(never.ValueExists("DisplayType"));

    MakeKey("SOFTWARE\\DAZ4\\SETTINGS");
    RegistryEx reg(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\MISSING", KEY_READ));
    // The failed open above does not spoil the object; it can go on to open another key.
    ASSERT_TRUE(reg.OpenAllAccess(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\SETTINGS"));
    EXPECT_FALSE(reg.ValueExists("DisplayType"));
    EXPECT_TRUE(reg.SetDword("DisplayType", 2));
    // WriteDword returns the registry's own error code, where success is 0, while SetDword returns
    // true for success.
    EXPECT_EQ(reg.WriteDword("Other", 7), ERROR_SUCCESS);
    // Value names are found without regard to case.
    EXPECT_TRUE(reg.ValueExists("displaytype"));
    DWORD dw = 0;
    int n = 0;
    EXPECT_TRUE(reg.GetDword("DisplayType", dw));
    EXPECT_TRUE(reg.GetDword("Other", n));
    EXPECT_EQ(dw, 2u);
    EXPECT_EQ(n, 7);

    EXPECT_TRUE(reg.SetString("Name", "Front door"));
    CString text;
    EXPECT_TRUE(reg.GetString("Name", text));
    EXPECT_STREQ(text, "Front door");
    EXPECT_FALSE(reg.GetDword("Name", dw)); // 11 bytes do not fit 4

    // 199 characters and the terminator fit the 200-byte read; one more does not.
    EXPECT_TRUE(reg.SetString("Long", std::string(199, 'x').c_str()));
    EXPECT_TRUE(reg.GetString("Long", text));
    EXPECT_EQ(text.GetLength(), 199);
    EXPECT_TRUE(reg.SetString("Long", std::string(200, 'x').c_str()));
    EXPECT_FALSE(reg.GetString("Long", text));

    BYTE blob[300] = {1, 2, 3};
    HKEY settings = nullptr;
    // Plain registry calls store these values, so that their type and exact length are under the
    // test's control.
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\SETTINGS", 0, KEY_ALL_ACCESS, &settings),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(settings, "Blob", 0, REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);
    // A text stored without its terminator is read only as far as its data goes.
    ASSERT_EQ(RegSetValueEx(settings, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcde"), 5),
              ERROR_SUCCESS);
    RegCloseKey(settings);
    BYTE buf[300];
    // The last argument is the room in the buffer: 300 bytes of data are refused for 255 and
    // accepted for exactly 300.
    EXPECT_FALSE(reg.GetValue("Blob", buf, 255));
    EXPECT_TRUE(reg.GetValue("Blob", buf, 300));
    EXPECT_EQ(buf[2], 3);
    EXPECT_TRUE(reg.GetString("Bare", text));
    EXPECT_STREQ(text, "abcde");

    EXPECT_TRUE(reg.DeleteValue("Name"));
    EXPECT_FALSE(reg.DeleteValue("Name"));
    EXPECT_FALSE(reg.ValueExists("Name"));
}

TEST_F(RegistryExTest, OpeningAnotherKeyClosesTheOneHeld)
{
    MakeKey("A\\B");
    HKEY given = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_ALL_ACCESS, &given), ERROR_SUCCESS);
    {
        // The object takes over the handle it is given, so the test must not count on the handle
        // after the next open.
        RegistryEx reg(given);
        ASSERT_TRUE(reg.OpenSubKey("B")); // opened below the key held, which is then closed
        // The error is the proof that OpenSubKey has already closed this handle.
        EXPECT_EQ(RegCloseKey(given), ERROR_INVALID_HANDLE);
        EXPECT_TRUE(reg.SetDword("x", 1));
        ASSERT_TRUE(reg.CreateVolatileKey(HKEY_LOCAL_MACHINE, "A\\Volatile"));
        EXPECT_TRUE(reg.SetDword("y", 2));
    }
    RegistryEx reg(HKEY_LOCAL_MACHINE);
    // The registry refuses to delete a key that still has sub-keys, so A can go only after B and
    // Volatile.
    EXPECT_FALSE(reg.DeleteKey(HKEY_LOCAL_MACHINE, "A")); // sub-keys first
    EXPECT_TRUE(reg.DeleteKey(HKEY_LOCAL_MACHINE, "A\\B"));
    EXPECT_TRUE(reg.DeleteKey(HKEY_LOCAL_MACHINE, "A\\Volatile"));
    EXPECT_TRUE(reg.DeleteKey(HKEY_LOCAL_MACHINE, "A"));
}

TEST_F(RegistryExTest, CollectionsPointsAndRectangles)
{
    MakeKey("Layout");
    RegistryEx reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenAllAccess(HKEY_LOCAL_MACHINE, "Layout"));

    // The negative coordinate shows that the sign survives being stored as an unsigned DWORD.
    POINT pt = {-12, 340};
    RECT rc = {1, 2, 3, 4};
    ASSERT_TRUE(reg.SetPoint("Pos", pt));
    ASSERT_TRUE(reg.SetRect("Frame", rc));
    POINT pt2 = {};
    RECT rc2 = {};
    EXPECT_TRUE(reg.GetPoint("Pos", pt2));
    EXPECT_TRUE(reg.GetRect("Frame", rc2));
    EXPECT_EQ(pt2.x, -12);
    EXPECT_EQ(pt2.y, 340);
    EXPECT_EQ(rc2.left, 1);
    EXPECT_EQ(rc2.top, 2);
    EXPECT_EQ(rc2.right, 3);
    EXPECT_EQ(rc2.bottom, 4);
    // The stored form is the framework's DWORD array: a count of 5, then top, bottom, left, right,
    // 0.
    BYTE raw[64];
    ASSERT_TRUE(reg.GetValue("Frame", raw, sizeof(raw)));
    // A two-byte count and five DWORDs make 2 + 5 * 4 = 22 bytes. The order differs from that of
    // RECT: {1, 2, 3, 4} is stored as 2, 4, 1, 3, 0.
    const BYTE expected[] = {5, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(raw, expected, sizeof(expected)), 0);
    BYTE tooBig[23];
    EXPECT_TRUE(reg.GetValue("Frame", tooBig, 22));

    // An array keeps the number of elements it had on entry.
    CStringArray names;
    names.Add("one");
    names.Add("two");
    names.Add("three");
    ASSERT_TRUE(reg.SetBinary("Names", names));
    CStringArray two;
    // The caller has to set the size before reading. Three texts are stored: an array of two gets
    // the first two, and an array of four gets all three and an empty last one.
    two.SetSize(2);
    EXPECT_TRUE(reg.GetBinary("Names", two));
    ASSERT_EQ(two.GetSize(), 2);
    EXPECT_STREQ(two[1], "two");
    CStringArray four;
    four.SetSize(4);
    EXPECT_TRUE(reg.GetBinary("Names", four));
    ASSERT_EQ(four.GetSize(), 4);
    EXPECT_STREQ(four[2], "three");
    EXPECT_TRUE(four[3].IsEmpty());

    CStringList list;
    list.AddTail("a");
    list.AddTail("b");
    ASSERT_TRUE(reg.SetBinary("List", list));
    CStringList back;
    // A list, unlike an array, is emptied first and takes its length from the stored data, so this
    // entry must be gone afterwards.
    back.AddTail("old");
    EXPECT_TRUE(reg.GetBinary("List", back));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_STREQ(back.GetHead(), "a");

    CByteArray bytes;
    bytes.Add(9);
    CWordArray words;
    words.Add(0x1234);
    ASSERT_TRUE(reg.SetBinary("Bytes", bytes));
    ASSERT_TRUE(reg.SetBinary("Words", words));
    CByteArray bytes2;
    bytes2.SetSize(1);
    CWordArray words2;
    words2.SetSize(1);
    EXPECT_TRUE(reg.GetBinary("Bytes", bytes2));
    EXPECT_TRUE(reg.GetBinary("Words", words2));
    EXPECT_EQ(bytes2[0], 9);
    EXPECT_EQ(words2[0], 0x1234);

    // A value of another type reads but loads nothing; damaged bytes load nothing and fail.
    ASSERT_TRUE(reg.SetString("Text", "not binary"));
    CDWordArray kept;
    kept.Add(77);
    // Success here does not mean that something was loaded; a caller who needs to know must look
    // at the contents.
    EXPECT_TRUE(reg.GetBinary("Text", kept));
    EXPECT_EQ(kept[0], 77u);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Layout", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    const BYTE damaged[] = {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x01}; // claims 65536 elements
    ASSERT_EQ(RegSetValueEx(k, "Damaged", 0, REG_BINARY, damaged, sizeof(damaged)), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_FALSE(reg.GetBinary("Damaged", kept));
    // The failed read must leave the array as it was, neither grown to the claimed size nor
    // emptied.
    EXPECT_EQ(kept.GetSize(), 1);
    EXPECT_EQ(kept[0], 77u);
    EXPECT_FALSE(reg.GetBinary("Missing", kept));
}

TEST_F(RegistryExTest, ListingsAndTheirErrorReport)
{
    MakeKey("Enum\\Empty");
    MakeKey("Enum\\Full\\Second");
    MakeKey("Enum\\Full\\First");
    SetText("Enum\\Full", "Zeta", "1");
    SetText("Enum\\Full", "Alpha", "2");
    RegistryEx reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "", KEY_READ));

    CStringArray names;
    // A listing that succeeds replaces what the array held, even when the key has no sub-keys.
    names.Add("stale");
    EXPECT_TRUE(reg.EnumSubKeys("Enum\\Empty", names));
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_TRUE(reg.EnumSubKeys("Enum\\Full", names));
    ASSERT_EQ(names.GetSize(), 2);
    // Sub-keys come in name order although Second was made first; values come in the order they
    // were written, so Zeta stays before Alpha.
    EXPECT_STREQ(names[0], "First");
    EXPECT_TRUE(reg.EnumValues("Enum\\Full", names));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "Zeta");
    names.Add("untouched");
    // A key that cannot be opened gives false without touching the array or showing a report.
    EXPECT_FALSE(reg.EnumSubKeys("Enum\\Missing", names));
    EXPECT_EQ(names.GetSize(), 3);
    EXPECT_TRUE(g_boxes.empty());

    // A name too long for the 200-character buffer is reported and ends the listing.
    MakeKey("Enum\\Full\\Second");
    // The long name sorts after First and Second, so both have been read by the time the listing
    // fails.
    MakeKey((std::string("Enum\\Full\\") + std::string(220, 'z')).c_str());
    EXPECT_FALSE(reg.EnumSubKeys("Enum\\Full", names));
    ASSERT_EQ(names.GetSize(), 2); // the names read before it stay
    ASSERT_EQ(g_boxes.size(), 1u);
    // rfind with position 0 matches only at the start of the text. 234 is ERROR_MORE_DATA, and the
    // caption is the system's message for it.
    EXPECT_EQ(g_boxes[0].text.rfind("234 RegEnumKeyEx\n", 0), 0u) << g_boxes[0].text;
    EXPECT_NE(g_boxes[0].text.find("RegistryEx.cpp "), std::string::npos);
    EXPECT_EQ(g_boxes[0].caption, "More data is available.");
    EXPECT_EQ(g_boxes[0].type, static_cast<UINT>(0x40)); // information, OK only
}

TEST_F(RegistryExTest, FindSubKeyByValueSearchesDepthFirst)
{
    // Enum\PCI\VEN_1\Inst (Driver = modem\0001), Enum\PCI\VEN_2 (Driver = Modem\0002),
    // Enum\Root (Driver = modem\0001, later in listing order).
    MakeKey("SYSTEM\\Enum\\PCI\\VEN_1\\Inst");
    MakeKey("SYSTEM\\Enum\\PCI\\VEN_2");
    MakeKey("SYSTEM\\Enum\\Root");
    SetText("SYSTEM\\Enum\\PCI\\VEN_1\\Inst", "Driver", "modem\\0001");
    SetText("SYSTEM\\Enum\\PCI\\VEN_2", "Driver", "Modem\\0002");
    // The same text as at Inst, apart from case. Root lies one level higher, yet Inst must be
    // found, because all of PCI is searched before Root.
    SetText("SYSTEM\\Enum\\Root", "Driver", "MODEM\\0001");
    // The starting key has the value too, which shows that it is searched along with the keys
    // below it.
    SetText("SYSTEM\\Enum", "Driver", "top");

    RegistryEx reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "", KEY_READ));
    struct
    {
        const char* wanted;
        const char* found;
    } cases[] = {
        {"MODEM\\0001", "SYSTEM\\Enum\\PCI\\VEN_1\\Inst"},
        {"modem\\0002", "SYSTEM\\Enum\\PCI\\VEN_2"},
        {"TOP", "SYSTEM\\Enum"},
        {"modem\\0003", ""},
    };
    // Case is ignored in the comparison, and the result is the full path including the starting
    // key, or an empty text when nothing matches.
    for (const auto& c : cases)
        EXPECT_STREQ(reg.FindSubKeyByValue("SYSTEM\\Enum", "Driver", c.wanted), c.found)
            << c.wanted;
    // A starting key that does not exist counts as nothing found and is not reported.
    EXPECT_STREQ(reg.FindSubKeyByValue("SYSTEM\\Nowhere", "Driver", "top"), "");
    EXPECT_TRUE(g_boxes.empty());
}

} // namespace
