// Files by name (400/405/407 down, 403/406 up) and setup records by type (833 read, 835 store),
// both over the store's data folder. Refusals answer 402 (files, record reads) or 837 (stores).
#include "SiteServer.h"
#include "SiteStore.h"

#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"

#include <cstring>

namespace
{
// The reply has no payload; the command number alone tells the station that it was refused.
void Refuse(SiteServer& server, Request& request, int command)
{
    server.Reply(request, command, nullptr, 0, nullptr, 0);
}

// On a wrong length the value is left untouched, so the callers' type stays 0.
bool ReadInt(const char* data, int length, int32_t& value)
{
    if (length != 4)
        return false;
    std::memcpy(&value, data, 4);
    return true;
}

void OnDownload(SiteServer& server, SiteStore& store, Request& request)
{
    std::string name;
    std::vector<char> data;
    // The tests run in order: the store is asked for a file only once the name has been read from
    // part 1.
    if (!GetPart1Text(request.Part1(), request.header.nPart1Length, name) ||
        !store.ReadFile(name, data))
    {
        Refuse(server, request, SITE_CMD_FILE_FAILED);
        return;
    }
    // The two other download commands bound to this handler get the same data under the second
    // reply number.
    const int reply = request.header.nCommand == SITE_CMD_FILE_GET ? SITE_CMD_FILE_DATA
                                                                   : SITE_CMD_FILE_DATA_NO_CAPTURE;
    server.Reply(request, reply, nullptr, 0, data.data(), static_cast<int>(data.size()));
}

// Part 1 holds key-value text whose FN entry names the file, part 2 the contents. The chain stops
// at the first failure, so nothing is written unless the text parses and has a name.
void OnUpload(SiteServer& server, SiteStore& store, Request& request)
{
    std::string text, name;
    CKeyValueText kv;
    if (!GetPart1Text(request.Part1(), request.header.nPart1Length, text) || !kv.Parse(text) ||
        !kv.GetString("FN", name) ||
        !store.WriteFile(name, request.Part2(), request.header.nPart2Length))
    {
        Refuse(server, request, SITE_CMD_FILE_FAILED);
        return;
    }
    server.Reply(request, SITE_CMD_FILE_PUT_OK, nullptr, 0, nullptr, 0);
}

void OnSetupGet(SiteServer& server, SiteStore& store, Request& request)
{
    int32_t type = 0;
    // A payload that is not exactly four bytes gives size 0, which the test below refuses before
    // the empty buffer is used.
    const int size = ReadInt(request.Part2(), request.header.nPart2Length, type)
                         ? SetupManager::GetTypeSize(type)
                         : 0;
    std::vector<BYTE> record(size);
    BYTE* image = nullptr;
    int length = 0;
    // The record is loaded into the buffer first and then turned into the image that is sent;
    // SaveToMemory hands back that image and its length through the last two arguments.
    if (size == 0 || store.IsRefusedType(type) ||
        store.Setup().Load(record.data(), type) != SetupManager::SE_OK ||
        store.Setup().SaveToMemory(record.data(), type, image, length) != SetupManager::SE_OK)
    {
        Refuse(server, request, SITE_CMD_FILE_FAILED);
        return;
    }
    server.Reply(request, SITE_CMD_SETUP_DATA, nullptr, 0, image, length);
    // The image belongs to this handler once SaveToMemory succeeds, and can go only after Reply
    // has used it.
    delete[] image;
}

// The reverse of OnSetupGet, with the type in part 1 and the image in part 2. Save runs only after
// LoadFromMemory has accepted the image, so a rejected one does not replace the stored record.
void OnSetupPut(SiteServer& server, SiteStore& store, Request& request)
{
    int32_t type = 0;
    const int size = ReadInt(request.Part1(), request.header.nPart1Length, type)
                         ? SetupManager::GetTypeSize(type)
                         : 0;
    std::vector<BYTE> record(size);
    if (size == 0 || store.IsRefusedStore(type) ||
        store.Setup().LoadFromMemory(record.data(), type, request.Part2(),
                                     request.header.nPart2Length) != SetupManager::SE_OK ||
        store.Setup().Save(record.data(), type) != SetupManager::SE_OK)
    {
        Refuse(server, request, SITE_CMD_SETUP_PUT_FAILED);
        return;
    }
    server.Reply(request, SITE_CMD_SETUP_PUT_OK, nullptr, 0, nullptr, 0);
}
} // namespace

void RegisterFileModule(SiteServer& server, SiteStore& store)
{
    // Wraps a handler so that it runs with the store's lock held from start to end. The inner
    // lambda copies f, since the parameter is gone once bind returns, but keeps the store by
    // reference.
    auto bind = [&store](void (*f)(SiteServer&, SiteStore&, Request&))
    {
        return [f, &store](SiteServer& s, Request& r)
        {
            std::lock_guard<std::mutex> guard(store.Lock());
            f(s, store, r);
        };
    };
    for (int command : {SITE_CMD_FILE_GET, SITE_CMD_FILE_GET_2000, SITE_CMD_FILE_GET_3000})
        server.Register(command, bind(OnDownload));
    for (int command : {SITE_CMD_FILE_PUT_1000, SITE_CMD_FILE_PUT})
        server.Register(command, bind(OnUpload));
    server.Register(SITE_CMD_SETUP_GET, bind(OnSetupGet));
    server.Register(SITE_CMD_SETUP_PUT, bind(OnSetupPut));
    // Only logged: there is no reply, and the handler does not go through bind.
    server.Register(SITE_CMD_SETUP_APPLY,
                    [&store](SiteServer&, Request&) { store.LogCommand("820 apply"); });
}
