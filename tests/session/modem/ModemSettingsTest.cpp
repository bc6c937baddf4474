/*
 * Checks how the stored line type decides LAN mode, how installed modems are found in the
 * registry, and how a modem's init string is put together from registry text. The fixture tests
 * first write keys through SetText and SetDcbSpeed, then ask CModemConfig or CModemEnumerator for
 * the result. The last two tests need no keys: they check a preset table and the form of the key
 * paths.
 */
#include "session/LanMode.h"
#include "session/ModemConfig.h"
#include "session/ModemEnumerator.h"

#include "RegistryEx/RegistryEx.h"
#include "win/Path.h"
#include "win/Registry.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace
{

// Takes the place of the registry code's message box; it answers 1 (IDOK) at once, so a failing
// registry call cannot stop the run waiting for a click.
int IgnoreBox(HWND, LPCSTR, LPCSTR, UINT)
{
    return 1;
}

class ModemSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pfnRegistryMessageBox = IgnoreBox;
        // A fatal failure in SetUp skips the test body, so no test writes files or keys without
        // the station root.
        ASSERT_TRUE(win::EnterStationRoot());
    }

    // The key is created first and then opened again through RegistryEx. RegCreateKeyEx opens a
    // key that already exists, so repeated calls for one slot add values to the same key. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    static void SetText(const std::string& path, const char* name, const char* text)
    {
        RegistryEx reg(HKEY_LOCAL_MACHINE);
        HKEY k = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, &k, nullptr));
        RegCloseKey(k);
        ASSERT_TRUE(reg.OpenAllAccess(HKEY_LOCAL_MACHINE, path.c_str()));
        ASSERT_TRUE(reg.SetString(name, text));
    }
    // Opens the key without creating it, so SetText must have made the slot before this is called.
    static void SetDcbSpeed(const std::string& path, DWORD speed)
    {
        // Follows the start of the Windows DCB structure: its own length, 28, in the first four
        // bytes, then the baud rate at offset 4. A speed of 115200 (0x1C200) is stored there as 00
        // C2 01 00.
        BYTE dcb[28] = {28, 0, 0, 0};
        std::memcpy(dcb + 4, &speed, 4);
        HKEY k = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &k));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(k, "DCB", 0, REG_BINARY, dcb, sizeof(dcb)));
        RegCloseKey(k);
    }
    // The path comes from the enumerator itself, so the tests write exactly where it will look.
    std::string Slot(int n) { return CModemEnumerator().GetModemKeyPath(n); }

    TempHome home;
};

} // namespace

TEST_F(ModemSettingsTest, LineTypeRecord)
{
    CModemConfig config;
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(-1, config.GetLineType());
    EXPECT_EQ(-1, config.GetModemValue1());
    EXPECT_TRUE(CModemConfig::IsLanMode(FALSE)) << "no file: LAN";
    EXPECT_FALSE(config.Save()) << "no Data folder";

    ASSERT_TRUE(win::MakeFolders(home.root + "/Data"));
    config.SetLineType(CModemConfig::LINE_PSTN);
    ASSERT_TRUE(config.Save());
    std::string bytes = ReadAll(win::NativePath(CModemConfig::FILE_NAME));
    // The record is 100 bytes: a line type of 0, three 32-bit values of -1 that were not set, then
    // 84 zero bytes. The explicit length 4 is needed because the literal starts with a zero byte
    // and would otherwise give an empty string.
    std::string expected("\0\0\0\0", 4);
    expected += std::string(12, '\xff');
    expected += std::string(84, '\0');
    EXPECT_EQ(expected, bytes);
    EXPECT_FALSE(CModemConfig::IsLanMode(FALSE));
    EXPECT_TRUE(CModemConfig::IsLanMode(TRUE)) << "connection options on the command line";
    EXPECT_FALSE(IsLanMode());
    SetStartedWithConnectArguments(TRUE);
    EXPECT_TRUE(IsLanMode()) << "a start with connect arguments works as on a LAN";
    // The flag outlives this test's objects, so it is put back before other tests ask IsLanMode.
    SetStartedWithConnectArguments(FALSE);

    // A short file fills only the start of the record.
    std::ofstream(win::NativePath(CModemConfig::FILE_NAME), std::ios::binary)
        << std::string("\x03\0\0\0\x07\0", 6);
    CModemConfig shortFile;
    ASSERT_TRUE(shortFile.Load());
    EXPECT_EQ(3, shortFile.GetLineType());
    // Only the two low bytes of this value were in the file. They replace the low half of the
    // default -1 (0xffffffff), which gives 0xffff0007.
    EXPECT_EQ(0xffff0007, static_cast<DWORD>(shortFile.GetModemValue1()));
    // A file is present this time, but line type 3 counts as LAN too.
    EXPECT_TRUE(CModemConfig::IsLanMode(FALSE));
}

TEST_F(ModemSettingsTest, InstalledModems)
{
    CModemEnumerator modems;
    EXPECT_EQ(0, modems.GetModemCount());
    EXPECT_EQ("", modems.GetFirstModemName());
    EXPECT_EQ(-1, modems.FindModem(""));
    // An unknown modem still gets the bare frame, AT and <cr>, and not an empty string.
    EXPECT_EQ("AT<cr>", modems.BuildInitString("Nothing", -1));

    SetText(Slot(0), "Model", "Fast Modem 56K");
    SetText(Slot(0), "AttachedTo", "COM3");
    SetText(Slot(0), "Reset", "none");
    SetDcbSpeed(Slot(0), 115200);
    SetText(Slot(1), "Model", "Microsoft IP Virtual Modem");
    SetText(Slot(1), "AttachedTo", "COM9");
    // Slot 2 names its port only through a device below "Enum".
    SetText(Slot(2), "Model", "Enum Modem");
    // The Driver value ties this device to class key 0002, and PORTNAME then supplies the port
    // that the slot lacks.
    SetText("Enum\\ROOT\\MDMGEN\\0000", "Driver", "modem\\0002");
    SetText("Enum\\ROOT\\MDMGEN\\0000", "PORTNAME", "COM12");
    SetDcbSpeed(Slot(2), 56000);
    // Slot 3 has no port at all.
    SetText(Slot(3), "Model", "Portless");
    SetText(Slot(3), "Reset", "ATZ");

    EXPECT_EQ(3, modems.GetModemCount());
    EXPECT_EQ("Fast Modem 56K", modems.GetFirstModemName());
    // Names are compared without regard to case, and the result is the slot number.
    EXPECT_EQ(0, modems.FindModem("fast modem 56k"));
    EXPECT_EQ(1, modems.FindModem("Microsoft IP Virtual Modem"))
        << "not skipped when found by name";
    EXPECT_EQ(2, modems.FindModem("Enum Modem"));
    EXPECT_EQ(-1, modems.FindModem("Portless"));
    EXPECT_FALSE(modems.IsModemInstalled("Portless"));
    EXPECT_EQ(3, modems.GetModemPortNumber("Fast Modem 56K"));
    EXPECT_EQ("COM12", modems.GetModemPort(2));
    EXPECT_EQ(12, modems.GetModemPortNumber(2));
    // No port gives 0, so 0 must not be taken for a COM number.
    EXPECT_EQ(0, modems.GetModemPortNumber(3));
    EXPECT_EQ(115200, modems.GetMaxBaudRate("Fast Modem 56K"));
    EXPECT_EQ(0, modems.GetMaxBaudRate("Enum Modem")) << "56000 is not a port speed";
    // The stored text "none" means that there is no reset command, so it comes back empty.
    EXPECT_EQ("", modems.GetResetString("Fast Modem 56K"));
    EXPECT_EQ("", modems.GetResetString("Portless")) << "a modem FindModem skips";
    EXPECT_EQ("0000", modems.GetFirstSubKeyName(HKEY_LOCAL_MACHINE,
                                                ("SYSTEM\\CurrentControlSet\\Control\\Class\\" +
                                                 CModemEnumerator::GetModemClassGuid())
                                                    .c_str()));
}

TEST_F(ModemSettingsTest, InitString)
{
    const std::string settings = Slot(0) + "\\Settings";
    SetText(Slot(0), "Model", "M");
    SetText(Slot(0), "AttachedTo", "COM1");
    // The <#> mark is replaced by a number: 60 for the call setup timer and 0, no limit, for
    // inactivity.
    SetText(settings, "CallSetupFailTimer", "S7=<#>");
    SetText(settings, "InactivityTimeout", "S30=<#>");
    CModemEnumerator modems;
    EXPECT_EQ("ATS7=60S30=0<cr>", modems.BuildInitString("M", -1));
    EXPECT_EQ("ATS7=60S30=0<cr>", modems.BuildInitString("M", 0)) << "no speaker control";

    SetText(settings, "SpeakerMode_Dial", "M1");
    SetText(settings, "SpeakerMode_OFF", "M0");
    SetText(settings, "ErrorControl_On", "\\N3");
    SetText(settings, "Compression_On", "%C1");
    SetText(settings, "FlowControl_Hard", "&K3");
    SetText(settings, "Modulation_CCITT", "B0");
    SetText(settings, "Blind_Off", "X4");
    // These five settings follow the speaker part in a fixed order, whatever the speaker mode, so
    // each expected string ends alike.
    const char* tail = "\\N3%C1&K3B0X4<cr>";
    const struct
    {
        // With no volumes stored, mode 0 sends the speaker-off text and mode 1 the dial text;
        // modes 2 to 4 find nothing to send.
        int mode;
        std::string middle;
    } noVolumes[] = {{-1, ""}, {0, "M0"}, {1, "M1"}, {2, ""}, {3, ""}, {4, ""}};
    for (const auto& c : noVolumes)
        EXPECT_EQ("ATS7=60S30=0" + c.middle + tail, modems.BuildInitString("M", c.mode)) << c.mode;

    SetText(settings, "SpeakerVolume_Low", "L1");
    SetText(settings, "SpeakerVolume_High", "L3");
    EXPECT_EQ(2, modems.CountSpeakerVolumes("M"));
    const struct
    {
        // Once volumes exist, the mode picks one and its text goes before M1. Only Low and High
        // are stored, so mode 2 has no volume text and sends M1 alone.
        int mode;
        std::string middle;
    } volumes[] = {{1, "L1M1"}, {2, "M1"}, {3, "L3M1"}};
    for (const auto& c : volumes)
        EXPECT_EQ("ATS7=60S30=0" + c.middle + tail, modems.BuildInitString("M", c.mode)) << c.mode;
}

TEST(PtzPresetTable, Entries)
{
    // A protocol without an entry gives -1, not 0, so a caller must test the sign before using the
    // count. Gaps lie right beside valid entries: 63 has none while 64 has 10.
    const struct
    {
        int protocol;
        int presets;
    } cases[] = {{0, -1},  {4, 10},  {27, 7},  {68, 7},  {45, 8},  {22, 9},  {83, 9},
                 {89, -1}, {90, 10}, {91, 10}, {92, -1}, {-1, -1}, {63, -1}, {64, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(c.presets, GetPtzPresetCountEntry(c.protocol)) << c.protocol;
}

TEST(ModemKeys, Paths)
{
    EXPECT_EQ("0000", CModemEnumerator::FormatKeyNumber(0));
    EXPECT_EQ("0009", CModemEnumerator::FormatKeyNumber(9));
    EXPECT_EQ("0012", CModemEnumerator::FormatKeyNumber(12));
    // The number is padded with zeros as text up to four characters, so -1 becomes 00-1, where a
    // %04d format would give -001.
    EXPECT_EQ("00-1", CModemEnumerator::FormatKeyNumber(-1));
    EXPECT_EQ("SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}"
              "\\0003",
              CModemEnumerator().GetModemKeyPath(3));
}
