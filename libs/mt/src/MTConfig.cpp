/*
 * Keeps the transfer table, indexed by camera number, and moves it to and from its file. Load
 * checks the header and entries in local buffers and changes m_aConfig only once nothing can fail.
 * Save writes all 32 entries, whatever count was loaded.
 */
#include "mt/MTConfig.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstring>
#include <fstream>

CMTConfig::CMTConfig()
{
    SetDefault();
}

void CMTConfig::SetDefault()
{
    memset(m_aConfig, 0, sizeof m_aConfig);
    for (int i = 0; i < MAX_CAMERAS; ++i)
        m_aConfig[i].nCamera = i;
}

bool CMTConfig::Load(const std::string& path)
{
    std::ifstream file(win::NativePath(path), std::ios::binary);
    tagMT_FILEHEADER header;
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header))
        return false;
    // The limit on dwCount also keeps the read below inside items.
    if (memcmp(header.szMagic, "MTCF", 4) != 0 || header.dwVersion != 1 ||
        header.dwItemSize != sizeof(tagMT_CONFIG) || header.dwCount > MAX_CAMERAS)
        return false;
    tagMT_CONFIG items[MAX_CAMERAS];
    if (header.dwCount > 0 &&
        !file.read(reinterpret_cast<char*>(items), header.dwCount * sizeof(tagMT_CONFIG)))
        return false;
    for (uint32_t i = 0; i < header.dwCount; ++i)
        if (items[i].nCamera < 0 || items[i].nCamera >= MAX_CAMERAS)
            return false;
    // Cameras the file leaves out fall back to their defaults; of two entries for one camera the
    // later wins.
    SetDefault();
    for (uint32_t i = 0; i < header.dwCount; ++i)
        m_aConfig[items[i].nCamera] = items[i];
    return true;
}

bool CMTConfig::Save(const std::string& path) const
{
    tagMT_FILEHEADER header{{'M', 'T', 'C', 'F'}, 1, MAX_CAMERAS, sizeof(tagMT_CONFIG)};
    win::AtomicFileWriter file;
    // Commit is reached only when both writes succeeded.
    return file.Open(path) && file.Write(&header, sizeof header) &&
           file.Write(m_aConfig, sizeof m_aConfig) && file.Commit();
}

const tagMT_CONFIG* CMTConfig::GetConfig(int nCamera) const
{
    return nCamera >= 0 && nCamera < MAX_CAMERAS ? &m_aConfig[nCamera] : nullptr;
}

tagMT_CONFIG* CMTConfig::GetConfig(int nCamera)
{
    return nCamera >= 0 && nCamera < MAX_CAMERAS ? &m_aConfig[nCamera] : nullptr;
}
