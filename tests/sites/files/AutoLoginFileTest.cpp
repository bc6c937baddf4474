/*
 * Covers the two-line auto login file, written with a scrambled password and mode 0600, and the
 * scrambler itself. Most checks write a file and read it back. The passwords are chosen through
 * the scrambler's own key, so that their stored bytes would upset a reader that works by lines.
 */
#include "StationFixture.h"
#include "sites/AutoLoginFile.h"
#include "sites/SiteFiles.h"

#include <sys/stat.h>

namespace
{
class AutoLoginFileTest : public StationFilesTest
{
};

// The key character at a position, found through the scrambler itself.
char KeyAt(size_t i)
{
    // Scrambling is an XOR with a key that goes by position, so a NUL comes out as the key
    // character itself. The text needs i + 1 characters to reach position i.
    return ScrambleString(std::string(i + 1, '\0'))[i];
}
} // namespace

TEST_F(AutoLoginFileTest, PlainFileIsUserLineThenScrambledPasswordLine)
{
    ASSERT_TRUE(WriteAutoLoginFile(sitefiles::AUTO_LOGIN, "admin", "1234"));
    EXPECT_EQ(ReadStationFile(sitefiles::AUTO_LOGIN),
              "admin\r\n" + ScrambleString("1234") + "\r\n");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(Native(sitefiles::AUTO_LOGIN).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AutoLoginFileTest, EveryPasswordReadsBackExactly)
{
    // Characters that scramble into a NUL, a line feed, a carriage return or Ctrl-Z.
    const std::string breaking = {KeyAt(0), char(KeyAt(1) ^ '\n'), char(KeyAt(2) ^ '\r'),
                                  char(KeyAt(3) ^ 0x1A)};
    // For the second character of breaking, key ^ (key ^ '\n') is '\n', which would end the
    // password line early if stored as it is. The 'x' in front moves the same characters to other
    // key positions, and the last password scrambles to a single '*'.
    const std::string cases[] = {"",
                                 "8067",
                                 "pass word",
                                 std::string(1, KeyAt(0)),
                                 breaking,
                                 "x" + breaking + "y",
                                 std::string(99, 'p'),
                                 breaking + std::string(46, 'q'),
                                 breaking + std::string(95, 'q'),
                                 std::string(1, char(KeyAt(0) ^ '*'))};
    for (const std::string& password : cases)
    {
        ASSERT_TRUE(WriteAutoLoginFile(sitefiles::AUTO_LOGIN, "operator", password));
        std::string user, read;
        ASSERT_TRUE(ReadAutoLoginFile(sitefiles::AUTO_LOGIN, user, read));
        EXPECT_EQ(user, "operator");
        EXPECT_EQ(read, password);
    }
}

TEST_F(AutoLoginFileTest, OlderFilesWithUnixLineEndsRead)
{
    WriteStationFile(sitefiles::AUTO_LOGIN, "guest\n" + ScrambleString("4321") + "\n");
    std::string user, password;
    ASSERT_TRUE(ReadAutoLoginFile(sitefiles::AUTO_LOGIN, user, password));
    EXPECT_EQ(user, "guest");
    EXPECT_EQ(password, "4321");
    WriteStationFile(sitefiles::AUTO_LOGIN, "only one line");
    EXPECT_FALSE(ReadAutoLoginFile(sitefiles::AUTO_LOGIN, user, password));
}

TEST_F(AutoLoginFileTest, ExistingReadableFileBecomesPrivate)
{
    WriteStationFile(sitefiles::AUTO_LOGIN, "x\r\ny\r\n");
    ::chmod(Native(sitefiles::AUTO_LOGIN).c_str(), 0644);
    // The file already exists with 0644, and a mode passed to open() counts only for a new file,
    // so the writer has to tighten an existing one as well.
    ASSERT_TRUE(WriteAutoLoginFile(sitefiles::AUTO_LOGIN, "admin", "1"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(Native(sitefiles::AUTO_LOGIN).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AutoLoginFileTest, ScramblingTwiceGivesTheTextBack)
{
    const std::string text = "Some password 123";
    // Needed beside the next check, which a scrambler that returned its input unchanged would also
    // pass.
    EXPECT_NE(ScrambleString(text), text);
    EXPECT_EQ(ScrambleString(ScrambleString(text)), text);
}
