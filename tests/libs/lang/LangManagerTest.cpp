/*
 * Checks how CLangManager reads a language file and looks texts up by key, with the shipped
 * English file and with small files written for a case. The loaded texts are static state shared
 * by the tests, so each test first loads the language it needs and then asks for keys through
 * Text. A key that is not loaded reads as itself, and many checks use this to tell present from
 * absent. The last test looks a key up on several threads while languages are swapped.
 */
#include "lang/LangManager.h"

#include "win/WinError.h"
#include "TempFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Returns a std::string of its own, so a test can keep and compare the text whatever is loaded
// next.
std::string Text(const char* key)
{
    return CLangManager::LoadString(key).str();
}

} // namespace

TEST(LangManager, ShippedEnglishLoadsAndStaysSorted)
{
    ASSERT_TRUE(CLangManager::LoadLanguage("English(US).txt", 2));
    EXPECT_EQ(Text("_IDS_SITEDISCONNECT"), "The site has ended the connection.");
    EXPECT_EQ(Text("_IDS_MSG_ZIDIRU_PORT_CHANGE"),
              "The site's network ports have changed.\nPlease connect to the site again.");
    // The name without its extension must find the same shipped file.
    ASSERT_TRUE(CLangManager::LoadLanguage("English(US)", 2));
    EXPECT_EQ(Text("_IDS_SITEDISCONNECT"), "The site has ended the connection.");

    // Keep the file easy to merge: entries sorted by key, every key a text key (of a string,
    // or of a dialog's caption or control).
    std::ifstream in(std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt");
    ASSERT_TRUE(in);
    std::string line, previous;
    int entries = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::string key = line.substr(0, line.find('='));
        // rfind with position 0 can match only at the start, so these are prefix tests.
        EXPECT_TRUE(key.rfind("_IDS_", 0) == 0 || key.rfind("_IDD_", 0) == 0 ||
                    key.rfind("_IDC_", 0) == 0)
            << line;
        // Strictly less also catches a key given twice. The order is that of bytes, so '_' comes
        // after 'Z' but before 'a'. previous starts empty, which lets the first key pass.
        EXPECT_LT(previous, key) << "not sorted at " << key;
        EXPECT_NE(Text(key.c_str()), key);
        previous = key;
        ++entries;
    }
    // Without a single entry the loop would have checked nothing and still passed.
    EXPECT_GT(entries, 0);
}

TEST(LangManager, EveryKeyTheProgramsAskForIsInTheShippedEnglish)
{
    ASSERT_TRUE(CLangManager::LoadLanguage("English(US).txt", 2));
    // Texts, dialog captions and control labels alike.
    const std::regex key("\"(_ID[SDC]_[A-Za-z0-9_]+)\"");
    std::set<std::string> asked;
    for (const char* folder : {"source", "ctrl", "libs", "companions"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::string(NORVALE_SOURCE_DIR) + "/" + folder))
        {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            // Group 1 is the key without its quotes. The raw text is scanned, so a quoted key
            // inside a comment counts as asked for too.
            for (std::sregex_iterator it(s.begin(), s.end(), key), end; it != end; ++it)
                asked.insert((*it)[1]);
        }
    // Guards against a folder or pattern that finds next to nothing, which would leave the loop
    // below with nothing to check.
    EXPECT_GT(asked.size(), 50u);
    // A key stem that the program numbers ("..._CAMERA" for "..._CAMERA1" to "..._CAMERA8")
    // stands for its numbered keys, the first of which must be there.
    const auto present = [](const std::string& k) { return Text(k.c_str()) != k; };
    for (const std::string& k : asked)
        EXPECT_TRUE(present(k) || present(k + "1")) << k << " is not in English(US).txt";
}

TEST(LangManager, FileFormat)
{
    // The byte order mark has to be skipped: otherwise the first line would not start with '#'
    // and, having no '=', would make the file invalid. Line ends are mixed, and a CR LF must leave
    // no CR in the text.
    TempFile file("\xEF\xBB\xBF# comment line\r\n"
                  "\r\n"
                  "_IDS_PLAIN=Plain text\r\n"
                  "   _IDS_BLANKS\t =Connecting from \n"
                  "_IDS_EQUALS=a=b\n"
                  "_IDS_ESCAPES=one\\ntwo\\tthree \\\\ C:\\QDB\\\n"
                  "_IDS_FORMAT=Site %s, port %d\n"
                  "_IDS_EMPTY=\n"
                  "_IDS_KOREAN=\xEC\x82\xAC\xEC\x9D\xB4\xED\x8A\xB8\n"
                  "  # indented comment\n"
                  "_IDS_LAST=no line end");
    ASSERT_TRUE(CLangManager::LoadLanguage(file.Path(), 2)) << GetLastError();
    EXPECT_EQ(Text("_IDS_PLAIN"), "Plain text");
    // Blanks around the key are dropped, while the text keeps its trailing one.
    EXPECT_EQ(Text("_IDS_BLANKS"), "Connecting from ");
    EXPECT_EQ(Text("_IDS_EQUALS"), "a=b");
    // A backslash with n or t and a doubled backslash are escapes. Before another character, as in
    // \Q, or at the end of the line, a backslash stays as it is.
    EXPECT_EQ(Text("_IDS_ESCAPES"), "one\ntwo\tthree \\ C:\\QDB\\");
    EXPECT_EQ(Text("_IDS_FORMAT"), "Site %s, port %d");
    // An entry without text gives an empty text, unlike a missing key, which gives the key.
    EXPECT_EQ(Text("_IDS_EMPTY"), "");
    EXPECT_EQ(Text("_IDS_KOREAN"), "\xEC\x82\xAC\xEC\x9D\xB4\xED\x8A\xB8");
    EXPECT_EQ(Text("_IDS_LAST"), "no line end");

    // A key the language lacks reads as itself; callers also use plain sentences as keys.
    EXPECT_EQ(Text("_IDS_NOT_THERE"), "_IDS_NOT_THERE");
    EXPECT_EQ(Text("Please enter a Control Port Number!"), "Please enter a Control Port Number!");
    EXPECT_EQ(Text("# comment line"), "# comment line");
    EXPECT_TRUE(CLangManager::LoadString(nullptr).IsEmpty());
}

TEST(LangManager, BadFilesAreRefusedAndTheLoadedTextsStay)
{
    TempFile good("_IDS_KEEP=kept\n");
    ASSERT_TRUE(CLangManager::LoadLanguage(good.Path(), 2));

    // The first three cases start with a valid entry, so a loader that stored entries before it
    // had read the whole file would fail the _IDS_A check below.
    const struct
    {
        const char* what;
        // A std::string because one case holds a nul: its length, 10 bytes, is given so that the
        // content does not end there. The too large case is 8 bytes over the limit, 7 for
        // "_IDS_A=" and 1 for the line end.
        std::string content;
    } bad[] = {
        {"line without '='", "_IDS_A=a\njust some words\n"},
        {"empty key", "_IDS_A=a\n  =text\n"},
        {"duplicate key", "_IDS_A=a\n_IDS_A=b\n"},
        {"stray byte", "_IDS_A=\xFF\n"},
        {"cut sequence at the end", "_IDS_A=\xEC\x82"},
        {"overlong form", "_IDS_A=\xC0\xAF\n"},
        {"surrogate", "_IDS_A=\xED\xA0\x80\n"},
        {"nul in key", std::string("_IDS_\0A=a\n", 10)},
        {"too large", "_IDS_A=" + std::string(CLangManager::MAX_FILE_SIZE, 'x') + "\n"},
    };
    for (const auto& b : bad)
    {
        TempFile file(b.content);
        EXPECT_FALSE(CLangManager::LoadLanguage(file.Path(), 2)) << b.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA)) << b.what;
        EXPECT_EQ(Text("_IDS_KEEP"), "kept") << b.what;
        EXPECT_EQ(Text("_IDS_A"), "_IDS_A") << b.what;
    }

    EXPECT_FALSE(CLangManager::LoadLanguage("/nonexistent/langtest/English(US).txt", 2));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CLangManager::LoadLanguage("Klingon", 2));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The cast gives the list a single element type; a plain nullptr would keep it from being
    // deduced.
    for (const char* name : {static_cast<const char*>(nullptr), "", ".."})
    {
        EXPECT_FALSE(CLangManager::LoadLanguage(name, 2));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    }
    EXPECT_EQ(Text("_IDS_KEEP"), "kept");
}

TEST(LangManager, LookupsWhileALanguageLoads)
{
    TempFile one("_IDS_X=one\n"), two("_IDS_X=two\n");
    ASSERT_TRUE(CLangManager::LoadLanguage(one.Path(), 2));
    std::vector<std::thread> readers;
    // Counted from three threads, hence atomic. It would also count the key itself, which a lookup
    // gives if the old texts are gone before the new ones are in place.
    std::atomic<int> odd{0};
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    std::string t = Text("_IDS_X");
                    if (t != "one" && t != "two")
                        ++odd;
                }
            });
    // Even rounds load two and odd rounds one, so each load changes the text, beginning with the
    // change from the one loaded above.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(CLangManager::LoadLanguage(i % 2 ? one.Path() : two.Path(), 2));
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(odd.load(), 0);
}
