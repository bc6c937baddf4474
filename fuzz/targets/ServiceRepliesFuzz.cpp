// The replies of a site's services and the notices it sends unasked, as the session thread acts
// on them: clock (792, 794/795), capabilities (831), text (839), backup size (853), results
// (652/654), event log (843), relays and sensors (603/609/608), port change (810), PTZ aux status
// (605), index abort (304) and whatever else arrives. The input is the stream of packets the link
// hands over: a header and the body it announces (a packet the input cannot fill never arrives).
#include "FuzzSeeds.h"
#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"
#include "protocol/SiteLog.h"
#include "session/LogBatch.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "win/Message.h"

#include <cstring>
#include <string>

namespace
{
// The log window: frees the records the session posts to it.
LRESULT CALLBACK LogWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LOG_RECORDS)
    {
        FreeLogBatch(reinterpret_cast<tagLOGBATCH*>(wParam));
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

HWND MakeLogWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LogWindowProc;
    wc.lpszClassName = "FuzzServiceLog";
    RegisterClass(&wc);
    return CreateWindowEx(0, "FuzzServiceLog", "log", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                          nullptr);
}

std::string Packet(int command, const std::string& part1, const std::string& part2)
{
    const int32_t header[3] = {command, static_cast<int32_t>(part1.size()),
                               static_cast<int32_t>(part2.size())};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + part1 + part2;
}

std::string Keys(const char* name, const char* value)
{
    CKeyValueText kv;
    kv.SetString(name, value);
    std::string text;
    kv.Build(text);
    return text + '\0';
}

template <typename T> std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const HWND logWindow = MakeLogWindow();
    {
        CServiceManager session;
        session.SetLogWindow(logWindow);
        for (size_t at = 0; at + PACKET_HEADER_SIZE <= size;)
        {
            tagPACKET_HEADER header;
            std::memcpy(&header, data + at, PACKET_HEADER_SIZE);
            at += PACKET_HEADER_SIZE;
            if (!IsValidPacketHeader(header))
                break; // the link closes
            const size_t body = size_t(header.nPart1Length) + size_t(header.nPart2Length);
            if (body > size - at)
                break; // the link waits for the rest
            BYTE* pBody = body ? new BYTE[body] : nullptr;
            if (body)
                std::memcpy(pBody, data + at, body);
            at += body;
            session.DispatchReceived(header, pBody, static_cast<int>(body));
        }
        session.DropPayload();
        SYSTEMTIME time;
        session.TakeSiteTime(&time);
        BYTE capability[84];
        session.GetCapability(capability);
    }
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    SYSTEMTIME time{2026, 12, 2, 15, 10, 30, 0, 0};
    tagLOGREPLYHEADER logHead{0, 2, 9};
    seeds.Add("replies", Packet(SITE_CMD_CLOCK_DATA, "", Bytes(time)) +
                             Packet(SITE_CMD_CAPABILITY_DATA, "", std::string(84, '\x01')) +
                             Packet(SITE_CMD_TEXT_REPLY, "", std::string("READY") + '\0') +
                             Packet(SITE_CMD_BACKUP_SIZE, "", "\x10\0\0\0") +
                             Packet(SITE_CMD_RESULT_DATA, Keys("RESULT", "1"), "\x07\0\0\0") +
                             Packet(SITE_CMD_RESULT_VALUE, Keys("RESULT", "0"), ""));
    seeds.Add("log", Packet(SITE_CMD_LOG_DATA, "",
                            Bytes(logHead) + std::string(2 * sizeof(tagSITELOG), 'l')));
    seeds.Add("notices",
              Packet(SITE_CMD_CLOCK_SET_OK, "", "") + Packet(SITE_CMD_CLOCK_SET_FAILED, "", "") +
                  Packet(SITE_CMD_PORT_CHANGED, "", "") +
                  Packet(SITE_CMD_RELAY_STATUS, "", "\x05\0\0\0") +
                  Packet(SITE_CMD_RELAY_STATUS_2, "", "\x01\0\0\0") +
                  Packet(SITE_CMD_SENSOR_ALARM, "", "\x02\0\0\0") +
                  Packet(SITE_CMD_PTZ_AUX_STATUS, "", "031010") +
                  Packet(SITE_CMD_LOG_WRITE_ACK, "", "") + Packet(SITE_CMD_INDEX_ABORT, "", ""));
    // A text reply without a body: its text was once read from no memory at all.
    seeds.Add("empty-text-reply", Packet(SITE_CMD_TEXT_REPLY, "", ""));
    seeds.Add("short-bodies", Packet(SITE_CMD_CLOCK_DATA, "x", "yz") +
                                  Packet(SITE_CMD_CAPABILITY_DATA, "", "short") +
                                  Packet(SITE_CMD_TEXT_REPLY, "", "no end") +
                                  Packet(SITE_CMD_RESULT_DATA, "RESULT", "") +
                                  Packet(SITE_CMD_BACKUP_SIZE, "", "\x01"));
}
