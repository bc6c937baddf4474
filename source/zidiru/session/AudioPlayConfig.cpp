#include "session/AudioPlayConfig.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstring>
#include <fstream>

CAudioPlayConfig::CAudioPlayConfig() : m_record{} {}

BOOL CAudioPlayConfig::Load(const std::string& designPath)
{
    std::ifstream in(win::NativePath(designPath), std::ios::binary);
    if (!in)
        return FALSE;
    tagAUDIOPLAYCONFIG record{};
    // A short file would leave part of the record from before: take all of it or nothing.
    if (!in.read(reinterpret_cast<char*>(&record), sizeof record))
        return FALSE;
    m_record = record;
    return TRUE;
}

BOOL CAudioPlayConfig::Save(const tagAUDIOPLAYCONFIG* pSource, const std::string& designPath)
{
    if (pSource)
        std::memcpy(&m_record, pSource, sizeof m_record);
    return win::SaveFileAtomic(win::NativePath(designPath), &m_record, sizeof m_record);
}
