#include "monitor/RemoteSystemRecType.h"

#include "monitor/RSData.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

namespace
{
// Descriptors a server's socket never takes: the rest of the monitor (its windows' event loop
// makes pipes as it goes and ends the program when it cannot, its settings file, its reply
// socket) keeps them however many servers the list holds.
constexpr rlim_t kReservedDescriptors = 64;

// Whether a new socket would leave the reserve free. Descriptors are handed out lowest first,
// so the lowest free one numbered this close to the limit means the table is all but full. It is
// looked at before the socket is made: a socket closed again keeps its number a while.
bool LeavesReserve()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowestFree < 0)
        return false;
    close(lowestFree);
    return rlim_t(lowestFree) + kReservedDescriptors < limit.rlim_cur;
}

// Replies longer than this are cut: every known reply is far shorter.
constexpr int kMaxReply = 1024;

const StateLook kLooks[RemoteSystemRecType::kStateCount] = {
    {"No Computer System is present at address", RGB(255, 255, 255), RGB(0, 0, 0)},
    {"System Present, XRT not seen", RGB(255, 0, 0), RGB(255, 255, 255)},
    {"XRT Active", RGB(0, 128, 0), RGB(255, 255, 255)},
    {"XRT running but camera(s) failed", RGB(255, 255, 0), RGB(0, 0, 0)},
    {"XRT Shutting Down", RGB(255, 255, 0), RGB(0, 0, 0)},
    // Announced its shutdown and then fell silent: grey, as a machine that is switched off.
    {"XRT Shut Down", RGB(192, 192, 192), RGB(0, 0, 0)},
    {"XRT state unknown", RGB(255, 255, 0), RGB(0, 0, 0)},
};
} // namespace

RemoteSystemRecType::RemoteSystemRecType(const CString& address, const CString& displayName)
{
    SetAddress(address, displayName);
}

RemoteSystemRecType::~RemoteSystemRecType()
{
    CloseSocket();
}

void RemoteSystemRecType::SetAddress(const CString& address, const CString& displayName)
{
    Address = address;
    DisplayName = displayName;
    ResetState();
}

void RemoteSystemRecType::ResetState()
{
    State = Unknown;
    LastReplyTick = 0;
    LastPollTime = CTime();
    m_bPolled = false;
    m_dwFirstPollTick = 0;
    CloseSocket();
}

void RemoteSystemRecType::OpenSocket()
{
    ResetState();
    auto socket = std::make_unique<CAsyncSocket>();
    // Replies come to the main window's reply socket, so this one selects no events: it only
    // resolves the address and sends.
    sockaddr_in peer = {};
    socklen_t len = sizeof peer;
    // A socket that cannot be had, or only from the reserve, fails this row alone.
    if (LeavesReserve() && socket->Create(0, SOCK_DGRAM, 0) &&
        socket->Connect(static_cast<LPCTSTR>(Address), static_cast<UINT>(RSData::PollPort)) &&
        getpeername(static_cast<int>(socket->m_hSocket), reinterpret_cast<sockaddr*>(&peer),
                    &len) == 0)
    {
        Socket = std::move(socket);
        ResolvedAddress = peer.sin_addr.s_addr;
        return;
    }
    socket.reset();
    ResolvedAddress = 0;
    SetState(NotPresent);
}

void RemoteSystemRecType::CloseSocket()
{
    Socket.reset();
    ResolvedAddress = 0;
}

void RemoteSystemRecType::SendHealthCheck()
{
    if (!IsOpen())
        return;
    std::vector<BYTE> packet = BuildPollPacket(RSData::ResponsePort, "HEALTHCHECK");
    Socket->Send(packet.data(), static_cast<int>(packet.size()));
    LastPollTime = CTime::GetCurrentTime();
    if (!m_bPolled)
    {
        m_bPolled = true;
        m_dwFirstPollTick = RSData::TickCount();
    }
}

void RemoteSystemRecType::HandleReply(const CString& text)
{
    LastReplyTick = RSData::TickCount();
    if (text == "DVROK")
        SetState(Active);
    else if (text == "DVRSHUTDOWN")
        SetState(ShuttingDown);
    else if (text == "DVRCAMFAILED")
        SetState(CamerasFailed);
    else
        SetState(Unknown);
}

void RemoteSystemRecType::SetState(BYTE newState)
{
    if (newState == State)
        return;
    BYTE previous = State;
    State = newState;
    if (OnStateChange)
        OnStateChange(*this, previous);
}

void RemoteSystemRecType::AgeState(DWORD pollCycleMs)
{
    // A server not polled yet since its reset has had no chance to answer: it stays unknown.
    if (!IsOpen() || !m_bPolled)
        return;
    DWORD since = LastReplyTick != 0 ? LastReplyTick : m_dwFirstPollTick;
    DWORD elapsed = RSData::TickCount() - since; // unsigned: right across the tick wrap
    auto beyond = [&](int threshold)
    { return elapsed >= static_cast<DWORD>(std::max(threshold, 0)) + pollCycleMs; };
    switch (State)
    {
        case Active:
        case CamerasFailed: // a server that reported failed cameras and went quiet is unknown too
            if (beyond(RSData::DelayedResponseThreshold))
                SetState(Unknown);
            break;
        case ShuttingDown:
            if (beyond(RSData::DelayedResponseThreshold))
                SetState(ShutDown);
            break;
        case Unknown:
            if (beyond(RSData::NonResponsiveThreshold))
                SetState(NotSeen);
            break;
        default:
            break;
    }
}

void RemoteSystemRecType::Assign(const RemoteSystemRecType& source)
{
    SetAddress(source.Address, source.DisplayName);
}

void CopyRemoteSystemList(RemoteSystemList& target, const RemoteSystemList& source)
{
    target.clear();
    for (const auto& system : source)
        target.push_back(
            std::make_unique<RemoteSystemRecType>(system->Address, system->DisplayName));
}

std::vector<BYTE> BuildPollPacket(int replyPort, const char* text)
{
    size_t length = strlen(text);
    std::vector<BYTE> packet(length + 5, 0);
    uint32_t port = static_cast<uint32_t>(replyPort);
    for (int i = 0; i < 4; ++i)
        packet[static_cast<size_t>(i)] = static_cast<BYTE>(port >> (8 * i));
    memcpy(packet.data() + 4, text, length);
    return packet;
}

const StateLook& LookOfState(BYTE state)
{
    return kLooks[state < RemoteSystemRecType::kStateCount ? state
                                                           : BYTE{RemoteSystemRecType::Unknown}];
}

RemoteSystemRecType* FindSystemByAddress(const RemoteSystemList& list, DWORD senderAddress)
{
    for (const auto& system : list)
        if (system->ResolvedAddress == senderAddress && system->ResolvedAddress != 0)
            return system.get();
    return nullptr;
}

void DispatchReply(const RemoteSystemList& list, DWORD senderAddress, const char* data, int length)
{
    if (!data || length <= 0)
        return;
    length = std::min(length, kMaxReply);
    const char* end = static_cast<const char*>(memchr(data, 0, static_cast<size_t>(length)));
    CString text(data, end ? static_cast<int>(end - data) : length);
    if (RemoteSystemRecType* system = FindSystemByAddress(list, senderAddress))
        system->HandleReply(text);
}
