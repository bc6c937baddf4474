/*
 * Tests saving a file so that its old content stays in place until the new content is complete.
 * SaveFileAtomic does it in one call, while AtomicFileWriter takes Open, any number of Write calls
 * and then Commit. Most tests put an old file in the folder, save over it and read it back. Where
 * they also count the names in the folder, a single name shows that no temporary file was left.
 */
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include "DiskFull.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must run before the tests use relative paths: ".\\data\\list.dat" has to lead to the
        // same file as m_dir + "/list.dat".
        ASSERT_TRUE(win::EnterStationRoot());
        m_dir = m_home.root + "/data";
        std::filesystem::create_directories(m_dir);
    }

    TempHome m_home;
    std::string m_dir;
};

TEST_F(AtomicFileWriterTest, SaveReplacesTheWholeFileAndKeepsItsPermissions)
{
    const std::string path = m_dir + "/list.dat";
    // Longer than the new text on purpose: writing over it in place without cutting it would leave
    // a tail behind "new".
    WriteAll(path, std::string("an old and longer content"));
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(win::SaveFileAtomic(".\\data\\list.dat", std::string("new")));
    EXPECT_EQ(ReadAll(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderNames(m_dir).size(), 1u);
}

TEST_F(AtomicFileWriterTest, WriterSavesPieceByPieceAndOnlyOnCommit)
{
    const std::string path = m_dir + "/queue.dat";
    WriteAll(path, std::string("old"));
    win::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write("ab", 2));
    ASSERT_TRUE(writer.Write("cd", 2));
    EXPECT_EQ(ReadAll(path), "old") << "the old file stays until the commit";
    ASSERT_TRUE(writer.Commit());
    // A successful commit also closes the writer.
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(ReadAll(path), "abcd");
    EXPECT_EQ(FolderNames(m_dir).size(), 1u);
}

TEST_F(AtomicFileWriterTest, SaveThroughALinkReplacesTheFileItPointsAt)
{
    const std::string real = m_dir + "/real.dat";
    const std::string link = m_dir + "/link.dat";
    WriteAll(real, std::string("old"));
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(win::SaveFileAtomic(link, std::string("new")));
    // Renaming a new file onto the link itself would turn the link into a plain file and leave
    // real.dat old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "new");
}

TEST_F(AtomicFileWriterTest, AReadOnlyFileIsNotReplaced)
{
    // The permission bits do not stop root, so the refusal expected below would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    const std::string path = m_dir + "/kept.dat";
    WriteAll(path, std::string("old"));
    // On POSIX a rename needs write permission for the folder, not for the file it replaces. The
    // refusal therefore has to come from a look at the file's own permissions.
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(win::SaveFileAtomic(path, std::string("new")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadAll(path), "old");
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
    WriteAll(path, old);
    const std::string content(64 * 1024, 'n');
    switch (GetParam())
    {
        case Breakdown::DiskFull:
        {
            // Lives only in this block, so the disk has room again before the checks after the
            // switch.
            ScopedDiskFull full;
            ASSERT_TRUE(full.IsActive());
            // Cleared first, so that a code other than 0 afterwards comes from this save.
            SetLastError(0);
            const BOOL bSaved = win::SaveFileAtomic(path, content);
            EXPECT_FALSE(bSaved);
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
            // Aims at a folder that was never created. The file at path is not the target here and
            // must simply stay as it was.
            EXPECT_FALSE(win::SaveFileAtomic(m_dir + "/gone/MTcfg.dat", content));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
            break;
    }
    // Holds for each breakdown. In the abandoned case the writer has been destroyed by now, and
    // its temporary file must have gone with it.
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(FolderNames(m_dir).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Breakdowns, AtomicFileWriterFailureTest,
                         ::testing::Values(Breakdown::DiskFull, Breakdown::Abandoned,
                                           Breakdown::NoFolder));

} // namespace
