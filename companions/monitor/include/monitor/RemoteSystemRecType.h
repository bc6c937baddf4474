// One watched recorder ("remote server"): its address, its health state and the UDP socket on
// which it is polled. Replies move the state at once; silence ages it (AgeState). Everything
// here runs on the monitor's one window thread.
#pragma once

#include "afx/AsyncSocket.h"
#include "afx/String.h"
#include "afx/Time.h"

#include <functional>
#include <memory>
#include <vector>

class RemoteSystemRecType
{
public:
    enum State : BYTE
    {
        NotPresent = 0,    // the socket could not be opened (address not resolvable)
        NotSeen = 1,       // unknown for longer than the non-responsive threshold
        Active = 2,        // "DVROK"
        CamerasFailed = 3, // "DVRCAMFAILED"
        ShuttingDown = 4,  // "DVRSHUTDOWN"
        ShutDown = 5,      // shutting down, then silent beyond the delayed-response threshold
        Unknown = 6,       // after a reset, any other reply, or an active server gone quiet
    };
    static constexpr int kStateCount = 7;

    using StateChangeHandler = std::function<void(RemoteSystemRecType& sender, BYTE previous)>;

    RemoteSystemRecType(const CString& address, const CString& displayName);
    ~RemoteSystemRecType();
    RemoteSystemRecType(const RemoteSystemRecType&) = delete;
    RemoteSystemRecType& operator=(const RemoteSystemRecType&) = delete;

    void SetAddress(const CString& address, const CString& displayName);
    // State unknown, nothing heard, nothing sent, no socket. Raises no event.
    void ResetState();
    // Resets, then opens a UDP socket towards Address at RSData::PollPort; on failure the
    // state becomes NotPresent.
    void OpenSocket();
    void CloseSocket();
    bool IsOpen() const { return Socket != nullptr; }
    // One poll datagram to the recorder; nothing when not open.
    void SendHealthCheck();
    void HandleReply(const CString& text);
    void SetState(BYTE newState);
    // Moves the state on by the silence since the last reply. pollCycleMs is how long one round
    // over the whole list takes: a reply can only come after its poll, so a server is not
    // counted silent before its next poll was due.
    void AgeState(DWORD pollCycleMs = 0);
    void Assign(const RemoteSystemRecType& source);

    CString Address;
    CString DisplayName;
    DWORD ResolvedAddress = 0; // network byte order; 0 while there is no socket
    BYTE State = Unknown;
    DWORD LastReplyTick = 0; // 0: no reply since the last reset
    CTime LastPollTime;      // zero: no poll since the last reset
    std::unique_ptr<CAsyncSocket> Socket;
    StateChangeHandler OnStateChange;

private:
    // Tick of the first poll since the last reset: a server that has never answered counts its
    // silence from there, not from tick 0.
    DWORD m_dwFirstPollTick = 0;
    bool m_bPolled = false;
};

using RemoteSystemList = std::vector<std::unique_ptr<RemoteSystemRecType>>;

// Empties target, then appends a fresh copy (no socket, state unknown) of each source record.
void CopyRemoteSystemList(RemoteSystemList& target, const RemoteSystemList& source);

// The poll datagram: the reply port as a 32-bit little-endian integer, the text and a 0 byte.
std::vector<BYTE> BuildPollPacket(int replyPort, const char* text);

// The text of a state as the windows show it, and its colours.
struct StateLook
{
    const char* text;
    COLORREF cell;
    COLORREF ink;
};
const StateLook& LookOfState(BYTE state);

// The first record, in configured order, whose socket was connected to the sender, or null.
RemoteSystemRecType* FindSystemByAddress(const RemoteSystemList& list, DWORD senderAddress);

// Hands one received datagram to its record. Replies are read up to the first 0 byte.
void DispatchReply(const RemoteSystemList& list, DWORD senderAddress, const char* data, int length);
