// A site inside the fuzz target's own process, for targets that drive the station's side of the
// site protocol: it reads each request packet the station sends and answers it, on the
// connection the request came in on, with the next piece of the fuzz input, sent as it stands
// (its packet headers may announce lengths the piece does not hold). After the last piece it
// closes its sending side, so the station's waits end at once, and drops whatever still comes.
//
// A piece is a 2-byte little-endian length and that many bytes; a last piece shorter than its
// length is the rest of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CFuzzSite
{
public:
    CFuzzSite() = default;
    ~CFuzzSite();
    CFuzzSite(const CFuzzSite&) = delete;
    CFuzzSite& operator=(const CFuzzSite&) = delete;

    // Listens for a station's control and video connections on free ports of 127.0.0.1.
    void Listen();
    int GetControlPort() const { return m_nControlPort; }
    int GetVideoPort() const { return m_nVideoPort; }

    // Serves the next control and video connections made to the listening ports.
    void ServeNextSession(const uint8_t* data, size_t size);
    // Waits until the serve is over: the station closed, or nothing came for a long while.
    void Finish();

    // Seed helpers: one piece of an input, and a packet of the site protocol.
    static std::string Piece(const std::string& bytes);
    static std::string Packet(int command, const std::string& part1, const std::string& part2);

private:
    void Run();
    bool Accept();
    // Reads what the station sent; answers each whole request with the next piece.
    bool Receive(int index);
    void EndPieces();

    int m_controlListen = -1;
    int m_videoListen = -1;
    int m_nControlPort = 0;
    int m_nVideoPort = 0;
    std::string m_input;
    size_t m_nNext = 0;
    bool m_bEnded = false;
    std::vector<int> m_sockets;
    std::vector<std::string> m_received;
    std::thread m_thread;
};
