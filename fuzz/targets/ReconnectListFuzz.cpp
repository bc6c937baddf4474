// The reconnect manager's files, which survive from one run to the next: the options file
// (two 32-bit values) and the list file of sites to reconnect (a queue file of entries, also the
// older shorter ones). The first 8 bytes are the options file, the rest the list file.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "session/AutoReconnectManager.h"

#include <cstring>
#include <string>

namespace
{
constexpr size_t OPTIONS_SIZE = 8;

tagRECONNECTSITE Entry(const char* code, const char* name, DWORD cameras)
{
    tagRECONNECTSITE entry{};
    entry.site.wControlPort = 8080;
    entry.site.wPassword = 8067;
    std::strcpy(entry.site.szAddress, "127.0.0.1");
    std::strcpy(entry.site.szSiteCode, code);
    std::strcpy(entry.site.szName, name);
    entry.dwLiveCameraMask = cameras;
    entry.bLiveView = 1;
    return entry;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t options = std::min(size, OPTIONS_SIZE);
    const std::string optionsPath = NorvaleFuzzWriteFile("AutoReconnect.opt", data, options);
    const std::string listPath =
        NorvaleFuzzWriteFile("AutoReconnect.lst", data + options, size - options);

    // The queue file alone, then through the manager.
    CNetQueu queue;
    queue.LoadFromFile(listPath);
    while (queue.GetCount() > 0)
    {
        std::vector<BYTE> block;
        queue.Pop(block);
    }

    CAutoReconnectManager manager;
    manager.LoadOptions(optionsPath, listPath);
    manager.SetSiteCameraMask("100-000", 3);
    tagRECONNECTSITE entry;
    manager.TakeEntry(&entry, "100-000");
    manager.RemoveSite("200-000");
    while (manager.PopSite(&entry) == 0)
        ;
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    const std::string optionsPath = NorvaleFuzzRoot() + "/seed.opt";
    const std::string listPath = NorvaleFuzzRoot() + "/seed.lst";
    CAutoReconnectManager manager;
    manager.LoadOptions(optionsPath, listPath);
    manager.SetOptions(1, 3);
    manager.SaveOptions(optionsPath);
    const tagRECONNECTSITE first = Entry("100-000", "Front gate", 0x0F);
    const tagRECONNECTSITE second = Entry("200-000", "Depot", 0x01);
    manager.AddSite(&first, 0);
    manager.AddSite(&second, 2);
    seeds.Add("two-sites", NorvaleFuzzReadFile(optionsPath) + NorvaleFuzzReadFile(listPath));

    // A list written by an older version: entries end after the site record.
    CNetQueu old;
    old.Push(&first, CAutoReconnectManager::OLD_ENTRY_SIZE);
    old.Push(&second, CAutoReconnectManager::OLD_ENTRY_SIZE);
    old.SaveToFile(listPath);
    seeds.Add("older-entries", NorvaleFuzzReadFile(optionsPath) + NorvaleFuzzReadFile(listPath));
}
