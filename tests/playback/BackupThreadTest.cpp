// The station's backup thread copying a played period to a folder medium: the boxes that hold
// the period, the site's information and the backup's own record; what a failure shows.
#include "BackupDataSet.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "afx/AfxWin.h"
#include "backup/BackupThread.h"
#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "qdb/RCBoxUnitSearch2.h"
#include "win/Sync.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace
{
constexpr char kSource[] = "C:\\Qdb\\NOWSCREEN\\set";

class TestBackupThread : public CBackupThread
{
public:
    using CBackupThread::CBackupThread;
    using CBackupThread::OnStateChange;
};

class BackupThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteBackupDataSet(kSource, spec));
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                std::lock_guard<std::mutex> guard(m_boxLock);
                m_boxes.push_back(info.text + "|" + info.caption);
                return IDOK;
            });
    }
    void TearDown() override { AfxSetMessageBoxHook(nullptr); }

    // Cameras' frames every 10 cs from 01:00:00; frames n in [from, to] make the period.
    BACKUP_SCHEDULE3 Schedule(int from, int to, const char* drive = "d:")
    {
        BACKUP_SCHEDULE3 s{};
        s.nStartDay = s.nEndDay = spec.nDay;
        s.nStartCSec = spec.nFirstCSec + from * spec.nStepCSec;
        s.nEndCSec = spec.nFirstCSec + to * spec.nStepCSec;
        std::strcpy(s.media[0].szDrive, drive);
        s.media[0].nType = MEDIA_LOCAL;
        std::strcpy(s.media[1].szPassword, "secret");
        s.byOverwrite = 1;
        return s;
    }

    // Runs one backup to its end and gives its final state.
    int Run(CBackupThread& thread, const BACKUP_SCHEDULE3& schedule)
    {
        EXPECT_TRUE(
            thread.Init(nullptr, nullptr, nullptr, nullptr, kSource, spec.suid, 1002, nullptr, 1));
        EXPECT_TRUE(thread.StartBackup(schedule, nullptr));
        EXPECT_EQ(WaitForSingleObject(thread.GetEndEvent(), DWORD(kWaitUntilLimit.count())),
                  WAIT_OBJECT_0);
        EXPECT_FALSE(thread.IsBackupProcess());
        return thread.GetLastState();
    }

    std::string Destination() const
    {
        return home.root + "/drives/d/Qdb/BACKUP/" + std::string(CQUtil::SUIDToString(spec.suid));
    }
    std::vector<std::string> Boxes() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(Destination()))
            if (e.path().extension() == ".qbx" || e.path().extension() == ".bix")
                names.insert(e.path().filename().string());
        return {names.begin(), names.end()};
    }

    TempHome home;
    BackupDataSetSpec spec;
    std::mutex m_boxLock;
    std::vector<std::string> m_boxes;
};
} // namespace

// The boxes that touch the period are copied whole (data and index files), with the site's
// information and the backup's schedule (owner-only, without the network passwords) beside them.
TEST_F(BackupThreadTest, CopiesThePeriodsBoxesWithTheSiteInformation)
{
    // 264-byte records, 11 to a 4096-byte box: frames 8..25 touch boxes 0, 1 and 2, not 3.
    TestBackupThread thread("Model");
    EXPECT_EQ(Run(thread, Schedule(8, 25)), BACKUP_STATE_DONE) << thread.GetLastError();
    const std::string source = home.root + "/drives/c/Qdb/NOWSCREEN/set";
    std::vector<std::string> expected;
    for (const auto& e : fs::directory_iterator(source))
    {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".qbx")
            continue;
        FILE* f = fopen(e.path().c_str(), "rb");
        tagBOX_FILE_INDEXHDR2 h{};
        ASSERT_EQ(fread(&h, sizeof h, 1, f), 1u);
        fclose(f);
        const LONG first = LONG(QFrameIdCSec(h.start)), last = LONG(QFrameIdCSec(h.end));
        if (last >= spec.nFirstCSec + 8 * spec.nStepCSec &&
            first <= spec.nFirstCSec + 25 * spec.nStepCSec)
        {
            expected.push_back(name);
            expected.push_back(e.path().stem().string() + ".bix");
        }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(Boxes(), expected);
    for (const std::string& name : expected)
        EXPECT_EQ(ReadAll(Destination() + "/" + name), ReadAll(source + "/" + name)) << name;
    EXPECT_EQ(ReadAll(Destination() + "/qsinfo.qif"), ReadAll(source + "/qsInfo.qif"));
    // Done means every file of the data set is on the medium, the site information among them.
    std::vector<std::string> synced = thread.GetSyncedFiles();
    std::sort(synced.begin(), synced.end());
    std::vector<std::string> onMedium;
    for (const auto& e : fs::directory_iterator(Destination()))
        onMedium.push_back(e.path().string());
    std::sort(onMedium.begin(), onMedium.end());
    EXPECT_EQ(synced, onMedium);

    // The backup is a data set that plays: its first frame of the period is there.
    CRCBoxUnitSearch2 played;
    ASSERT_EQ(played.Create(Destination().c_str(), spec.suid, nullptr), 0);
    const CQTime from(spec.nDay, spec.nFirstCSec + 8 * spec.nStepCSec);
    CQFrame2* pFrame = nullptr;
    EXPECT_EQ(played.ReadFrame(CReadController2::READ_AT_TIME | CReadController2::READ_FORWARD,
                               &from, -1, nullptr, &pFrame),
              0);
    std::unique_ptr<CQFrame2> frame(pFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetIndex()->GetFrameTime(), from);

    struct stat st
    {
    };
    ASSERT_EQ(stat((Destination() + "/BackupSchedule.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string record = ReadAll(Destination() + "/BackupSchedule.dat");
    ASSERT_EQ(record.size(), sizeof(BACKUP_SCHEDULE3));
    EXPECT_EQ(record.find("secret"), std::string::npos);
    CQTime current;
    thread.GetTimeFrameCurrent(&current);
    EXPECT_EQ(current, CQTime(spec.nDay, spec.nFirstCSec + 25 * spec.nStepCSec));
    EXPECT_TRUE(m_boxes.empty());
}

// A medium that fills up is named in the warning, with what the backup still needed and what the
// medium has free; the partial file goes.
TEST_F(BackupThreadTest, AFullMediumIsNamedWithTheSpaceNeededAndFree)
{
    // The warning's texts, for this test only.
    const std::string language = home.root + "/Backup.txt";
    WriteAll(language, std::string("_IDS_MSG_BACKUP_MEDIUM_FULL=Full: %s more needed, %s free.\n"
                                   "_IDS_MSG_COPY_FAIL=Not copied.\n"));
    WriteAll(home.root + "/None.txt", std::string());
    struct Language
    {
        explicit Language(const std::string& path) : none(path + "/None.txt")
        {
            CLangManager::LoadLanguage((path + "/Backup.txt").c_str(), 2);
        }
        ~Language() { CLangManager::LoadLanguage(none.c_str(), 2); }
        std::string none;
    } scoped(home.root);
    // Every copy lands on a device that is always full.
    const std::string source = home.root + "/drives/c/Qdb/NOWSCREEN/set";
    fs::create_directories(Destination());
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(source))
    {
        total += fs::file_size(e.path());
        fs::create_symlink("/dev/full",
                           Destination() + "/" + e.path().filename().string() + ".part");
    }
    TestBackupThread thread("Model");
    EXPECT_EQ(Run(thread, Schedule(8, 25)), BACKUP_STATE_COPY_FAIL);
    uint64_t needed = 0, free = 0;
    ASSERT_TRUE(thread.GetMediumShortage(&needed, &free));
    EXPECT_GT(needed, 0u);
    EXPECT_LE(needed, total);
    char figures[128];
    std::snprintf(figures, sizeof figures, "Not copied.\nFull: %.1f MB more needed, %.1f MB free.",
                  double(needed) / (1024 * 1024), double(free) / (1024 * 1024));
    EXPECT_EQ(m_boxes, std::vector<std::string>{std::string(figures) + "|Model"});
    EXPECT_TRUE(Boxes().empty()) << "nothing half copied stays";
    size_t parts = 0;
    for (const auto& e : fs::directory_iterator(Destination()))
        parts += fs::is_symlink(e.symlink_status()) ? 1 : 0;
    EXPECT_EQ(parts, size_t(std::distance(fs::directory_iterator(source), {})) - 1)
        << "the one written to is removed";

    // A failure of another kind names no medium.
    for (const auto& e : fs::directory_iterator(Destination()))
        fs::remove(e.path());
    fs::remove(source + "/qsInfo.qif");
    m_boxes.clear();
    EXPECT_EQ(Run(thread, Schedule(0, 5)), BACKUP_STATE_COPY_FAIL);
    EXPECT_FALSE(thread.GetMediumShortage(nullptr, nullptr));
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Not copied.|Model"});
}

// A data set without its site information cannot be searched later: the backup fails, and says
// so once, instead of reporting success. A period without recordings is no success either.
TEST_F(BackupThreadTest, FailuresAreReportedNotDone)
{
    fs::remove(home.root + "/drives/c/Qdb/NOWSCREEN/set/qsInfo.qif");
    TestBackupThread thread("Model");
    EXPECT_EQ(Run(thread, Schedule(0, 5)), BACKUP_STATE_COPY_FAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_MSG_COPY_FAIL")) + "|Model");

    m_boxes.clear();
    EXPECT_EQ(Run(thread, Schedule(1000, 1100)), BACKUP_STATE_NO_DATA);
    EXPECT_EQ(Run(thread, Schedule(0, 5, "d:\\..")), BACKUP_STATE_COPY_FAIL);
    EXPECT_EQ(m_boxes.size(), 1u);

    // A failure reported while the thread is being stopped shows nothing.
    m_boxes.clear();
    thread.StopBackup();
    EXPECT_EQ(thread.OnStateChange(BACKUP_STATE_COPY_FAIL), 0);
    EXPECT_TRUE(m_boxes.empty());
}
