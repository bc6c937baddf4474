// The ZMODEM receiver on the modem line: the input is what the site sends, written into the line
// the serial library holds (a pty, its descriptor swapped for a socket); the receiver runs its
// steps until it ends.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "cdrv/Cdrv.h"
#include "cdrv/CdrvXfer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using namespace cdrv;

namespace
{
// Short ticks and waits: the input goes into the line as fast as it takes it, so a wait ends
// at once or in a time-out of microseconds; a run over one input ends in about a millisecond.
constexpr unsigned TICK_MICROSECONDS = 5;
constexpr int WAIT_TICKS = 1;
// Steps of one run; the receiver ends long before on any input the fuzzer makes.
constexpr int MAX_STEPS = 200000;

// A pty whose far end the library opens as COM index `comIndex` on `channel`.
class Line
{
public:
    Line(int channel, int comIndex) : m_channel(channel)
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        {
            std::perror("pty");
            std::exit(1);
        }
        m_device = ptsname(m_master);
        CdrvSetPortDevice(comIndex, m_device.c_str());
        if (InitializePort(channel, comIndex, 0x3F8, 4, 9, 0, 1024, 1024, 0) != 0 ||
            SetPortCharacteristics(channel, 11, 0, 3, 0, 0) != 0)
        {
            std::fprintf(stderr, "cannot open the line\n");
            std::exit(1);
        }
    }
    ~Line()
    {
        CdrvReleasePort(m_channel);
        close(m_master);
    }
    int Master() const { return m_master; }
    // Swaps the line's descriptor for one end of a socket pair: a pty hands written bytes to the
    // reader through a kernel worker, a wake-up per write that costs more than the receiver
    // itself; a socket delivers them within the write.
    void UseSocketPair()
    {
        const int line = LineDescriptor();
        int ends[2];
        if (line < 0 ||
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0 ||
            dup3(ends[1], line, O_CLOEXEC) < 0)
        {
            std::perror("socket pair");
            std::exit(1);
        }
        close(ends[1]);
        close(m_master);
        m_master = ends[0];
    }
    // Drops what the library sent and what it has not read yet.
    void Flush()
    {
        char drop[4096];
        while (read(m_master, drop, sizeof drop) > 0)
            ;
        while (CdrvReadByte(m_channel) >= 0)
            ;
    }

private:
    // The descriptor the library opened on the pty's far end.
    int LineDescriptor() const
    {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        {
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path(), error).string() == m_device)
                return std::stoi(entry.path().filename().string());
        }
        return -1;
    }

    int m_channel;
    std::string m_device;
    int m_master = -1;
};

void Prepare(CDRVXFERBLOCK& block, int channel, BYTE* buffer, int size, const std::string& target)
{
    block = CDRVXFERBLOCK();
    block.nChannel = channel;
    block.pBuffer = buffer;
    block.nBufferSize = size;
    block.nRetryTicks = 1;
    block.nHeaderTimeoutTicks = WAIT_TICKS;
    block.nDataTimeoutTicks = WAIT_TICKS;
    std::snprintf(block.szPath, sizeof block.szPath, "%s", target.c_str());
    block.dwFlags = CDRVXFER_RX_REPLACE;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Line* line = []
    {
        CdrvSetTickMicroseconds(TICK_MICROSECONDS);
        // Waits of microseconds end when due, not 50 us later.
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        std::filesystem::create_directories(NorvaleFuzzRoot() + "/received");
        Line* fuzzed = new Line(0, 0);
        fuzzed->UseSocketPair();
        return fuzzed;
    }();
    line->Flush();
    static BYTE buffer[1024];
    CDRVXFERBLOCK block;
    Prepare(block, 0, buffer, sizeof buffer, NorvaleFuzzRoot() + "/received/*.*");
    size_t written = 0;
    for (int step = 0; step < MAX_STEPS; ++step)
    {
        // Feed as much of the input as the pty takes, and drop what the receiver answers.
        if (written < size)
        {
            const ssize_t n = write(line->Master(), data + written, size - written);
            if (n > 0)
                written += static_cast<size_t>(n);
        }
        char drop[4096];
        while (read(line->Master(), drop, sizeof drop) > 0)
            ;
        const int result = CdrvXferReceive(CDRVXFER_ZMODEM, &block);
        block.dwFlags &= ~CDRVXFER_ACTIVITY;
        if (result != CDRVXFER_CONTINUE)
            break;
    }
    CdrvXferEnd(&block);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Our own sender on one line, our own receiver on another, and what the sender wrote
    // recorded on its way across.
    CdrvSetTickMicroseconds(1000);
    const std::string root = NorvaleFuzzRoot();
    std::filesystem::create_directories(root + "/send");
    std::filesystem::create_directories(root + "/receive");
    for (size_t fileSize : {size_t(0), size_t(100), size_t(3000)})
    {
        const std::string name = "clip" + std::to_string(fileSize) + ".bin";
        {
            std::string bytes(fileSize, '\0');
            for (size_t i = 0; i < fileSize; ++i)
                bytes[i] = static_cast<char>(i * 7);
            FILE* f = std::fopen((root + "/send/" + name).c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        Line sender(0, 0);
        Line receiver(1, 1);
        std::string recorded;
        std::atomic<bool> done{false};
        std::thread relay(
            [&]
            {
                char buf[4096];
                while (!done)
                {
                    pollfd p[2] = {{sender.Master(), POLLIN, 0}, {receiver.Master(), POLLIN, 0}};
                    poll(p, 2, 5);
                    ssize_t n = read(sender.Master(), buf, sizeof buf);
                    if (n > 0)
                    {
                        recorded.append(buf, static_cast<size_t>(n));
                        (void)!write(receiver.Master(), buf, static_cast<size_t>(n));
                    }
                    n = read(receiver.Master(), buf, sizeof buf);
                    if (n > 0)
                        (void)!write(sender.Master(), buf, static_cast<size_t>(n));
                }
            });
        BYTE sendBuffer[1024], receiveBuffer[1024];
        CDRVXFERBLOCK send, receive;
        Prepare(send, 0, sendBuffer, sizeof sendBuffer, root + "/send/" + name);
        Prepare(receive, 1, receiveBuffer, sizeof receiveBuffer, root + "/receive/*.*");
        send.nHeaderTimeoutTicks = send.nDataTimeoutTicks = 2000;
        receive.nHeaderTimeoutTicks = receive.nDataTimeoutTicks = 2000;
        int sendResult = CDRVXFER_CONTINUE, receiveResult = CDRVXFER_CONTINUE;
        for (int step = 0; step < 2000000 &&
                           (sendResult == CDRVXFER_CONTINUE || receiveResult == CDRVXFER_CONTINUE);
             ++step)
        {
            if (sendResult == CDRVXFER_CONTINUE)
                sendResult = CdrvXferSend(CDRVXFER_ZMODEM, &send);
            if (receiveResult == CDRVXFER_CONTINUE)
                receiveResult = CdrvXferReceive(CDRVXFER_ZMODEM, &receive);
            send.dwFlags &= ~CDRVXFER_ACTIVITY;
            receive.dwFlags &= ~CDRVXFER_ACTIVITY;
        }
        CdrvXferEnd(&send);
        CdrvXferEnd(&receive);
        done = true;
        relay.join();
        if (sendResult == CDRVXFER_ERR_OK && receiveResult == CDRVXFER_ERR_OK)
            seeds.Add("file-" + std::to_string(fileSize), recorded);
        else
            std::fprintf(stderr, "transfer of %zu bytes ended %d/%d\n", fileSize, sendResult,
                         receiveResult);
    }
}
