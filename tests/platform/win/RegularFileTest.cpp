// Files handed over by a disk or a site: only a regular file within the caller's bound is read,
// whatever else stands under the name (a pipe nobody writes, a device, a folder, links to them),
// and nothing waits on it.
#include "win/File.h"
#include "win/RegularFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

TEST(RegularFile, OnlyARegularFileWithinTheBoundIsRead)
{
    TempFolder dir("regular-file");
    const std::string content = "0123456789";
    std::ofstream(dir / "file", std::ios::binary) << content;
    std::ofstream(dir / "empty", std::ios::binary).flush();
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link-to-file");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    fs::create_symlink("/dev/zero", dir / "link-to-device");
    fs::create_symlink(dir / "loop", dir / "loop");

    const struct
    {
        const char* name;
        size_t bound;
        bool read;
    } cases[] = {
        {"file", content.size(), true},
        {"file", content.size() - 1, false},
        {"empty", 0, true},
        {"link-to-file", 64, true},
        {"pipe", 64, false},
        {"link-to-pipe", 64, false},
        {"link-to-device", 64, false},
        {"folder", 64, false},
        {"loop", 64, false},
        {"missing", 64, false},
    };
    for (const auto& c : cases)
    {
        std::string text = "old";
        EXPECT_EQ(win::ReadRegularFile(dir / c.name, c.bound, text), c.read) << c.name;
        EXPECT_EQ(text, c.read && c.bound ? content : std::string()) << c.name;
        std::vector<uint8_t> bytes(3);
        EXPECT_EQ(win::ReadRegularFile(dir / c.name, c.bound, bytes), c.read) << c.name;
        EXPECT_EQ(bytes.size(), c.read ? size_t(c.bound ? content.size() : 0) : 0u) << c.name;
    }

    // Read at an offset: whole ranges only, the bytes there before the end.
    const win::RegularFile file(dir / "file");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), content.size());
    char part[4] = {};
    EXPECT_TRUE(file.ReadAt(part, 4, 6));
    EXPECT_EQ(std::string(part, 4), "6789");
    EXPECT_FALSE(file.ReadAt(part, 4, 8));
    EXPECT_EQ(file.ReadSome(part, 4, 8), 2u);
    EXPECT_FALSE(win::RegularFile(dir / "pipe").IsOpen());
    EXPECT_EQ(win::RegularFile(dir / "pipe").GetSize(), 0u);
}

// A name opened in an open folder, as a scan of a disk's folder does, is refused the same way;
// a name the listing already told regular is opened at once and sized when first asked, and
// what stands under it after all is never waited on and reads as empty.
TEST(RegularFile, ANameInAFolderIsOpenedOnlyAsARegularFile)
{
    TempFolder dir("regular-in-folder");
    std::ofstream(dir / "file", std::ios::binary) << "0123456789";
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link-to-file");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    fs::create_symlink("/dev/zero", dir / "link-to-device");
    const int nFolder = ::open(dir.String().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(nFolder, 0);

    const struct
    {
        const char* name;
        bool listedRegular;
        bool open;
        uint64_t size;
    } cases[] = {
        {"file", false, true, 10},         {"file", true, true, 10},
        {"link-to-file", false, true, 10}, {"pipe", false, false, 0},
        {"link-to-pipe", false, false, 0}, {"link-to-device", false, false, 0},
        {"folder", false, false, 0},       {"missing", false, false, 0},
        {"missing", true, false, 0},       {"pipe", true, true, 0},
    };
    for (const auto& c : cases)
    {
        const win::RegularFile file(nFolder, c.name, c.listedRegular);
        EXPECT_EQ(file.IsOpen(), c.open) << c.name << " " << c.listedRegular;
        EXPECT_EQ(file.GetSize(), c.size) << c.name << " " << c.listedRegular;
        char head[4] = {};
        EXPECT_EQ(file.ReadSome(head, sizeof head, 0), c.size ? sizeof head : 0u) << c.name;
    }
    ::close(nFolder);
}

// A profile (a site's password file, a disk's settings) under whose name stands a pipe nobody
// writes or a link to a device reads as missing, and is not written, without waiting on it.
TEST(RegularFile, AProfileThatIsNoRegularFileIsNeitherReadNorWritten)
{
    TempFolder dir("profile");
    ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "device.ini");
    std::ofstream(dir / "file.ini", std::ios::binary) << "[init]\r\ndata1=kept\r\n";
    for (const char* name : {"pipe.ini", "device.ini"})
    {
        const std::string path = dir / name;
        char value[32] = {};
        EXPECT_EQ(
            GetPrivateProfileString("init", "data1", "none", value, sizeof value, path.c_str()), 4u)
            << name;
        EXPECT_STREQ(value, "none") << name;
        EXPECT_FALSE(WritePrivateProfileString("init", "data1", "new", path.c_str())) << name;
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.ini"));
    char value[32] = {};
    GetPrivateProfileString("init", "data1", "none", value, sizeof value,
                            (dir / "file.ini").c_str());
    EXPECT_STREQ(value, "kept");
}

} // namespace
