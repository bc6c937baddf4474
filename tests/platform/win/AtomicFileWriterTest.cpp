#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(win::EnterStationRoot());
        m_dir = m_home.root + "/data";
        std::filesystem::create_directories(m_dir);
    }

    static std::string Slurp(const std::string& native)
    {
        std::ifstream f(native, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    static void Put(const std::string& native, const std::string& text)
    {
        std::ofstream(native, std::ios::binary) << text;
    }
    // Only the files named: a save leaves no temporary file behind, whether it worked or not.
    size_t FilesInFolder() const
    {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        {
            (void)entry;
            ++n;
        }
        return n;
    }

    TempHome m_home;
    std::string m_dir;
};

TEST_F(AtomicFileWriterTest, SaveReplacesTheWholeFileAndKeepsItsPermissions)
{
    const std::string path = m_dir + "/list.dat";
    Put(path, "an old and longer content");
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(win::SaveFileAtomic(".\\data\\list.dat", std::string("new")));
    EXPECT_EQ(Slurp(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileWriterTest, WriterSavesPieceByPieceAndOnlyOnCommit)
{
    const std::string path = m_dir + "/queue.dat";
    Put(path, "old");
    win::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write("ab", 2));
    ASSERT_TRUE(writer.Write("cd", 2));
    EXPECT_EQ(Slurp(path), "old") << "the old file stays until the commit";
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(Slurp(path), "abcd");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileWriterTest, SaveThroughALinkReplacesTheFileItPointsAt)
{
    const std::string real = m_dir + "/real.dat";
    const std::string link = m_dir + "/link.dat";
    Put(real, "old");
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(win::SaveFileAtomic(link, std::string("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Slurp(real), "new");
}

// A save that stops half way, whatever the reason, leaves the old file whole and no temporary
// file, and says it failed.
enum class Breakdown
{
    DiskFull,  // the file system refuses more bytes in the middle of the write
    Abandoned, // the program stops (or gives up) before the commit
    NoFolder,  // the folder is gone
};

class AtomicFileWriterFailureTest : public AtomicFileWriterTest,
                                    public ::testing::WithParamInterface<Breakdown>
{
};

TEST_P(AtomicFileWriterFailureTest, OldFileStaysWhole)
{
    const std::string path = m_dir + "/MTcfg.dat";
    const std::string old(1000, 'o');
    Put(path, old);
    const std::string content(64 * 1024, 'n');
    switch (GetParam())
    {
        case Breakdown::DiskFull:
        {
            // A file size limit makes write fail as a full disk does, for root as well.
            signal(SIGXFSZ, SIG_IGN);
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 4096;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            SetLastError(0);
            BOOL saved_ok = win::SaveFileAtomic(path, content);
            setrlimit(RLIMIT_FSIZE, &saved);
            EXPECT_FALSE(saved_ok);
            EXPECT_NE(GetLastError(), 0u);
            break;
        }
        case Breakdown::Abandoned:
        {
            win::AtomicFileWriter writer;
            ASSERT_TRUE(writer.Open(path));
            ASSERT_TRUE(writer.Write(content.data(), content.size()));
            break; // destroyed without a commit
        }
        case Breakdown::NoFolder:
            EXPECT_FALSE(win::SaveFileAtomic(m_dir + "/gone/MTcfg.dat", content));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
            break;
    }
    EXPECT_EQ(Slurp(path), old);
    EXPECT_EQ(FilesInFolder(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Breakdowns, AtomicFileWriterFailureTest,
                         ::testing::Values(Breakdown::DiskFull, Breakdown::Abandoned,
                                           Breakdown::NoFolder));

} // namespace
