// Channels of the serial library over termios devices.
#include "cdrv/Cdrv.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace cdrv
{

namespace
{

constexpr int kChannels = 8;
constexpr int kComPorts = 5;
constexpr unsigned int kDefaultTickMicros = 1000000 / 18;

// State of one channel; fd >= 0 marks it open. The lock guards rx, which several calls fill and
// drain. Releasing the port clears rx, hook and comIndex but leaves the other fields as they were,
// and InitializePort sets them all again.
struct Channel
{
    std::mutex lock;
    // Read without the lock to tell whether the channel is open (a reader is woken by the
    // close), written under it.
    std::atomic<int> fd{-1};
    int comIndex = -1;
    WORD ioBase = 0;
    WORD irq = 0;
    // Once rx holds this many bytes, Fill stops reading and the rest waits in the device.
    size_t rxLimit = 1024;
    std::deque<BYTE> rx;
    int lineMode = 0;
    int speed = 0;
    int speedCode = 0;
    std::atomic<CDRV_TIMEOUT_FUNC> hook{nullptr};
};

Channel g_channels[kChannels];
std::mutex g_deviceLock;
std::string g_devices[kComPorts];
std::atomic<unsigned int> g_tickMicros{kDefaultTickMicros};

// Opens nothing: it looks the channel up and returns null for a bad number or a closed port. It
// takes no lock, so callers that touch rx lock the channel afterwards.
Channel* Open(int channel)
{
    if (channel < 0 || channel >= kChannels || g_channels[channel].fd < 0)
        return nullptr;
    return &g_channels[channel];
}

// Moves what the device holds into the channel's buffer, up to its limit. Caller holds the lock.
void Fill(Channel& ch)
{
    BYTE buf[512];
    while (ch.rx.size() < ch.rxLimit)
    {
        // Keeps rx within its limit: with rxLimit 1024 and 900 bytes held, at most 124 are read.
        size_t want = std::min(sizeof(buf), ch.rxLimit - ch.rx.size());
        // The descriptor is non-blocking, so an idle line makes read return at once and ends the
        // loop.
        ssize_t n = ::read(ch.fd, buf, want);
        if (n <= 0)
            break;
        ch.rx.insert(ch.rx.end(), buf, buf + n);
    }
}

// Goes to the device only when rx is empty, so bytes leave in the order they came. Byte values are
// 0 to 255, which keeps -1 free for "nothing waiting".
int Pop(Channel& ch)
{
    std::lock_guard<std::mutex> g(ch.lock);
    if (ch.rx.empty())
        Fill(ch);
    if (ch.rx.empty())
        return -1;
    BYTE b = ch.rx.front();
    ch.rx.pop_front();
    return b;
}

// The last entry not above the rate wins, so the table must stay in ascending order. 14400 ends at
// 9600 and 28800 at 19200; anything below 300 gives 300.
speed_t SpeedConstant(int rate, int& actual)
{
    static const struct
    {
        int rate;
        speed_t code;
    } rates[] = {{300, B300},     {600, B600},       {1200, B1200},    {2400, B2400},
                 {4800, B4800},   {9600, B9600},     {19200, B19200},  {38400, B38400},
                 {57600, B57600}, {115200, B115200}, {230400, B230400}};
    speed_t best = B300;
    actual = 300;
    for (const auto& r : rates)
        if (r.rate <= rate)
        {
            best = r.code;
            actual = r.rate;
        }
    return best;
}

// A number that is not a code is taken as the rate itself: 7 gives 9600, while 2400 stays 2400.
int RateOfCode(int code)
{
    switch (code)
    {
        case 7:
            return 9600;
        case 12:
            return 14400;
        case 8:
            return 19200;
        case 13:
            return 28800;
        case 9:
            return 38400;
        case 10:
            return 57600;
        case 11:
            return 115200;
        default:
            return code;
    }
}

// Returns long long so that callers multiply ticks in 64 bits. At the default tick of 55555
// microseconds, 90 ticks are 4999950, just under five seconds.
long long TickMicros()
{
    return g_tickMicros.load();
}

} // namespace

int CdrvChannelCount()
{
    return kChannels;
}

int CdrvIsChannelFree(int channel)
{
    if (channel < 0 || channel >= kChannels)
        return 0;
    std::lock_guard<std::mutex> g(g_channels[channel].lock);
    return g_channels[channel].fd < 0 ? 1 : 0;
}

void CdrvSetPortDevice(int comIndex, const char* devicePath)
{
    if (comIndex < 0 || comIndex >= kComPorts)
        return;
    std::lock_guard<std::mutex> g(g_deviceLock);
    // A null path is stored as an empty string, which InitializePort replaces by the default name.
    // A port already open keeps its device until it is opened again.
    g_devices[comIndex] = devicePath ? devicePath : "";
}

void CdrvSetTickMicroseconds(unsigned int micros)
{
    g_tickMicros = micros ? micros : kDefaultTickMicros;
}

unsigned int CdrvTickMicroseconds()
{
    return g_tickMicros.load();
}

int InitializePort(int channel, int comIndex, WORD ioBase, WORD irq, int, int, int rxBufferSize,
                   int, int)
{
    if (channel < 0 || channel >= kChannels || comIndex < 0 || comIndex >= kComPorts)
        return 1;
    // The path is copied so that g_deviceLock is released before the channel's lock is taken; the
    // two are not held together.
    std::string device;
    {
        std::lock_guard<std::mutex> g(g_deviceLock);
        device = g_devices[comIndex];
    }
    if (device.empty())
        device = "/dev/ttyS" + std::to_string(comIndex);
    Channel& ch = g_channels[channel];
    std::lock_guard<std::mutex> g(ch.lock);
    // Tested under the lock, so two callers cannot both open the channel. An earlier
    // CdrvIsChannelFree answer may be out of date by now.
    if (ch.fd >= 0)
        return 2;
    // O_NONBLOCK is what lets Fill and CdrvWriteAll return instead of hanging. O_NOCTTY keeps the
    // port from becoming the process's controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 3;
    termios tio{};
    // A device without terminal settings fails here and is still opened, just left unconfigured.
    if (::tcgetattr(fd, &tio) == 0)
    {
        ::cfmakeraw(&tio);
        // CLOCAL ignores the modem's carrier line and CREAD switches the receiver on.
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    ch.fd = fd;
    ch.comIndex = comIndex;
    ch.ioBase = ioBase;
    ch.irq = irq;
    ch.rxLimit = rxBufferSize > 0 ? static_cast<size_t>(rxBufferSize) : 1024;
    ch.rx.clear();
    ch.lineMode = 0;
    ch.speed = 0;
    ch.speedCode = 0;
    ch.hook = nullptr;
    return 0;
}

int SetPortCharacteristics(int channel, int speedCode, int parity, int dataBits, int stopBits,
                           WORD flowControl)
{
    Channel* ch = Open(channel);
    if (!ch)
        return 1;
    std::lock_guard<std::mutex> g(ch->lock);
    termios tio{};
    if (::tcgetattr(ch->fd, &tio) != 0)
        return 2;
    int actual = 0;
    speed_t sp = SpeedConstant(RateOfCode(speedCode), actual);
    ::cfsetispeed(&tio, sp);
    ::cfsetospeed(&tio, sp);
    // tio starts from the line's current settings, so the old choices are cleared before the new
    // ones are set. Codes not listed fall back to eight bits, no parity, one stop bit and no flow
    // control.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= dataBits == 2 ? CS7 : CS8;
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits == 1)
        tio.c_cflag |= CSTOPB;
    if (flowControl == 4)
        tio.c_cflag |= CRTSCTS;
    if (::tcsetattr(ch->fd, TCSANOW, &tio) != 0)
        return 3;
    // Recorded only once the line has accepted the settings, so a failed call leaves the previous
    // values to be reported.
    ch->speed = actual;
    ch->speedCode = speedCode;
    return 0;
}

int CdrvGetPortSpeed(int channel)
{
    Channel* ch = Open(channel);
    return ch ? ch->speed : -1;
}

bool CdrvGetPortConfig(int channel, int* comIndex, WORD* ioBase, WORD* irq, int* speedCode)
{
    Channel* ch = Open(channel);
    if (!ch)
        return false;
    std::lock_guard<std::mutex> g(ch->lock);
    if (comIndex)
        *comIndex = ch->comIndex;
    if (ioBase)
        *ioBase = ch->ioBase;
    if (irq)
        *irq = ch->irq;
    if (speedCode)
        *speedCode = ch->speedCode;
    return true;
}

int CdrvReleasePort(int channel)
{
    if (channel < 0 || channel >= kChannels)
        return 1;
    Channel& ch = g_channels[channel];
    std::lock_guard<std::mutex> g(ch.lock);
    if (ch.fd >= 0)
    {
        ::close(ch.fd);
        ch.fd = -1;
    }
    ch.rx.clear();
    ch.hook = nullptr;
    ch.comIndex = -1;
    return 0;
}

int CdrvReadByte(int channel)
{
    Channel* ch = Open(channel);
    return ch ? Pop(*ch) : -1;
}

bool CdrvWaitReadable(int channel, long long micros)
{
    Channel* ch = Open(channel);
    if (!ch)
        return false;
    int fd;
    {
        std::lock_guard<std::mutex> g(ch->lock);
        // Bytes already moved into rx are no longer in the device, so poll would not report them.
        if (!ch->rx.empty())
            return true;
        // The lock is dropped before polling, so a wait does not block other calls on the channel.
        fd = ch->fd;
    }
    pollfd p{fd, POLLIN, 0};
    // To the microsecond: a line with short ticks (a test's) waits its ticks, not whole
    // milliseconds. A wait already over polls once.
    const long long wait = std::max<long long>(micros, 0);
    // The wait is split into seconds and nanoseconds: 1500000 microseconds become 1 s and
    // 500000000 ns.
    const timespec ts{static_cast<time_t>(wait / 1000000),
                      static_cast<long>(wait % 1000000) * 1000};
    return ::ppoll(&p, 1, &ts, nullptr) > 0 && (p.revents & POLLIN);
}

bool CdrvWriteAll(int channel, const BYTE* bytes, size_t length, int timeoutTicks)
{
    Channel* ch = Open(channel);
    if (!ch)
        return false;
    // One deadline covers the whole write and is not renewed when part of it goes out. A time-out
    // of zero still gets one tick.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::microseconds(TickMicros() * std::max(timeoutTicks, 1));
    while (length > 0)
    {
        // The device may take only part of the bytes; the loop goes on with the rest.
        ssize_t n = ::write(ch->fd, bytes, length);
        if (n > 0)
        {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Waits 10 ms at a time, so the deadline is looked at again soon even when the line stays
        // blocked.
        pollfd p{ch->fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

int CdrvSendText(int channel, const char* text)
{
    if (!text)
        return 0;
    return CdrvWriteAll(channel, reinterpret_cast<const BYTE*>(text), std::strlen(text), 18 * 5)
               ? -1
               : 0;
}

int CdrvSendAndWait(int channel, int timeoutTicks, const char* command, const char* const* replies)
{
    Channel* ch = Open(channel);
    if (!ch || !replies)
        return -1;
    // CdrvSendText reports success as -1, so any other value is the failure here.
    if (command && *command && CdrvSendText(channel, command) != -1)
        return -1;
    size_t longest = 0;
    for (const char* const* r = replies; *r; ++r)
        longest = std::max(longest, std::strlen(*r));
    // Holds just the last bytes read, as many as the longest reply has. Each new byte is tested as
    // the end of a reply, so "OK" is found after an echo or line ends. A reply that begins another
    // one, such as "CONNECT" before "CONNECT 9600", is reported first whatever the list order.
    std::string window;
    const long long tick = TickMicros();
    auto start = std::chrono::steady_clock::now();
    auto deadline = start + std::chrono::microseconds(tick * std::max(timeoutTicks, 0));
    auto nextTick = start + std::chrono::microseconds(tick);
    for (;;)
    {
        int c = Pop(*ch);
        if (c >= 0)
        {
            window.push_back(static_cast<char>(c));
            if (window.size() > longest)
                window.erase(0, window.size() - longest);
            int index = 0;
            for (const char* const* r = replies; *r; ++r, ++index)
            {
                size_t len = std::strlen(*r);
                if (len && window.size() >= len &&
                    window.compare(window.size() - len, len, *r) == 0)
                    return index;
            }
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        // Reached only when no byte is waiting, so a reply already received is found even with a
        // time-out of 0.
        if (now >= deadline)
            return -1;
        if (now >= nextTick)
        {
            // Counted from now rather than from the missed tick, so a late pass does not cause a
            // burst of hook calls.
            nextTick = now + std::chrono::microseconds(tick);
            CDRV_TIMEOUT_FUNC hook = ch->hook.load();
            if (hook && hook(channel) == 0)
                return -1;
        }
        auto wait = std::min(deadline, nextTick) - now;
        CdrvWaitReadable(channel,
                         std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
    }
}

int CdrvSetTimeoutFunction(int channel, CDRV_TIMEOUT_FUNC hook)
{
    Channel* ch = Open(channel);
    if (!ch)
        return -1;
    ch->hook = hook;
    return 0;
}

// Blocks the calling thread: nine ticks with DTR low where the line has it, two guard times of 18
// ticks, then up to 54 ticks (three seconds) for "OK". Returns 2 when the escape could not be sent
// and 3 when no "OK" came.
int CdrvHangUpModem(int channel)
{
    Channel* ch = Open(channel);
    if (!ch)
        return 1;
    const auto tick = std::chrono::microseconds(TickMicros());
    int dtr = TIOCM_DTR;
    // A pty has no modem lines; the command below then does the work.
    if (::ioctl(ch->fd, TIOCMBIC, &dtr) == 0)
    {
        std::this_thread::sleep_for(tick * 9);
        ::ioctl(ch->fd, TIOCMBIS, &dtr);
    }
    // Guard time, escape to command mode, guard time, hang up.
    std::this_thread::sleep_for(tick * 18);
    if (CdrvSendText(channel, "+++") != -1)
        return 2;
    std::this_thread::sleep_for(tick * 18);
    static const char* const ok[] = {"OK", nullptr};
    return CdrvSendAndWait(channel, 54, "ATH0\r", ok) == 0 ? 0 : 3;
}

int CdrvSetLineMode(int channel, int mode)
{
    Channel* ch = Open(channel);
    if (!ch || (mode != 0 && mode != 2))
        return 1;
    ch->lineMode = mode;
    return 0;
}

int CdrvGetLineMode(int channel)
{
    Channel* ch = Open(channel);
    return ch ? ch->lineMode : -1;
}

// Pulls the device's bytes in first. The result stays within rxLimit, so a larger count asked of
// CdrvWaitReceived is not reached and that call lasts until its deadline.
int CdrvQueryPort(int channel)
{
    Channel* ch = Open(channel);
    if (!ch)
        return -1;
    std::lock_guard<std::mutex> g(ch->lock);
    Fill(*ch);
    return static_cast<int>(ch->rx.size());
}

int CdrvWriteBytes(int channel, int length, const BYTE* bytes)
{
    if (length < 0 || (length > 0 && !bytes))
        return -1;
    return CdrvWriteAll(channel, bytes, static_cast<size_t>(length), 18 * 5) ? length : -1;
}

// Fills once and then empties rx, so one call returns at most rxLimit bytes even for a larger
// length.
int CdrvReadBlock(int channel, int length, BYTE* buffer)
{
    Channel* ch = Open(channel);
    if (!ch || length < 0 || (length > 0 && !buffer))
        return -1;
    std::lock_guard<std::mutex> g(ch->lock);
    Fill(*ch);
    int n = 0;
    while (n < length && !ch->rx.empty())
    {
        buffer[n++] = ch->rx.front();
        ch->rx.pop_front();
    }
    return n;
}

int CdrvWaitReceived(int channel, int count, int timeoutTicks)
{
    Channel* ch = Open(channel);
    if (!ch)
        return -1;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::microseconds(TickMicros() * std::max(timeoutTicks, 0));
    for (;;)
    {
        int waiting = CdrvQueryPort(channel);
        if (waiting >= count || std::chrono::steady_clock::now() >= deadline)
            return waiting;
        CdrvWaitReadable(channel, TickMicros());
    }
}

} // namespace cdrv
