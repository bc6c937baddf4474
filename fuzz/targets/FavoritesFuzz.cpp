// "Favorites.dat": header, count block and favourites of the current or an older version.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "sites/FavoritesFile.h"
#include "sites/SiteFiles.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFavoritesFile file;
    file.Parse(std::string(reinterpret_cast<const char*>(data), size));
    // Runs however Parse ended, so an input it turns down must still leave the object in a state
    // that can be written out.
    file.Serialize();
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    CFavoritesFile file;
    tagFAVORITE favorite{};
    SetField(favorite.szName, "Gates");
    SetField(favorite.sites[0].site.szSiteCode, "100-000");
    favorite.sites[0].dwCameraMask = 0x0F;
    file.m_favorites.push_back(favorite);
    file.SetDisplayAfterConnect(TRUE);
    seeds.Add("one-favourite", file.Serialize());

    // An empty file's bytes serve as the head and are patched in place, so the older entry
    // appended below has to start right where they end.
    std::string older = CFavoritesFile().Serialize();
    older[32] = 0;                             // version 0
    older[CFavoritesFile::HEAD_SIZE - 72] = 1; // one entry
    tagFAVORITE_OLD old{};
    SetField(old.szName, "Old set");
    // Bits 0 and 15, the two ends of a 16-bit mask.
    old.wCameraMask[0] = 0x8001;
    older.append(reinterpret_cast<const char*>(&old), sizeof old);
    seeds.Add("older-entry", older);
}
