// The station's end of one site link for targets that fuzz a service of the session: a real
// CSiteLink on one end of a socket pair, a site on the other, and a thread that hands each
// received packet to the service as the session thread does. It lives for the whole run, so an
// input costs its requests and not the start of threads; an input that leaves the stream broken
// (a length that lies, a header the link refuses) gets a new link for the next input.
//
// MODE_SITE: the site answers each request with the next piece of the input (see FuzzSite.h),
// and each request after the last piece with the refusal the target names. A piece that does
// not answer the request it was sent for is followed by that refusal too, handed over right
// behind the piece: no request waits for its time-out. A packet whose lengths lie takes the
// pieces that follow (then zeros) until it is whole. Requests go through
// Request() so the link knows which one waits. MODE_PEER: the input
// is a peer's requests to a station that serves, sent whole; the station's answers are dropped.
#pragma once

#include "protocol/Packet.h"
#include "session/SiteLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CFuzzLink
{
public:
    // Called on the dispatch thread: one packet with its whole body (part 1, then part 2), and
    // the link's end.
    using PacketHandler = std::function<void(const tagPACKET_HEADER&, const BYTE*, int)>;
    using ClosedHandler = std::function<void()>;

    enum Mode
    {
        MODE_SITE,
        MODE_PEER
    };

    CFuzzLink(Mode mode, std::string refusal);
    ~CFuzzLink();
    CFuzzLink(const CFuzzLink&) = delete;
    CFuzzLink& operator=(const CFuzzLink&) = delete;

    // One input: the handlers for its packets, then the site gets the input.
    void Begin(const uint8_t* data, size_t size, PacketHandler onPacket, ClosedHandler onClosed);
    // MODE_SITE: one call of the service that sends one request and waits for its answer. False
    // once the input's pieces are used up: later requests would all be refused alike.
    bool Request(const std::function<void()>& call);
    // MODE_PEER: sends the input (once the service is ready for it).
    void Push();
    // The end of the input: waits until the station has been handed everything the site sent
    // (or the link has ended), then drops the handlers. False when the link has ended: the next
    // Begin replaces it (what uses it must let go of it first).
    bool End();
    // The link of this input, for the service under test.
    CSiteLink* GetLink();

    // The site's side, for its thread.
    struct Connection;
    // Next piece for a request; the refusal once the input is used up.
    std::string NextAnswer();
    void OnPacket(const tagPACKET_HEADER& header, const BYTE* body, int size);
    // The site has sent everything for its request number `request` of this input.
    void OnAnswered(int32_t request);
    int32_t CountRequest();
    bool HasPieces();
    void OnClosed();

private:
    Mode m_mode;
    std::string m_refusal;
    std::unique_ptr<Connection> m_connection;
    bool m_bBroken = false;
    std::mutex m_lock; // the input and the handlers
    std::string m_input;
    size_t m_nNext = 0;
    int32_t m_nSiteRequests = 0; // requests the site has answered in this input
    int32_t m_nCalls = 0;        // Request() calls in this input
    int32_t m_nWaiting = 0;      // the call that waits now, 0 for none
    PacketHandler m_onPacket;
    ClosedHandler m_onClosed;
};
