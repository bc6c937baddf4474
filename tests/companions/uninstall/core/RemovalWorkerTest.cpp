/*
 * Runs the real worker on a temporary installation folder and registry keys, then looks at what is
 * left and at what was reported. The worker gets a RemovalStatus whose hDlg is a message-only
 * window, and its messages wait in the queue until Run has returned. RunWorker then dispatches
 * them, and CollectProc copies each one into the fixture's list. A test therefore prepares files,
 * keys and list first, calls RunWorker once, and checks afterwards.
 */
#include "uninstall/RemovalTexts.h"
#include "uninstall/RemovalWorker.h"

#include "TempHome.h"

#include "win/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Collects what the worker posts to its dialog.
struct Message
{
    WPARAM kind;
    LPARAM lParam;
    std::string text;
    DWORD processed;
};
// A window procedure gets no fixture pointer, so SetUp points these two at the members of the
// running test. They are valid only while that fixture lives.
std::vector<Message>* g_pMessages = nullptr;
RemovalStatus* g_pStatus = nullptr;

LRESULT CALLBACK CollectProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_REMOVAL_STATUS)
    {
        // Text and count are read from the shared status at dispatch, not when the message was
        // posted. Since RunWorker dispatches after Run, queued messages carry the final values.
        g_pMessages->push_back({wParam, lParam, g_pStatus->Text(), g_pStatus->nProcessed.load()});
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

class RemovalWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASS wc = {};
        wc.lpfnWndProc = CollectProc;
        wc.lpszClassName = "RemovalCollector";
        // Runs again for each test with the same class name, so the result is not checked; the
        // assertion on the window below catches a class that is unusable.
        RegisterClass(&wc);
        m_hWnd = CreateWindowEx(0, "RemovalCollector", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        m_status.hDlg = m_hWnd;
        g_pMessages = &m_messages;
        g_pStatus = &m_status;
        m_dir = m_home.root + "/install";
        fs::create_directories(m_dir);
    }
    void TearDown() override { DestroyWindow(m_hWnd); }

    void Touch(const std::string& relative)
    {
        fs::create_directories(fs::path(m_dir + "/" + relative).parent_path());
        std::ofstream(m_dir + "/" + relative) << "x";
    }
    void WriteList(const std::string& text) { std::ofstream(m_dir + "/flist.lst") << text; }

    // Runs the worker on this thread, then takes its messages.
    void RunWorker()
    {
        // The quotes in the product name let the stop test check that they reach the message text
        // unchanged.
        CRemovalWorker worker(m_status, m_dir, "Norvale \"Station\"");
        worker.m_dwLineDelayMs = worker.m_dwPostDelayMs = worker.m_dwRangeDelayMs = 0;
        worker.Run();
        MSG msg;
        // The window filter takes only messages for the collector and leaves others in the queue.
        while (PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    static void SetValue(const char* key, const char* name)
    {
        HKEY h = nullptr;
        // A failed assertion here returns from SetValue only; the calling test goes on.
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &h, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminating null: "v" takes 2.
        RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2);
        RegCloseKey(h);
    }
    static bool KeyExists(const char* key)
    {
        HKEY h = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    static bool ValueExists(const char* key, const char* name)
    {
        HKEY h = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        // With no type, data or size asked for, the call only tells whether the value exists.
        bool found = RegQueryValueEx(h, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(h);
        return found;
    }

    TempHome m_home;
    std::string m_dir;
    HWND m_hWnd = nullptr;
    RemovalStatus m_status;
    std::vector<Message> m_messages;
};

TEST_F(RemovalWorkerTest, RemovesWhatTheListNamesAndReportsEachEntry)
{
    Touch("image/a.bmp");
    Touch("Data/b.dat");
    Touch("keep.txt");
    SetValue("SOFTWARE\\DAZ4\\PORT", "Main_Control_Port");
    SetValue("SOFTWARE\\DAZ4\\SETTINGS", "DisplayType");
    SetValue("Software\\ZIV5", "DVRCaption");
    // Files come before their folder and a value before its key, so the image, Data and PORT
    // entries meet something already emptied. SETTINGS is listed without its value DisplayType and
    // must go while still holding it. One line ends in \r\n to mix both line endings.
    WriteList("// installed files\n"
              "FILE image\\a.bmp\r\n"
              "FILE image\\\n"
              "\n"
              "FILE Data\\b.dat\n"
              "FILE Data\\\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\PORT\\Main_Control_Port\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\PORT\\\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\SETTINGS\\\n"
              "REGE HKEY_LOCAL_MACHINE\\Software\\ZIV5\\DVRCaption\n");
    RunWorker();
    EXPECT_FALSE(fs::exists(m_dir + "/image"));
    EXPECT_FALSE(fs::exists(m_dir + "/Data"));
    EXPECT_TRUE(fs::exists(m_dir + "/keep.txt"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\DAZ4\\PORT"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\DAZ4\\SETTINGS"));
    EXPECT_FALSE(ValueExists("Software\\ZIV5", "DVRCaption"));

    // Stops the test before front() and back() could be called on an empty vector.
    ASSERT_GE(m_messages.size(), 3u);
    EXPECT_EQ(m_messages.front().kind, kRemovalRange);
    EXPECT_EQ(m_messages.front().lParam, 10); // every line counts, comments and blanks too
    EXPECT_EQ(m_messages.back().kind, kRemovalDone);
    // Of the 10 lines, the comment and the blank one are no entries, which leaves 8, each with its
    // own step message.
    EXPECT_EQ(m_messages.back().processed, 8u);
    size_t steps = std::count_if(m_messages.begin(), m_messages.end(),
                                 [](const Message& m) { return m.kind == kRemovalStep; });
    EXPECT_EQ(steps, 8u);
}

TEST_F(RemovalWorkerTest, NothingOutsideTheInstallationIsTouched)
{
    std::string outside = m_home.root + "/outside.txt";
    std::ofstream(outside) << "x";
    fs::create_directories(m_home.root + "/elsewhere");
    // The link lies inside the installation but leads out of it, so "link\victim.txt" looks like
    // an inner path by its text alone.
    fs::create_symlink(m_home.root + "/elsewhere", m_dir + "/link");
    std::ofstream(m_home.root + "/elsewhere/victim.txt") << "x";
    SetValue("SOFTWARE\\Other", "Keep");
    SetValue("SOFTWARE\\DAZ4Extra", "Keep");
    // Each entry leaves the permitted area in another way: absolute paths, "..", a link, the
    // installation folder itself, a foreign key, a parent of the product key, another root.
    // DAZ4Extra merely begins like DAZ4, so a plain prefix comparison would wrongly accept it.
    WriteList("FILE " + outside +
              "\n"
              "FILE ..\\outside.txt\n"
              "FILE link\\victim.txt\n"
              "FILE " +
              m_home.root +
              "/elsewhere\\\n"
              "FILE ..\\install\\\n"
              "FILE \\etc\\hostname\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Keep\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4Extra\\\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\..\\Other\\\n"
              "REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\\n"
              "REGE HKEY_CURRENT_USER\\SOFTWARE\\DAZ4\\\n");
    RunWorker();
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(m_home.root + "/elsewhere/victim.txt"));
    EXPECT_TRUE(fs::exists(m_dir));
    EXPECT_TRUE(ValueExists("SOFTWARE\\Other", "Keep"));
    EXPECT_TRUE(ValueExists("SOFTWARE\\DAZ4Extra", "Keep"));
    EXPECT_EQ(m_messages.back().kind, kRemovalDone);
    // Refused entries still count as processed, 6 FILE and 6 REGE, and the run ends as done rather
    // than as an error.
    EXPECT_EQ(m_messages.back().processed, 12u);
}

TEST_F(RemovalWorkerTest, AMissingListIsAnError)
{
    // No list was written, so the error must be the sole message, with neither a range before it
    // nor a done after it.
    RunWorker();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].kind, kRemovalError);
    EXPECT_EQ(m_messages[0].text, "File list not found.");
}

TEST_F(RemovalWorkerTest, ALongListGivesItsWholeLengthAsTheRange)
{
    std::string list;
    // 70000 does not fit in 16 bits; a range cut to that size would arrive as 70000 - 65536 =
    // 4464.
    for (int i = 0; i < 70000; ++i)
        list += "// line\n";
    WriteList(list);
    RunWorker();
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages.front().kind, kRemovalRange);
    EXPECT_EQ(m_messages.front().lParam, 70000);
}

TEST_F(RemovalWorkerTest, AStopRequestEndsBeforeTheNextEntryAndSaysSo)
{
    Touch("a.dat");
    WriteList("FILE a.dat\n");
    // Set before Run, so the worker must notice the request ahead of the very first entry and
    // leave a.dat in place.
    m_status.bStopRequested = true;
    RunWorker();
    EXPECT_TRUE(fs::exists(m_dir + "/a.dat"));
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages.back().kind, kRemovalStopped);
    EXPECT_EQ(m_messages.back().text, "The Norvale \"Station\" remove fail.");
}

TEST(RemovalTexts, TheProductNameIsPutInVerbatim)
{
    // The name itself contains a piece that looks like a placeholder. It must come out unchanged,
    // so text that was put in may not be searched for placeholders again.
    EXPECT_EQ(RemovalText(IDS_REMOVE_DONE, "A <MODEL_NAME> B"),
              "A <MODEL_NAME> B has been removed.");
    // An id without a text gives an empty string.
    EXPECT_EQ(RemovalText(0, "x"), "");
}
} // namespace
