// A fake older site on 127.0.0.1: answers the command connection of the older LAN protocol and
// opens data connections back to the station for files.
//   oldsite --dir FOLDER [--port N] [--password TEXT] [--version NNNN]
// Prints "control_port: N" once it listens. Files to hand out are read from FOLDER; uploads are
// written to FOLDER/upload. Serves every station connection at once, each on its own thread,
// until killed. Command 15 with the text "BYE" makes the site close that connection.
#include "session/OlderLanFormat.h"
#include "session/OlderSiteConsole.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Set by main from the options before the first connection thread starts and only read afterwards,
// so they need no lock.
std::string g_dir = ".";
std::string g_password = "1234";
std::string g_version = "4012";

// Loops because recv may hand over fewer bytes than asked for. False means the peer closed or the
// read failed before n bytes came; n = 0 succeeds without touching the socket, which is how an
// empty text passes.
bool ReadAll(int fd, void* p, size_t n)
{
    char* c = static_cast<char*>(p);
    while (n > 0)
    {
        ssize_t r = ::recv(fd, c, n, 0);
        if (r <= 0)
            return false;
        c += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* p, size_t n)
{
    const char* c = static_cast<const char*>(p);
    while (n > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the process and every other connection with it.
        ssize_t r = ::send(fd, c, n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        c += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The header carries the length in 16 bits, so a body must stay below 65536 bytes. An empty body
// sends the header alone.
void Ack(int fd, uint16_t command, const std::string& body)
{
    LAN_ACK_HEADER h{command, static_cast<uint16_t>(body.size())};
    WriteAll(fd, &h, sizeof(h));
    WriteAll(fd, body.data(), body.size());
}

// The name usually comes from the station, so it is checked before it is joined to the folder. On
// false, data is left as it was.
bool Load(const std::string& name, std::string& data)
{
    if (!win::IsSafeName(name.c_str()))
        return false;
    std::ifstream in(g_dir + "/" + name, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    data = ss.str();
    return true;
}

// Keeps the address the station connected from and replaces only the port. The caller closes the
// descriptor; -1 means the station was not reachable there.
int ConnectBack(const sockaddr_in& station, uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = station;
    to.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A missing file is answered as well: the header then has size 0 and the marker text in place of
// the name, and as data stayed empty no bytes follow it.
void SendFileBack(const sockaddr_in& station, uint16_t port, const std::string& name,
                  const char* missing)
{
    int fd = ConnectBack(station, port);
    if (fd < 0)
        return;
    std::string data;
    LAN_FILE_HEADER h{};
    if (Load(name, data))
    {
        h.size = static_cast<int32_t>(data.size());
        std::snprintf(h.name, sizeof(h.name), "%s", name.c_str());
    }
    else
        std::snprintf(h.name, sizeof(h.name), "%s", missing);
    WriteAll(fd, &h, sizeof(h));
    WriteAll(fd, data.data(), data.size());
    ::close(fd);
}

// The site opens the connection here too, but the station then sends the header and the bytes.
void TakeUpload(const sockaddr_in& station, uint16_t port)
{
    int fd = ConnectBack(station, port);
    if (fd < 0)
        return;
    LAN_FILE_HEADER h{};
    // The size is checked before memory is taken for it: a negative one would turn huge as size_t,
    // and 64 << 20, or 67108864 bytes, and above is refused.
    if (ReadAll(fd, &h, sizeof(h)) && h.size >= 0 && h.size < (64 << 20))
    {
        // A name that fills the whole field has no closing zero, so the length is bounded by the
        // field.
        std::string name(h.name, strnlen(h.name, sizeof(h.name)));
        std::string data(static_cast<size_t>(h.size), '\0');
        if (win::IsSafeName(name.c_str()) && ReadAll(fd, data.data(), data.size()))
        {
            ::mkdir((g_dir + "/upload").c_str(), 0755);
            win::SaveFileAtomic(g_dir + "/upload/" + name, data);
        }
    }
    ::close(fd);
}

// Goes out on the command connection itself: an empty acknowledgement, the header with names and
// sizes, then the pictures end to end in header order.
void SendNowScreen(int fd)
{
    LAN_NOWSCREEN_HEADER h{};
    std::string images;
    for (const char* name : {"now01.jpg", "now02.jpg"})
    {
        std::string data;
        if (!Load(name, data))
            continue;
        // The count moves only for a picture that loaded, so with now01.jpg missing, now02.jpg
        // takes entry 0.
        h.sizes[h.count] = static_cast<int32_t>(data.size());
        std::snprintf(h.names[h.count], sizeof(h.names[0]), "%s", name);
        ++h.count;
        images += data;
    }
    Ack(fd, 3, "");
    WriteAll(fd, &h, sizeof(h));
    WriteAll(fd, images.data(), images.size());
}

// The password followed by the local month plus OLDER_LOGIN_ADDEND, padded with zeros to five
// digits. tm_mon counts from 0, so March contributes 2 + 1 = 3. It is worked out at each login, so
// a site left running follows the change of month.
std::string ExpectedLogin()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof(text), "%.5d", local.tm_mon + 1 + OLDER_LOGIN_ADDEND);
    return g_password + text;
}

// Handles one command at a time, file transfers included, so the next command waits until a
// transfer ends. Returning ends the connection; the thread that called closes the descriptor.
void Serve(int fd, const sockaddr_in& station)
{
    for (;;)
    {
        LAN_COMMAND_HEADER h{};
        // The length is checked before the text is allocated and read; a longer one ends the
        // connection, as the stream could not be followed past it.
        if (!ReadAll(fd, &h, sizeof(h)) || h.length > LAN_MAX_TEXT)
            return;
        std::string text(h.length, '\0');
        if (!ReadAll(fd, text.data(), text.size()))
            return;
        switch (h.command)
        {
            case 4:
                Ack(fd, 4, text == ExpectedLogin() ? "PASSIN" : "PASSNO");
                break;
            case 100:
                Ack(fd, 100, g_version);
                break;
            case 101:
                Ack(fd, 101, "SEARCHDATE20261201,20261205");
                break;
            case 1:
            case 2:
                // For the file commands the header's sequence field is the station's port to
                // connect back to. The marker for a missing file depends on the name: one
                // containing ".idx" gets NO_INDEX, others NO_FILE.
                SendFileBack(station, h.sequence, text,
                             text.find(".idx") != std::string::npos ? "NO_INDEX" : "NO_FILE");
                break;
            case 18:
                SendFileBack(station, h.sequence, text, "NO_CAP");
                break;
            case 5:
                TakeUpload(station, h.sequence);
                break;
            case 3:
                // A request that carries text gets no answer.
                if (h.length == 0)
                    SendNowScreen(fd);
                break;
            case 7:
                // The text comes back with "1001" added: "03" is answered with "031001".
                Ack(fd, 7, text + "1001");
                break;
            case 8:
                Ack(fd, 8, "10100000");
                break;
            case 15:
                if (text == "BYE")
                    return;
                break;
            default:
                break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    // Options are read in pairs. An unknown one is skipped with its value, and a last option
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        std::string opt = argv[i];
        if (opt == "--port")
            port = std::atoi(argv[i + 1]);
        else if (opt == "--dir")
            g_dir = argv[i + 1];
        else if (opt == "--password")
            g_password = argv[i + 1];
        else if (opt == "--version")
            g_version = argv[i + 1];
    }
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(server, 5) != 0)
    {
        std::perror("oldsite");
        return 1;
    }
    // With the default port 0 the system chooses one, so the real number is read back for the line
    // printed below.
    socklen_t len = sizeof(addr);
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    std::printf("control_port: %d\n", ntohs(addr.sin_port));
    std::fflush(stdout);
    for (;;)
    {
        sockaddr_in station{};
        socklen_t slen = sizeof(station);
        int fd = ::accept(server, reinterpret_cast<sockaddr*>(&station), &slen);
        if (fd < 0)
            continue;
        // The descriptor and address are copied into the thread, since both variables end with
        // this turn of the loop. It is detached because nothing here waits for it to finish.
        std::thread(
            [fd, station]
            {
                Serve(fd, station);
                ::close(fd);
            })
            .detach();
    }
}
