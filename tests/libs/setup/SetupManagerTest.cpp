/*
 * Checks how SetupManager moves setup records, known by type number, between memory images, files
 * and their 16- and 32-camera forms. A type number selects the record's size and file name, and
 * images or files of another length are refused without touching the caller's record. Some types
 * share a file, so Save has to carry the other record along, converting it when the file changes
 * form. The file tests use a fixture whose manager works in a temporary folder; the type and
 * conversion functions are static and need no manager.
 */
#include "setup/SetupManager.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

// The type numbers that have a record. The sequence has gaps, and a number in a gap, such as 3,
// counts as unknown.
const int kAllTypes[] = {2,  4,  6,  8,  9,  11, 13, 14, 15, 16, 17, 19, 20, 23, 24,
                         25, 26, 27, 28, 31, 33, 35, 38, 41, 42, 43, 44, 45, 46, 47};

// The standard fixes the output of mt19937 for a given seed, so a failure can be repeated with the
// same bytes. Different seeds keep records from matching each other by accident.
std::vector<BYTE> Noise(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<BYTE> v(size);
    for (BYTE& b : v)
        b = static_cast<BYTE>(rng());
    return v;
}

class SetupManagerFiles : public ::testing::Test
{
protected:
    // The folder name is passed with its trailing slash, while PathOf adds the slash itself; both
    // have to lead to the same files.
    void SetUp() override { m_setup.SetRepositoryInstanceName((m_dir + "/").c_str()); }

    std::string PathOf(const char* name) const { return m_dir + "/" + name; }
    std::vector<BYTE> ReadAll(const char* name) const
    {
        // The leading :: is needed because this member hides the global template of the same name.
        return ::ReadAll<std::vector<BYTE>>(PathOf(name));
    }
    void WriteAll(const char* name, const std::vector<BYTE>& data) const
    {
        ::WriteAll(PathOf(name), data);
    }

    TempFolder m_tmp{"norvale-setup"};
    // Taken from m_tmp, so it must be declared after it, and m_tmp keeps the folder in being for
    // the whole test.
    const std::string m_dir = m_tmp.String();
    SetupManager m_setup;
};

} // namespace

TEST(SetupManagerTypes, SizesOfTheRecordsTheSitesExchange)
{
    // These sizes are a contract with the sites, so they are written out as numbers and not taken
    // from sizeof, which would follow a changed structure unnoticed.
    const struct
    {
        int type;
        int size;
    } cases[] = {{2, 2804}, {4, 1216},  {6, 516},  {8, 64},   {9, 108},  {11, 888},
                 {13, 32},  {15, 2912}, {17, 544}, {19, 32},  {20, 12},  {23, 76},
                 {24, 1},   {25, 20},   {31, 48},  {33, 256}, {35, 3},   {38, 128},
                 {41, 272}, {43, 544},  {44, 84},  {45, 52},  {47, 1616}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupManager::GetTypeSize(c.type), c.size) << "type " << c.type;
    for (int type : kAllTypes)
    {
        EXPECT_GT(SetupManager::GetTypeSize(type), 0) << type;
        EXPECT_NE(SetupManager::GetFileNameFromTypeName(type), nullptr) << type;
        EXPECT_NE(SetupManager::GetTypeName(type), nullptr) << type;
        // Ensures that a buffer of kMaxRecordSize bytes can hold a record of any of these types.
        EXPECT_LE(SetupManager::GetTypeSize(type), SetupManager::kMaxRecordSize);
    }
    EXPECT_STREQ(SetupManager::GetTypeName(35), "ST_cfgSetupEtc");
    // Unknown numbers give size 0 and a null file name, so callers must check before using either.
    for (int unknown : {0, 1, 3, 48, -1, 100000})
    {
        EXPECT_EQ(SetupManager::GetTypeSize(unknown), 0);
        EXPECT_EQ(SetupManager::GetFileNameFromTypeName(unknown), nullptr);
    }
}

TEST(SetupManagerTypes, SixteenCameraTypeOfEachThirtyTwoCameraType)
{
    // A type without a 16-camera counterpart comes back unchanged. That goes for the 16-camera
    // types themselves and for unknown numbers such as 99.
    const int cases[][2] = {{15, 14}, {17, 16}, {43, 42}, {28, 27}, {2, 2},
                            {14, 14}, {16, 16}, {26, 26}, {45, 45}, {99, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupManager::Get16ChTypeFrom32ChType(c[0]), c[1]) << c[0];
}

TEST(SetupManagerMemory, EveryTypeRoundTripsByteForByte)
{
    SetupManager setup;
    for (int type : kAllTypes)
    {
        const int size = SetupManager::GetTypeSize(type);
        const std::vector<BYTE> record = Noise(size, type);
        BYTE* image = nullptr;
        int length = -1;
        // SaveToMemory allocates the image and passes it to the caller, who has to free it with
        // delete[].
        ASSERT_EQ(setup.SaveToMemory(record.data(), type, image, length, 1), SetupManager::SE_OK);
        ASSERT_EQ(length, size);
        std::vector<BYTE> back(size, 0);
        EXPECT_EQ(setup.LoadFromMemory(back.data(), type, image, length, 0), SetupManager::SE_OK);
        // The record was copied into back, so the image can be freed before the comparison.
        delete[] image;
        EXPECT_EQ(back, record) << "type " << type;
    }
}

TEST(SetupManagerMemory, ImagesOfTheWrongLengthOrTypeAreRefused)
{
    SetupManager setup;
    // Type 6 takes 516 bytes, and the image has one more so that the length of 517 stays within
    // the buffer.
    std::vector<BYTE> image(517, 0x55), record(516, 0);
    EXPECT_EQ(setup.LoadFromMemory(record.data(), 6, image.data(), 517), SetupManager::SE_BAD_SIZE);
    EXPECT_EQ(setup.LoadFromMemory(record.data(), 6, image.data(), 515), SetupManager::SE_BAD_SIZE);
    EXPECT_EQ(setup.LoadFromMemory(record.data(), 6, image.data(), -1), SetupManager::SE_BAD_SIZE);
    EXPECT_EQ(setup.LoadFromMemory(record.data(), 3, image.data(), 516),
              SetupManager::SE_UNKNOWN_TYPE);
    EXPECT_EQ(setup.LoadFromMemory(record.data(), 6, nullptr, 516), SetupManager::SE_BAD_ARGUMENT);
    EXPECT_EQ(record, std::vector<BYTE>(516, 0)) << "a refused image changes nothing";

    // Both outputs start with values that a call doing nothing would leave in place. The refused
    // call must clear them, so that a caller never frees or reads through a stale pointer.
    BYTE* out = reinterpret_cast<BYTE*>(1);
    int length = 7;
    EXPECT_EQ(setup.SaveToMemory(record.data(), 3, out, length), SetupManager::SE_UNKNOWN_TYPE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(SetupManagerFiles, EveryTypeRoundTripsThroughItsFile)
{
    for (int type : kAllTypes)
    {
        // The offset of 1000 gives each type other bytes than in the memory test.
        const std::vector<BYTE> record = Noise(SetupManager::GetTypeSize(type), 1000 + type);
        ASSERT_EQ(m_setup.Save(record.data(), type), SetupManager::SE_OK) << type;
        std::vector<BYTE> back(record.size(), 0);
        // Each record is loaded straight after it is saved, because a later type may share its
        // file and rewrite it in another form.
        ASSERT_EQ(m_setup.Load(back.data(), type), SetupManager::SE_OK) << type;
        EXPECT_EQ(back, record) << "type " << type;
    }
}

TEST_F(SetupManagerFiles, RecordFileHoldsTheWireRecordUnchanged)
{
    const std::vector<BYTE> record = Noise(2804, 7);
    ASSERT_EQ(m_setup.Save(record.data(), ST_cfgHardware), SetupManager::SE_OK);
    // The file is exactly the record's bytes, with no header or checksum around them.
    EXPECT_EQ(ReadAll(SetupManager::GetFileNameFromTypeName(ST_cfgHardware)), record);
}

TEST_F(SetupManagerFiles, FilesOfAForeignLengthAreRefused)
{
    // A fill of 0xEE makes any write by a refused Load visible in the comparison at the end.
    std::vector<BYTE> record(2804, 0xEE);
    // No file exists yet, and that is reported as SE_FILE_OPEN, apart from the SE_BAD_SIZE of a
    // file with the wrong length.
    EXPECT_EQ(m_setup.Load(record.data(), ST_cfgHardware), SetupManager::SE_FILE_OPEN);
    // Covers an empty file, one byte too few, one too many, and a file far larger than the record.
    for (size_t size : {size_t(0), size_t(2803), size_t(2805), size_t(1) << 20})
    {
        WriteAll("HWSetup.dat", std::vector<BYTE>(size, 1));
        EXPECT_EQ(m_setup.Load(record.data(), ST_cfgHardware), SetupManager::SE_BAD_SIZE) << size;
    }
    WriteAll("CameraSetup.ini", std::vector<BYTE>(1000, 1));
    EXPECT_EQ(m_setup.Load(record.data(), ST_cfgMotionDetection), SetupManager::SE_BAD_SIZE);
    EXPECT_EQ(record, std::vector<BYTE>(2804, 0xEE));
}

// An older site keeps "CameraSetup.ini" in its 16-camera form: the per-camera recording record
// (type 16) followed by the motion record (type 14).
TEST_F(SetupManagerFiles, SixteenCameraCameraSetupLoadsIntoThirtyTwoCameraRecords)
{
    tagCAMRECSETUP16 rec16;
    tagMDSETUP16 md16;
    const std::vector<BYTE> a = Noise(sizeof rec16, 1), b = Noise(sizeof md16, 2);
    memcpy(&rec16, a.data(), sizeof rec16);
    memcpy(&md16, b.data(), sizeof md16);
    std::vector<BYTE> file(a);
    file.insert(file.end(), b.begin(), b.end());
    WriteAll("CameraSetup.ini", file);

    tagMDSETUPEX md;
    // With every byte set to 0xAA, the zeros expected for cameras 17 to 32 must come from Load
    // itself.
    memset(&md, 0xAA, sizeof md);
    ASSERT_EQ(m_setup.Load(&md, ST_cfgMotionDetection), SetupManager::SE_OK);
    const tagMDAREA none{};
    for (int cam = 0; cam < 32; ++cam)
    {
        // The first 16 cameras take their values from the file; the rest must be empty, not left
        // over from the buffer.
        const bool kept = cam < 16;
        EXPECT_EQ(memcmp(&md.area[cam], kept ? &md16.area[cam] : &none, sizeof none), 0) << cam;
        EXPECT_EQ(md.bySensitivity[cam], kept ? md16.bySensitivity[cam] : 0) << cam;
        EXPECT_EQ(md.byUpdate[cam], kept ? md16.byUpdate[cam] : 0) << cam;
    }
    tagCAMRECSETUP rec;
    ASSERT_EQ(m_setup.Load(&rec, ST_cfgCameraRecording), SetupManager::SE_OK);
    EXPECT_EQ(rec.nWidth[15], rec16.nWidth[15]);
    EXPECT_EQ(rec.nEmergencyFrames[3], rec16.nEmergencyFrames[3]);
    // Index 16 is the first camera the older form does not have.
    EXPECT_EQ(rec.nHeight[16], 0);

    // The same file read in its own form gives the records back unchanged.
    std::vector<BYTE> back(sizeof md16);
    ASSERT_EQ(m_setup.Load(back.data(), ST_cfgMotionDetection16), SetupManager::SE_OK);
    EXPECT_EQ(back, b);
}

TEST_F(SetupManagerFiles, SavingOneRecordOfASharedFileKeepsTheOther)
{
    const std::vector<BYTE> md = Noise(sizeof(tagMDSETUPEX), 3);
    const std::vector<BYTE> rec = Noise(sizeof(tagCAMRECSETUP), 4);
    ASSERT_EQ(m_setup.Save(md.data(), ST_cfgMotionDetection), SetupManager::SE_OK);
    // This second save writes to the file that already holds the motion record and must keep it,
    // as the load that follows shows.
    ASSERT_EQ(m_setup.Save(rec.data(), ST_cfgCameraRecording), SetupManager::SE_OK);
    std::vector<BYTE> back(md.size());
    ASSERT_EQ(m_setup.Load(back.data(), ST_cfgMotionDetection), SetupManager::SE_OK);
    EXPECT_EQ(back, md);
    back.resize(rec.size());
    ASSERT_EQ(m_setup.Load(back.data(), ST_cfgCameraRecording), SetupManager::SE_OK);
    EXPECT_EQ(back, rec);

    // Saving the 16-camera form rewrites the file in that form; the other record follows.
    const std::vector<BYTE> md16 = Noise(sizeof(tagMDSETUP16), 5);
    ASSERT_EQ(m_setup.Save(md16.data(), ST_cfgMotionDetection16), SetupManager::SE_OK);
    const std::vector<BYTE> file = ReadAll("CameraSetup.ini");
    // The length proves that both records changed form: a file with one record in each form would
    // have another size.
    ASSERT_EQ(file.size(), sizeof(tagCAMRECSETUP16) + sizeof(tagMDSETUP16));
    tagCAMRECSETUP16 rec16;
    // The expected recording part is computed from the 32-camera record saved earlier, because
    // Save was never given a 16-camera one.
    ASSERT_EQ(SetupManager::ConvertRecord(rec.data(), ST_cfgCameraRecording, &rec16,
                                          ST_cfgCameraRecording16),
              SetupManager::SE_OK);
    EXPECT_EQ(memcmp(file.data(), &rec16, sizeof rec16), 0);
    EXPECT_EQ(memcmp(file.data() + sizeof rec16, md16.data(), md16.size()), 0);
}

TEST(SetupManagerConvert, MotionControlKeepsTheFirstSixteenCameras)
{
    tagMOTIONCTRL mc;
    for (int cam = 0; cam < 32; ++cam)
    {
        // Adding 1 keeps camera 0 from having the value 0, which could pass for an empty entry.
        // The bases 100 to 400 tell the other fields apart.
        mc.byUse[cam] = static_cast<BYTE>(cam + 1);
        mc.nOutput[cam] = 100 + cam;
        mc.nHours[cam] = 200 + cam;
        mc.nMinutes[cam] = 300 + cam;
        mc.nSeconds[cam] = 400 + cam;
    }
    tagMOTIONCTRL16 mc16;
    ASSERT_EQ(SetupManager::ConvertRecord(&mc, 43, &mc16, 42), SetupManager::SE_OK);
    for (int cam = 0; cam < 16; ++cam)
    {
        EXPECT_EQ(mc16.byUse[cam], cam + 1);
        EXPECT_EQ(mc16.nOutput[cam], 100 + cam);
        EXPECT_EQ(mc16.nHours[cam], 200 + cam);
        EXPECT_EQ(mc16.nMinutes[cam], 300 + cam);
        EXPECT_EQ(mc16.nSeconds[cam], 400 + cam);
    }
    tagMOTIONCTRL up;
    ASSERT_EQ(SetupManager::ConvertRecord(&mc16, 42, &up, 43), SetupManager::SE_OK);
    // Camera index 15 keeps 400 + 15 = 415 on the way back up, while index 16 was dropped going
    // down and returns as 0.
    EXPECT_EQ(up.nSeconds[15], 415);
    EXPECT_EQ(up.nSeconds[16], 0);
    EXPECT_EQ(up.byUse[31], 0);

    // Conversion works only between two forms of one record. Types 43 and 14 are not such a pair,
    // and neither is type 2 with itself.
    EXPECT_EQ(SetupManager::ConvertRecord(&mc, 43, &mc16, 14), SetupManager::SE_UNKNOWN_TYPE);
    EXPECT_EQ(SetupManager::ConvertRecord(&mc, 2, &mc16, 2), SetupManager::SE_UNKNOWN_TYPE);
}

TEST(SetupManagerConvert, HourlyScheduleCoversBothHalfHours)
{
    tagCAMSCHEDULE16H hourly;
    for (int cam = 0; cam < 16; ++cam)
        for (int day = 0; day < 7; ++day)
            for (int h = 0; h < 24; ++h)
                hourly.byMode[cam][day][h] = static_cast<BYTE>(cam * 7 + day + h * 3);
    tagCAMSCHEDULE full;
    ASSERT_EQ(SetupManager::ConvertRecord(&hourly, 26, &full, 28), SetupManager::SE_OK);
    // Hour h fills the half-hour slots 2h and 2h + 1, so hour 10 lands in slots 20 and 21.
    EXPECT_EQ(full.byMode[5][3][20], hourly.byMode[5][3][10]);
    EXPECT_EQ(full.byMode[5][3][21], hourly.byMode[5][3][10]);
    EXPECT_EQ(full.byMode[20][0][0], 0);

    full.byMode[2][6][31] = 0xF0; // the second half of 15:00 does not reach the hourly form
    tagCAMSCHEDULE16H back;
    ASSERT_EQ(SetupManager::ConvertRecord(&full, 28, &back, 26), SetupManager::SE_OK);
    // Going back, each hour takes its first half: hour 15 reads slot 30, so the change made in
    // slot 31 is lost and the hourly schedule is unchanged.
    EXPECT_EQ(memcmp(&back, &hourly, sizeof back), 0);
}

TEST_F(SetupManagerFiles, ThirtyTwoCameraScheduleFileLoadsAsTheOlderForms)
{
    const std::vector<BYTE> full = Noise(sizeof(tagCAMSCHEDULE), 9);
    ASSERT_EQ(m_setup.Save(full.data(), ST_cfgCameraSchedule), SetupManager::SE_OK);
    tagCAMSCHEDULE16 half;
    ASSERT_EQ(m_setup.Load(&half, ST_cfgCameraSchedule16), SetupManager::SE_OK);
    // The schedule is indexed by camera first, so the 16-camera form is simply the first half of
    // the larger record's bytes.
    EXPECT_EQ(memcmp(&half, full.data(), sizeof half), 0) << "cameras 1-16 come first";
}

TEST_F(SetupManagerFiles, AManagerWithoutItsOwnFolderWorksInTheProgramFolder)
{
    TempFolder program{"norvale-program"};
    // This folder is static and shared by all managers. It serves those that were given no folder
    // of their own, like the one created below.
    SetupManager::SetRepositoryName(program.String().c_str());
    const std::vector<BYTE> record = Noise(SetupManager::GetTypeSize(8), 8);
    SetupManager plain;
    EXPECT_EQ(plain.Save(record.data(), 8), SetupManager::SE_OK);
    const char* name = SetupManager::GetFileNameFromTypeName(8);
    EXPECT_TRUE(std::filesystem::exists(program / name));
    // A manager with its own folder keeps to it.
    EXPECT_EQ(m_setup.Save(record.data(), 8), SetupManager::SE_OK);
    EXPECT_TRUE(std::filesystem::exists(PathOf(name)));
    // Must be cleared again, or later tests would work in a folder that is deleted with this one.
    // The checks above are all EXPECT, so a failure among them does not skip this line.
    SetupManager::SetRepositoryName(nullptr);
    EXPECT_EQ(SetupManager::GetRepositoryName(), "");
}
