// A bare TCP client of the site protocol on 127.0.0.1, for tests that check the simulator
// independent of the station's own link code.
#pragma once

#include "protocol/Packet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// Speaks the site protocol over one blocking TCP socket, which the struct owns and closes when it
// is destroyed. Connect comes first; after it, Send writes a header and up to two parts as one
// packet, and ReadPacket takes the peer's packets apart in the same layout.
struct RawSiteClient
{
    int fd = -1;
    ~RawSiteClient()
    {
        if (fd >= 0)
            close(fd);
    }
    bool Connect(int port)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A silent peer ends a read after 5 s: recv then fails and Read returns what it has so
        // far.
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void Send(int command, const std::string& text, const std::string& part2 = "")
    {
        // The closing NUL counts in the length: "8067" goes out as 5 bytes, while an empty text
        // gives a first part of length 0.
        std::string p1 = text.empty() ? "" : text + '\0';
        tagPACKET_HEADER h{command, int(p1.size()), int(part2.size())};
        std::string packet(reinterpret_cast<char*>(&h), sizeof h);
        packet += p1 + part2;
        ASSERT_EQ(send(fd, packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size()));
    }
    // Reads up to n bytes; fewer when the peer closes.
    std::string Read(size_t n)
    {
        std::string out;
        char buf[4096];
        while (out.size() < n)
        {
            ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0)
                break;
            out.append(buf, got);
        }
        return out;
    }
    bool ReadPacket(tagPACKET_HEADER& h, std::string& body)
    {
        std::string head = Read(sizeof h);
        if (head.size() != sizeof h)
            return false;
        std::memcpy(&h, head.data(), sizeof h);
        // An invalid header still gives true, with body left as it was, so a test can look at the
        // header itself.
        if (!IsValidPacketHeader(h))
            return true;
        body = Read(size_t(h.nPart1Length) + h.nPart2Length);
        return body.size() == size_t(h.nPart1Length) + h.nPart2Length;
    }
};
