// What the simulated recorder is: its identity, its login rules and the faults it injects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FaultKind
{
    CloseMidBody, // announce the reply, send half its body, close the link
    Silence,      // never answer
    Late,         // answer after arg milliseconds
    Held,         // answer once the next request comes on the link (after arg ms at most)
    Oversized,    // a reply header announcing more than any station accepts
    Negative,     // a reply header with a negative length
    NoNul,        // the reply's part 1 text without its NUL
    ShortReply,   // the reply's part 2 shorter than its record
    Drop,         // close both links of the station at once
    UnknownFirst, // send a packet of command arg (an unknown one without arg) before the reply
    EmptyText,    // the reply's part 1 empty (no text, no NUL)
    Refuse,       // answer with command arg and an empty body instead of the reply
    HugePicture,  // the frame record of the reply says its picture is 65535 x 65535
};

struct Fault
{
    FaultKind kind;
    // Milliseconds for Late and Held, the command sent for Refuse and UnknownFirst.
    int arg = 0;
    int command = -1; // request that triggers it; -1 = any request
    bool used = false;
};

// The model number a site of this many cameras (4, 8, 16 or 32) reports: the station takes
// its channel count from it.
constexpr int ModelForCameras(int cameras)
{
    return 1000 + cameras;
}

struct SiteConfig
{
    int controlPort = 8080;
    int videoPort = 8081;
    std::string host = "127.0.0.1";
    std::string code = "100-000";
    std::string password = "8067";
    std::string version = "4.130 Patch5 Alpha1";
    int model = ModelForCameras(16);
    int overlay = -1;        // -1: no "IsOverlay" key
    std::string timeZoneHex; // 32 hex digits (16 bytes), empty: no time zone sent
    uint8_t guid[16] = {};   // the site's unique id
    bool inSetup = false;    // answers "SETUP"
    bool noModem = false;    // answers "NOMODEM"
    int maxUsers = 16;       // logged-in stations beyond this get "OVERC"
    bool busy = false;       // refuses every login with 208
    int slowReaderBytesPerSec = 0;
    int latencyMs = 0;          // each reply leaves this long after its request arrived
    std::string requestLogPath; // one line per request received, when set
    // Files, setup records, PTZ tables and pictures sent in part 1 instead of part 2, as some
    // sites do.
    bool bodyInPart1 = false;
    // Replies on recorded video (306, 308, 310, 312, 314, 656) with their first bytes, this many,
    // in part 1 and the rest in part 2; -1 sends them whole in part 2.
    int splitRepliesAt = -1;
    std::string portFile; // written with the ports once listening
    std::vector<Fault> faults;
};

// Parses "--fault KIND[:ARG][@COMMAND]"; FALSE with a message for bad text.
bool ParseFault(const std::string& text, Fault& fault, std::string& error);
bool ParseHex(const std::string& text, uint8_t* out, size_t size);
