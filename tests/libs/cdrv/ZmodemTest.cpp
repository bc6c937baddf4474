/*
 * Runs the ZMODEM send and receive steps against the real sz and rz programs on the far end of a
 * pseudo-terminal pair. A test puts a path and options into the shared transfer block, starts the
 * peer as a child process and lets Run call one step after another on the test thread. CdrvXferEnd
 * then closes the transfer, and the two folders, "peer" for the child and "station" for the
 * driver, are compared. Several tests break a transfer off on purpose and check that no partial
 * file stays behind.
 */
#include "cdrv/Cdrv.h"
#include "cdrv/CdrvXfer.h"

#include "SerialLine.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace cdrv;

namespace
{

// The same size and seed give the same bytes, so a failure can be repeated. The first 512 bytes
// run through 0 to 255 twice, so files that long contain each control byte the protocol has to
// escape.
std::string Pattern(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(i < 512 ? i & 0xff : rng() & 0xff); // every byte value early
    return s;
}

class ZmodemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pair.Start());
        ASSERT_EQ(0, ::mkdir((m_dir + "/peer").c_str(), 0755));
        ASSERT_EQ(0, ::mkdir((m_dir + "/station").c_str(), 0755));
        CdrvSetPortDevice(0, m_pair.Near().c_str());
        CdrvSetTickMicroseconds(5000);
        ASSERT_EQ(0, InitializePort(0, 0, 0x3F8, 4, 9, 0, 1024, 1024, 0));
        // Code 11 selects 115200, as the speed table in PortTest shows.
        ASSERT_EQ(0, SetPortCharacteristics(0, 11, 0, 3, 0, 4));
        m_block.nChannel = 0;
        // The block only points at the fixture's buffer, so both have to live until CdrvXferEnd.
        m_block.pBuffer = m_buffer;
        m_block.nBufferSize = sizeof(m_buffer);
    }
    void TearDown() override
    {
        // Ending comes before the port is released, because a transfer still running may need the
        // line to cancel its peer. Many tests have already ended theirs, so a second call must do
        // no harm.
        CdrvXferEnd(&m_block);
        CdrvReleasePort(0);
        CdrvSetPortDevice(0, nullptr);
        CdrvSetTickMicroseconds(0);
    }

    // Runs steps until the transfer ends; `each` may act between steps.
    template <typename F> int Run(bool sending, F each)
    {
        // The bound turns a transfer that never finishes into -101 instead of a hanging test; -100
        // means that the callback asked to stop.
        for (int i = 0; i < 2000000; ++i)
        {
            int r = sending ? CdrvXferSend(CDRVXFER_ZMODEM, &m_block)
                            : CdrvXferReceive(CDRVXFER_ZMODEM, &m_block);
            m_block.dwFlags &= ~CDRVXFER_ACTIVITY;
            if (r != CDRVXFER_CONTINUE)
                return r;
            // The callback is skipped after the step that ends the transfer, so it does not see
            // what that last step changed.
            if (!each())
                return -100;
        }
        return -101;
    }
    int Run(bool sending)
    {
        return Run(sending, [] { return true; });
    }
    void Target(const std::string& path)
    {
        std::snprintf(m_block.szPath, sizeof(m_block.szPath), "%s", path.c_str());
    }

    PtyPair m_pair;
    // Must stay declared above m_dir, which is initialised from it; members are built in
    // declaration order.
    TempFolder m_tmp{"norvale-zm"};
    const std::string m_dir = m_tmp.String();
    CDRVXFERBLOCK m_block;
    BYTE m_buffer[1024];
};

} // namespace

TEST_F(ZmodemTest, ReceivesFilesFromSzByteForByte)
{
    // An empty file, a single byte, exactly one buffer of 1024, and 300001, which leaves 993 bytes
    // over after 292 buffers.
    for (size_t size : {size_t(0), size_t(1), size_t(1024), size_t(300001)})
    {
        SCOPED_TRACE(size);
        std::string data = Pattern(size, static_cast<unsigned>(size));
        std::string name = "clip" + std::to_string(size) + ".bin";
        WriteAll(m_dir + "/peer/" + name, data);
        DeviceChild sz;
        ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", name}));
        // With *.* as the file part, the file is stored under the name the sender announces.
        // ReceivesIntoAGivenFilePath shows the other case, where a full path wins over that name.
        Target(m_dir + "/station/*.*");
        m_block.dwFlags = CDRVXFER_RX_REPLACE;
        EXPECT_EQ(CDRVXFER_ERR_OK, Run(false));
        CdrvXferEnd(&m_block);
        EXPECT_EQ(0, sz.Wait(10000));
        // The names and sizes are read after CdrvXferEnd, so ending a transfer must leave these
        // fields of the block alone.
        EXPECT_STREQ(name.c_str(), m_block.szAnnouncedName);
        EXPECT_EQ(static_cast<long>(size), m_block.lAnnouncedSize);
        EXPECT_EQ(static_cast<long>(size), m_block.lBytesDone);
        EXPECT_EQ(data, ReadAll(m_dir + "/station/" + name));
        EXPECT_EQ(m_dir + "/station/" + name, m_block.szResultPath);
        // Bytes left over from this round would otherwise be read as the start of the next one.
        while (CdrvReadByte(0) >= 0)
        {
        }
    }
    EXPECT_EQ(4u, FolderNames(m_dir + "/station").size()) << "no partial files left";
}

TEST_F(ZmodemTest, ReceivesIntoAGivenFilePath)
{
    std::string data = Pattern(5000, 7);
    WriteAll(m_dir + "/peer/now.jpg", data);
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", "now.jpg"}));
    Target(m_dir + "/station/screen.jpg");
    EXPECT_EQ(CDRVXFER_ERR_OK, Run(false));
    EXPECT_EQ(0, sz.Wait(10000));
    EXPECT_EQ(data, ReadAll(m_dir + "/station/screen.jpg"));
    // Comparing the whole folder also shows that neither "now.jpg" nor a temporary file was left
    // there.
    EXPECT_EQ((std::set<std::string>{"screen.jpg"}), FolderNames(m_dir + "/station"));
}

TEST_F(ZmodemTest, SendsFilesToRzByteForByte)
{
    for (size_t size : {size_t(0), size_t(777), size_t(250000)})
    {
        SCOPED_TRACE(size);
        std::string data = Pattern(size, static_cast<unsigned>(size) + 1);
        std::string name = "up" + std::to_string(size) + ".dat";
        WriteAll(m_dir + "/station/" + name, data);
        DeviceChild rz;
        // The -y option lets rz overwrite a file that already exists.
        ASSERT_TRUE(rz.Start(m_pair.Far(), m_dir + "/peer", {"rz", "-q", "-y"}));
        Target(m_dir + "/station/" + name);
        m_block.nOption = 40;
        EXPECT_EQ(CDRVXFER_ERR_OK, Run(true));
        CdrvXferEnd(&m_block);
        EXPECT_EQ(0, rz.Wait(10000));
        EXPECT_EQ(static_cast<long>(size), m_block.lSendSize);
        EXPECT_EQ(data, ReadAll(m_dir + "/peer/" + name));
        while (CdrvReadByte(0) >= 0)
        {
        }
    }
}

TEST_F(ZmodemTest, SendOfAMissingFileFailsAtOnce)
{
    Target(m_dir + "/station/none.dat");
    // No peer is started, so the error has to come from opening the file and not from a silent
    // line.
    EXPECT_EQ(CDRVXFER_ERR_FILE, Run(true));
}

TEST_F(ZmodemTest, NameWithAPathIsRefusedAndNothingIsWritten)
{
    // sz with --full-path announces "/tmp/.../peer/evil.bin".
    WriteAll(m_dir + "/peer/evil.bin", Pattern(2000, 3));
    DeviceChild sz;
    ASSERT_TRUE(
        sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", "-f", m_dir + "/peer/evil.bin"}));
    Target(m_dir + "/station/*.*");
    EXPECT_EQ(CDRVXFER_ERR_BADNAME, Run(false));
    CdrvXferEnd(&m_block);
    sz.Wait(0); // the sender has no more part here: ended now, cancel taken or not
    // A refused name is not passed on to the caller either. The folder checks below show that no
    // file name was added at the target or in the folder the announced path points to.
    EXPECT_STREQ("", m_block.szAnnouncedName);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
    EXPECT_EQ((std::set<std::string>{"evil.bin"}), FolderNames(m_dir + "/peer"));
}

TEST_F(ZmodemTest, TruncatedReceiveKeepsNoFile)
{
    // Four MiB, so that the transfer is still far from its end when the sender is killed after
    // 100000 bytes.
    WriteAll(m_dir + "/peer/big.bin", Pattern(4 << 20, 9));
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", "big.bin"}));
    Target(m_dir + "/station/*.*");
    CdrvSetTickMicroseconds(1000); // the silence after the kill ends it sooner
    bool killed = false;
    int r = Run(false,
                [&]
                {
                    if (!killed && m_block.lBytesDone > 100000)
                    {
                        sz.Wait(0); // kills the sender: the line falls silent
                        killed = true;
                    }
                    return true;
                });
    // Without this check, a transfer that failed before the kill would pass the next one just as
    // well.
    EXPECT_TRUE(killed);
    EXPECT_NE(CDRVXFER_ERR_OK, r);
    CdrvXferEnd(&m_block);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
}

TEST_F(ZmodemTest, PeerCancelEndsTheReceiveAsCancelled)
{
    WriteAll(m_dir + "/peer/big.bin", Pattern(4 << 20, 11));
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", "big.bin"}));
    Target(m_dir + "/station/*.*");
    // What a sender that gives up puts on the line. The line may still be full of what sz sent:
    // it is written between steps as the receive makes room, never blocking the receiving thread.
    const BYTE can[] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 8, 8};
    // Kept across steps, because a non-blocking write may take only part of the ten bytes, or none
    // when the line is full; the next step goes on from here.
    size_t canSent = 0;
    bool cancelled = false;
    int fd = -1;
    int r = Run(false,
                [&]
                {
                    if (!cancelled && m_block.lBytesDone > 100000)
                    {
                        cancelled = true;
                        // The sender is ended first, so that nothing it writes can land in the
                        // middle of the cancel sequence.
                        sz.Wait(0);
                        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling
                        // terminal of the test process.
                        fd = ::open(m_pair.Far().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                        EXPECT_GE(fd, 0);
                    }
                    if (fd >= 0 && canSent < sizeof(can))
                    {
                        ssize_t n = ::write(fd, can + canSent, sizeof(can) - canSent);
                        if (n > 0)
                            canSent += static_cast<size_t>(n);
                    }
                    return true;
                });
    if (fd >= 0)
        ::close(fd);
    EXPECT_EQ(sizeof(can), canSent);
    // TruncatedReceiveKeepsNoFile accepts any error, but here the exact code counts: a cancel by
    // the peer must be told apart from a line that went silent.
    EXPECT_EQ(CDRVXFER_ERR_CANCELLED, r);
    CdrvXferEnd(&m_block);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
}

TEST_F(ZmodemTest, EndWhileRunningCancelsThePeerAndDropsThePartialFile)
{
    WriteAll(m_dir + "/peer/big.bin", Pattern(4 << 20, 13));
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", "big.bin"}));
    Target(m_dir + "/station/*.*");
    // The callback returns false once 50000 bytes are done, so Run gives -100 with the transfer
    // still open. CdrvXferEnd then has to drop the partial file.
    EXPECT_EQ(-100, Run(false, [&] { return m_block.lBytesDone < 50000; }));
    CdrvXferEnd(&m_block);
    sz.Wait(0);
    EXPECT_TRUE(FolderNames(m_dir + "/station").empty());
}

TEST_F(ZmodemTest, TextBetweenFramesReachesTheMessageArea)
{
    WriteAll(m_dir + "/peer/a.bin", Pattern(3000, 5));
    {
        // Written and closed before sz starts, so the text is on the line ahead of the first
        // frame. The terminating NUL is left out.
        int fd = ::open(m_pair.Far().c_str(), O_RDWR | O_NOCTTY);
        const char text[] = "SITE_ADATA10100000";
        ASSERT_EQ(static_cast<ssize_t>(sizeof(text) - 1), ::write(fd, text, sizeof(text) - 1));
        ::close(fd);
    }
    DeviceChild sz;
    ASSERT_TRUE(sz.Start(m_pair.Far(), m_dir + "/peer", {"sz", "-q", "a.bin"}));
    Target(m_dir + "/station/*.*");
    bool seen = false;
    EXPECT_EQ(CDRVXFER_ERR_OK, Run(false,
                                   [&]
                                   {
                                       // Remembers a match from any step, since later steps may
                                       // put other text into the message area.
                                       seen = seen ||
                                              std::strstr(m_block.szMessage, "SITE_ADATA10100000");
                                       return true;
                                   }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(0, sz.Wait(10000));
}
