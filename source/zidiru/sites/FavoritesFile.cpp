/*
 * Turns the bytes of the favourites file into entries and back. Load reads the whole file and
 * hands it to Parse, which fills m_favorites and passes entries of other versions through Convert.
 * Save writes what Serialize builds, in the current layout whatever version was read. Load and
 * Save share m_bDamaged: a file that was there but could not be read makes the next Save put it
 * aside before replacing it.
 */
#include "sites/FavoritesFile.h"

#include "sites/DamagedFile.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
tagFAVORITE Convert(const tagFAVORITE_OLD& old)
{
    // Zeroed first, because an old entry fills sites 0 to 15 and sites 16 to 35 must read as
    // empty.
    tagFAVORITE entry{};
    std::memcpy(entry.szName, old.szName, sizeof entry.szName);
    // The name may fill all 128 bytes in the file; the last one is given up for the NUL.
    entry.szName[sizeof entry.szName - 1] = 0;
    for (int i = 0; i < tagFAVORITE_OLD::MAX_SITES; ++i)
    {
        entry.sites[i].site = old.sites[i];
        // Masks are bit sets: widened without sign, so camera 16 does not switch on 17..32.
        entry.sites[i].dwCameraMask = old.wCameraMask[i];
        entry.sites[i].dwExtra = old.wExtra[i];
    }
    entry.nCurrentSite = old.nCurrentSite;
    entry.nLastSite = old.nLastSite;
    return entry;
}
} // namespace

std::string CFavoritesFile::DefaultPath()
{
    std::error_code ec;
    return (std::filesystem::current_path(ec) / "data" / "Favorites.dat").string();
}

BOOL CFavoritesFile::Parse(const std::string& bytes)
{
    m_favorites.clear();
    m_bDisplayAfterConnect = 0;
    if (bytes.size() < HEAD_SIZE)
        return FALSE;
    tagFAVORITESHEADER header;
    tagFAVORITESCOUNT count;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::memcpy(&count, bytes.data() + sizeof header, sizeof count);
    m_bDisplayAfterConnect = count.bDisplayAfterConnect ? 1 : 0;
    // Checked before the loop, so a negative or absurd count adds no entries. The display flag
    // read above stays set.
    if (count.nCount < 0 || count.nCount > MAX_FAVORITES)
        return FALSE;
    const size_t entrySize =
        header.nVersion == CURRENT_VERSION ? sizeof(tagFAVORITE) : sizeof(tagFAVORITE_OLD);
    size_t pos = HEAD_SIZE;
    for (int i = 0; i < count.nCount; ++i, pos += entrySize)
    {
        // pos cannot pass the size here, so the unsigned difference does not wrap. One current
        // entry needs 116 + 3736 = 3852 bytes; with 3851 the loop stops and m_favorites stays
        // empty.
        if (bytes.size() - pos < entrySize)
            return FALSE;
        if (header.nVersion == CURRENT_VERSION)
        {
            tagFAVORITE entry;
            std::memcpy(&entry, bytes.data() + pos, sizeof entry);
            entry.szName[sizeof entry.szName - 1] = 0;
            m_favorites.push_back(entry);
        }
        else
        {
            tagFAVORITE_OLD old;
            std::memcpy(&old, bytes.data() + pos, sizeof old);
            m_favorites.push_back(Convert(old));
        }
    }
    return TRUE;
}

BOOL CFavoritesFile::Load(const std::string& designPath)
{
    const std::string path = win::NativePath(designPath);
    m_bDamaged = FALSE;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        m_favorites.clear();
        m_bDisplayAfterConnect = 0;
        std::error_code ec;
        // A missing file is normal; one that exists but does not open counts as damaged.
        m_bDamaged = std::filesystem::exists(path, ec);
        return FALSE;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (Parse(bytes))
        return TRUE;
    m_bDamaged = TRUE;
    return FALSE;
}

std::string CFavoritesFile::Serialize() const
{
    tagFAVORITESHEADER header{};
    header.nVersion = CURRENT_VERSION;
    tagFAVORITESCOUNT count{};
    count.nCount = int32_t(m_favorites.size());
    count.bDisplayAfterConnect = m_bDisplayAfterConnect;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    bytes.append(reinterpret_cast<const char*>(m_favorites.data()),
                 m_favorites.size() * sizeof(tagFAVORITE));
    return bytes;
}

BOOL CFavoritesFile::Save(const std::string& designPath)
{
    // What could not be read is kept before it is replaced.
    if (m_bDamaged && !KeepDamagedFile(designPath))
        return FALSE;
    // Reached when nothing had to be kept or the keeping worked, so later saves do not put the
    // file aside again.
    m_bDamaged = FALSE;
    return win::SaveFileAtomic(win::NativePath(designPath), Serialize());
}
