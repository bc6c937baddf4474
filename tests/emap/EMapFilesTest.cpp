// The E-map files byte for byte, and how damaged or hostile files are read.
#include "emap/EMapFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace emapfile;

namespace
{
// Turns pairs of hex digits into raw bytes, so expected files can hold NUL bytes that a plain C
// string literal would end at. Spaces are skipped only in front of a pair, so groups must hold
// whole pairs; text that is not a hex number makes std::stoi throw and the test fail.
std::string Hex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        while (hex[i] == ' ')
            ++i;
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// Twenty bytes shared by the object, current-setting and sound files: a 16-byte text field padded
// with NULs, then the four version bytes that the "wrong version" case replaces.
const std::string kHeaderMagic = Hex("45 2D 4D 61 70 20 43 6F 6E 66 69 67 00 00 00 00 30 41 00 00");
} // namespace

TEST(EMapFiles, ObjectFileIsByteExact)
{
    const std::vector<EMapObject> objects = {
        {"100-000", EMapObject::KIND_SENSOR, 3, 319, -2, 2},
        {"123-4567890", EMapObject::KIND_CAMERA, 0x1234, 0x01020304, 239, 16},
    };
    // The object count follows the magic as four little-endian bytes, and each record takes 24:
    // eight for the site code with its NUL, two each for the kind and the next number, then three
    // signed 32-bit values. So 319 is 0x13F and becomes 3F 01 00 00, and -2 becomes FE FF FF FF.
    const std::string expected =
        kHeaderMagic + Hex("02 00 00 00") +
        Hex("31 30 30 2D 30 30 30 00 02 00 03 00 3F 01 00 00 FE FF FF FF 02 00 00 00") +
        Hex("31 32 33 2D 34 35 36 00 00 00 34 12 04 03 02 01 EF 00 00 00 10 00 00 00");
    const std::string bytes = EncodeObjects(objects);
    EXPECT_EQ(expected, bytes);

    std::vector<EMapObject> back;
    ASSERT_TRUE(ParseObjects(bytes, back));
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(objects[0], back[0]);
    // The site code is stored cut to seven characters and loads back cut.
    EXPECT_EQ(EMapObject("123-456", EMapObject::KIND_CAMERA, 0x1234, 0x01020304, 239, 16), back[1]);
}

TEST(EMapFiles, DamagedObjectFiles)
{
    // Two records give 24 + 2 * 24 = 72 bytes. The cuts below rest on that: 23 bytes is one short
    // of a full header, and 71 bytes holds one whole record.
    const std::string good = EncodeObjects({{"A", 1, 0, 1, 2, 1}, {"B", 2, 5, 3, 4, 0}});
    // A bad header fails the parse with no objects. Once the header is good the parse succeeds
    // with as many whole records as the file holds, whatever the count claims: FF FF at offset 20
    // raises it to 65535, yet two objects come back.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool parsed;
        size_t objects;
    } cases[] = {
        {"empty", "", false, 0},
        {"header cut", good.substr(0, 23), false, 0},
        {"count zero", EncodeObjects({}), true, 0},
        {"wrong magic", "X" + good.substr(1), false, 0},
        {"wrong version", good.substr(0, 16) + Hex("31 41 00 00") + good.substr(20), false, 0},
        {"last record cut", good.substr(0, good.size() - 1), true, 1},
        {"count beyond the file", good.substr(0, 20) + Hex("FF FF") + good.substr(22), true, 2},
        {"trailing bytes", good + "xyz", true, 2},
        {"magic without NUL", std::string(16, 'E') + good.substr(16), false, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<EMapObject> objects;
        EXPECT_EQ(c.parsed, ParseObjects(c.bytes, objects)) << c.what;
        EXPECT_EQ(c.objects, objects.size()) << c.what;
    }
}

TEST(EMapFiles, CurrentSettingAndSoundFilesAreByteExact)
{
    // The name is stored with its length in front and no NUL after it.
    EXPECT_EQ(kHeaderMagic + Hex("05 00 00 00") + "Floor", EncodeCurrentSetting("Floor"));
    std::string name;
    ASSERT_TRUE(ParseCurrentSetting(EncodeCurrentSetting("Floor 2"), name));
    EXPECT_EQ("Floor 2", name);
    // The encoded "Floor 2" takes 20 + 4 + 7 = 31 bytes, so 30 loses the last letter. The name
    // still holds the value of the good parse above, so the empty result shows that a failed parse
    // clears it.
    EXPECT_FALSE(ParseCurrentSetting(EncodeCurrentSetting("Floor 2").substr(0, 30), name));
    EXPECT_EQ("", name);

    const std::string sound = EncodeSoundConfig("C:\\Sounds\\alarm.wav");
    // The sound file has a fixed size of 20 + 260 = 280 bytes. The path here has 19 characters,
    // and the other 241 bytes must be NULs.
    ASSERT_EQ(SOUND_FILE_SIZE, sound.size());
    EXPECT_EQ(kHeaderMagic, sound.substr(0, 20));
    EXPECT_EQ(std::string("C:\\Sounds\\alarm.wav") + std::string(260 - 19, '\0'), sound.substr(20));
    std::string path = "kept";
    ASSERT_TRUE(ParseSoundConfig(sound, path));
    EXPECT_EQ("C:\\Sounds\\alarm.wav", path);

    // A path longer than the field is cut to 259 characters and still ends with a NUL; a field
    // without a NUL is read no further than the file.
    const std::string longPath(400, 'p');
    const std::string cut = EncodeSoundConfig(longPath);
    ASSERT_EQ(SOUND_FILE_SIZE, cut.size());
    ASSERT_TRUE(ParseSoundConfig(cut, path));
    EXPECT_EQ(std::string(259, 'p'), path);
    // Only the 260 bytes of the field count, so the last 40 of the 300 letters are ignored.
    ASSERT_TRUE(ParseSoundConfig(kHeaderMagic + std::string(300, 'q'), path));
    EXPECT_EQ(std::string(260, 'q'), path);
    path = "kept";
    // Unlike ParseCurrentSetting, a failed sound parse leaves the caller's string as it was.
    EXPECT_FALSE(ParseSoundConfig("E-Map", path));
    EXPECT_EQ("kept", path);
}

TEST(EMapFiles, SettingNamesStayInsideTheBaseFolder)
{
    // Besides separators, drive prefixes and dot names, the table covers Windows naming rules:
    // device names are refused in any case and with any extension, while COM10 passes because the
    // reserved ones have a single digit. Windows drops a final dot or space, so two names could
    // meet in one folder. "__temp__" is accepted only in that exact spelling.
    struct Case
    {
        const char* name;
        bool valid;
    } cases[] = {
        {"Floor 1", true},    {"__temp__", true}, {"Plan.v2", true},   {"", false},
        {".", false},         {"..", false},      {"a\\b", false},     {"a/b", false},
        {"..\\..\\x", false}, {"C:x", false},     {"CON", false},      {"nul.txt", false},
        {"Com1", false},      {"LPT9.x", false},  {"COM10", true},     {"name.", false},
        {"name ", false},     {"a?b", false},     {"__Temp__", false}, {"tab\there", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidSettingName(c.name)) << c.name;
}
