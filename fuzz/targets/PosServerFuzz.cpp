// The point-of-sale server's accept path: the input is a sequence of terminals connecting,
// sending bytes and leaving, up to more terminals than the server has room for. Once they have
// all left, a new terminal must still be taken and answered.
#include "FuzzSeeds.h"
#include "live/PosDvrProtocolParser.h"
#include "live/PosServerThread.h"
#include "live/PosShowNotifier.h"
#include "win/Message.h"
#include "win/Sync.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Room for one terminal more than the server takes, and a few leaving and coming back.
constexpr size_t kMostTerminals = CPosServerThread::MAX_CLIENTS + 6;
constexpr int kSendBytes = 64;
// How long the server may take to notice what the terminals did (it runs on its own thread).
constexpr std::chrono::milliseconds kServerWait{10000};
// A terminal the server has not taken by then may have been turned away; it is not waited for.
constexpr std::chrono::milliseconds kConnectWait{1000};
constexpr int kPollStepMs = 5;

enum Op
{
    OP_CONNECT,
    OP_SEND,
    OP_CLOSE,
    OP_COUNT
};

std::string Message(const std::string& name, const std::string& arguments)
{
    std::string text = name;
    text.resize(PosDvrProtocolParser::NAME_CHARS, ' ');
    return text + arguments + std::string(1, '\0');
}

int ConnectTerminal(unsigned port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The console's side: a window on a thread of its own that answers every show request with 0.
class FakeConsole
{
public:
    FakeConsole()
    {
        HANDLE hReady = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, hReady] { Run(hReady); });
        WaitForSingleObject(hReady, INFINITE);
        CloseHandle(hReady);
    }
    ~FakeConsole()
    {
        PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    HWND GetWindow() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == CPosShowNotifier::WM_POS_SHOW_REQUEST)
        {
            CPosShowNotifier::Complete(lParam, FALSE);
            return 0;
        }
        if (msg == WM_CLOSE)
        {
            DestroyWindow(hWnd);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
    void Run(HANDLE hReady)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = "PosServerFuzzConsole";
        RegisterClass(&wc);
        m_hWnd = CreateWindowEx(0, "PosServerFuzzConsole", "console", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, nullptr, nullptr);
        SetEvent(hReady);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            DispatchMessage(&msg);
    }

    HWND m_hWnd = nullptr;
    std::thread m_thread;
};

// One server for the whole run, as the station has.
class Station
{
public:
    Station() : m_pServer(CPosServerThread::GetInstance())
    {
        m_pServer->Start(m_console.GetWindow(), 0, nullptr);
        WaitForSingleObject(m_pServer->GetStartedEvent(), INFINITE);
    }
    ~Station() { CPosServerThread::DestroyInstance(); }
    CPosServerThread& Server() { return *m_pServer; }

private:
    FakeConsole m_console;
    CPosServerThread* m_pServer;
};

template <class Done> bool WaitFor(Done done, std::chrono::milliseconds limit = kServerWait)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
    }
    return true;
}

// A terminal that asks the server for information gets its answer: the server still serves.
bool IsServed(unsigned port)
{
    const int fd = ConnectTerminal(port);
    if (fd < 0)
        return false;
    const std::string ask = Message("POSGetInfo", "1,TOTAL");
    bool answered = ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == ssize_t(ask.size());
    if (answered)
    {
        pollfd p{fd, POLLIN, 0};
        char reply = 1;
        answered = ::poll(&p, 1, int(kServerWait.count())) == 1 && ::recv(fd, &reply, 1, 0) == 1 &&
                   reply == '\0';
    }
    ::close(fd);
    return answered;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Station station;
    CPosServerThread& server = station.Server();
    const unsigned port = server.GetPort();
    std::vector<int> terminals;
    for (size_t at = 0; at < size;)
    {
        const uint8_t op = data[at++] % OP_COUNT;
        if (op == OP_CONNECT)
        {
            if (terminals.size() < kMostTerminals)
                if (const int fd = ConnectTerminal(port); fd >= 0)
                {
                    terminals.push_back(fd);
                    // The listen queue is short: the next terminal comes once this one is in.
                    const int expected =
                        std::min(int(terminals.size()), CPosServerThread::MAX_CLIENTS);
                    WaitFor([&] { return server.GetClientCount() >= expected; }, kConnectWait);
                }
            continue;
        }
        if (terminals.empty() || at >= size)
            continue;
        const size_t which = data[at++] % terminals.size();
        if (op == OP_CLOSE)
        {
            ::close(terminals[which]);
            terminals.erase(terminals.begin() + long(which));
            continue;
        }
        if (at >= size)
            break;
        const size_t wanted = data[at++] % kSendBytes;
        const size_t count = std::min(wanted, size - at);
        ::send(terminals[which], data + at, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        at += count;
    }
    for (const int fd : terminals)
        ::close(fd);
    if (!WaitFor([&] { return server.GetClientCount() == 0; }) || !IsServed(port) ||
        !WaitFor([&] { return server.GetClientCount() == 0; }))
        __builtin_trap();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // One terminal too many, all of them leaving.
    std::string flood(CPosServerThread::MAX_CLIENTS + 1, char(OP_CONNECT));
    seeds.Add("flood", flood);
    // Terminals that talk, a half message, one leaving in between.
    const std::string show = Message("posshow", "3,2010,10,21,9,30,0");
    std::string talk;
    talk += char(OP_CONNECT);
    talk += char(OP_CONNECT);
    talk += std::string{char(OP_SEND), 0, char(show.size())} + show;
    talk += std::string{char(OP_SEND), 1, 10} + show.substr(0, 10);
    talk += std::string{char(OP_CLOSE), 1};
    talk += char(OP_CONNECT);
    seeds.Add("talk", talk);
    // A flood with a terminal sending while the extra one is turned away.
    std::string busy(CPosServerThread::MAX_CLIENTS, char(OP_CONNECT));
    busy += std::string{char(OP_SEND), 5, char(show.size())} + show;
    busy += std::string(3, char(OP_CONNECT));
    busy += std::string{char(OP_CLOSE), 0};
    busy += char(OP_CONNECT);
    seeds.Add("busy", busy);
}
