// PTZ, relay and auxiliary commands: each is written to the command log so a test can check
// what reached the site; relay states, PTZ speed levels and the PTZ specification table answer
// their requests.
#include "SiteServer.h"
#include "SiteStore.h"

#include "protocol/SiteCommands.h"

#include <cstdio>
#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace
{
// Copies the bytes with memcpy because a field need not be aligned: SITE_CMD_PTZ_32 has an int32_t
// at offset 6. There is no bounds check here, so the payload size must be checked before the call,
// as OnControl does.
template <typename T> T At(const Request& request, int offset)
{
    T value;
    std::memcpy(&value, request.Part2() + offset, sizeof value);
    return value;
}

// The attribute makes the compiler check the arguments against the format; it stands on a
// declaration of its own because GCC does not accept it in this place on a definition.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    char buf[160];
    va_list args;
    va_start(args, format);
    // Text beyond 159 characters is cut off, and the result is still null-terminated.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// Payload sizes of the commands; a packet of another size is logged as such and not acted on.
int ExpectedSize(int command)
{
    switch (command)
    {
        case SITE_CMD_PTZ:
        case SITE_CMD_RELAY_SET:
            return 8;
        // A 4-byte value, a 2-byte camera and a 4-byte command; SITE_CMD_PTZ has a 2-byte value
        // instead, hence 8.
        case SITE_CMD_PTZ_32:
            return 10;
        case SITE_CMD_RELAY_QUERY:
            return 0;
        case SITE_CMD_PTZ_SPEED_GET:
        case SITE_CMD_PTZ_SPEED1_UP:
        case SITE_CMD_PTZ_SPEED1_DOWN:
        case SITE_CMD_PTZ_SPEED2_UP:
        case SITE_CMD_PTZ_SPEED2_DOWN:
            return 2;
        case SITE_CMD_PTZ_SPEC_GET:
            return -1; // 2 or 4
        default:
            return 4;
    }
}

// Runs with the store's lock held by the handler that calls it, so it reads and changes the
// store's fields without locking. A new case needs its size in ExpectedSize as well, or it falls
// under the default of 4 bytes.
void OnControl(SiteServer& server, SiteStore& store, Request& request)
{
    const int command = request.header.nCommand;
    const int size = request.header.nPart2Length;
    const int expected = ExpectedSize(command);
    // Everything below relies on this test: the At calls read at fixed offsets and would run past
    // a shorter payload.
    if ((expected >= 0 && size != expected) || (expected < 0 && size != 2 && size != 4))
    {
        store.LogCommand(Line("%d bad-length=%d", command, size));
        return;
    }
    switch (command)
    {
        case SITE_CMD_PTZ:
            store.LogCommand(Line("600 value=%u camera=%u command=%d", At<uint16_t>(request, 0),
                                  At<uint16_t>(request, 2), At<int32_t>(request, 4)));
            break;
        case SITE_CMD_PTZ_32:
            store.LogCommand(Line("657 value=%d camera=%u command=%d", At<int32_t>(request, 0),
                                  At<uint16_t>(request, 4), At<int32_t>(request, 6)));
            break;
        case SITE_CMD_RELAY_QUERY:
        {
            store.LogCommand("602");
            const uint32_t mask = store.m_relayMask;
            server.Reply(request, SITE_CMD_RELAY_STATUS, nullptr, 0, &mask, sizeof mask);
            break;
        }
        case SITE_CMD_RELAY_SET:
        {
            const int32_t state = At<int32_t>(request, 0), relay = At<int32_t>(request, 4);
            store.LogCommand(Line("606 state=%d relay=%d", state, relay));
            // Relays count from 1 and take bits 0 to 15: state=1 relay=3 sets 1u << 2, which is 4.
            // A number outside 1..16 changes nothing, but the request is still answered with the
            // mask as it stands.
            if (relay >= 1 && relay <= 16)
            {
                if (state)
                    store.m_relayMask |= 1u << (relay - 1);
                else
                    store.m_relayMask &= ~(1u << (relay - 1));
            }
            // Read after the change, so the reply already shows the new state.
            const uint32_t mask = store.m_relayMask;
            server.Reply(request, SITE_CMD_RELAY_STATUS_2, nullptr, 0, &mask, sizeof mask);
            break;
        }
        case SITE_CMD_PTZ_AUX_QUERY:
        {
            const int32_t camera = At<int32_t>(request, 0);
            store.LogCommand(Line("604 camera=%d", camera));
            // Outputs 1 and 8 of every camera are on.
            char body[4 + 8];
            std::memcpy(body, &camera, 4);
            // Copies the eight characters without the terminating null; the body is exactly 12
            // bytes, the camera number followed by one character per output.
            std::memcpy(body + 4, "10000001", 8);
            server.Reply(request, SITE_CMD_PTZ_AUX_STATUS, nullptr, 0, body, sizeof body);
            break;
        }
        case SITE_CMD_PTZ_SPEC_GET:
        {
            // The short form is widened to 32 bits, so both sizes go on as the same type; reading
            // four bytes from it would pass the end of the payload.
            const uint32_t mask = size == 4 ? At<uint32_t>(request, 0) : At<uint16_t>(request, 0);
            store.LogCommand(Line("610 mask=0x%X bytes=%d", mask, size));
            std::vector<char> table;
            // The mask goes only to the log: the reply is the whole file whatever was asked. If
            // the file can't be read, no reply is sent.
            if (store.ReadFile("PtzSpecTable.dat", table))
                server.Reply(request, SITE_CMD_PTZ_SPEC_DATA, nullptr, 0, table.data(),
                             static_cast<int>(table.size()));
            break;
        }
        case SITE_CMD_PTZ_SPEED_GET:
        {
            const unsigned camera = At<uint16_t>(request, 0);
            store.LogCommand(Line("612 camera=%u", camera));
            // Cameras from 32 up are answered with these default levels of 5; the last two values
            // stay 0 for every camera.
            int32_t body[4] = {5, 5, 0, 0};
            if (camera < 32)
            {
                body[0] = store.m_speed1[camera];
                body[1] = store.m_speed2[camera];
            }
            server.Reply(request, SITE_CMD_PTZ_SPEED_DATA, nullptr, 0, body, sizeof body);
            break;
        }
        // The four step commands send no reply; the new level shows in the next answer to
        // SITE_CMD_PTZ_SPEED_GET.
        case SITE_CMD_PTZ_SPEED1_UP:
        case SITE_CMD_PTZ_SPEED1_DOWN:
        case SITE_CMD_PTZ_SPEED2_UP:
        case SITE_CMD_PTZ_SPEED2_DOWN:
        {
            const unsigned camera = At<uint16_t>(request, 0);
            store.LogCommand(Line("%d camera=%u", command, camera));
            if (camera < 32)
            {
                // Depends on the numbering of the commands: both SPEED1 commands must be numbered
                // below both SPEED2 commands.
                const bool first = command <= SITE_CMD_PTZ_SPEED1_DOWN;
                const bool up =
                    command == SITE_CMD_PTZ_SPEED1_UP || command == SITE_CMD_PTZ_SPEED2_UP;
                int& level = first ? store.m_speed1[camera] : store.m_speed2[camera];
                // Levels stay within 1..10: a step up from 10 gives 11 and is put back to 10, a
                // step down from 1 stays at 1.
                level = std::clamp(level + (up ? 1 : -1), 1, 10);
            }
            break;
        }
        case SITE_CMD_PTZ_AUX2:
            store.LogCommand(Line("618 value=%d", At<int32_t>(request, 0)));
            break;
        case SITE_CMD_PTZ_PANEL_OPEN:
        case SITE_CMD_PTZ_PANEL_CLOSE:
            store.LogCommand(Line("%d camera=%d", command, At<int32_t>(request, 0)));
            break;
    }
}
} // namespace

void RegisterControlModule(SiteServer& server, SiteStore& store)
{
    // Must name each command that OnControl has a case for; a case missing from this list is not
    // reached through this module.
    for (int command : {SITE_CMD_PTZ, SITE_CMD_PTZ_32, SITE_CMD_RELAY_QUERY, SITE_CMD_RELAY_SET,
                        SITE_CMD_PTZ_AUX_QUERY, SITE_CMD_PTZ_SPEC_GET, SITE_CMD_PTZ_SPEED_GET,
                        SITE_CMD_PTZ_SPEED1_UP, SITE_CMD_PTZ_SPEED1_DOWN, SITE_CMD_PTZ_SPEED2_UP,
                        SITE_CMD_PTZ_SPEED2_DOWN, SITE_CMD_PTZ_AUX2, SITE_CMD_PTZ_PANEL_OPEN,
                        SITE_CMD_PTZ_PANEL_CLOSE})
        server.Register(command,
                        [&store](SiteServer& s, Request& r)
                        {
                            // Held for the whole command, reply included, so a change and the
                            // state sent back belong together. The handler keeps a reference to
                            // the store, which must outlive it.
                            std::lock_guard<std::mutex> guard(store.Lock());
                            OnControl(s, store, r);
                        });
}
