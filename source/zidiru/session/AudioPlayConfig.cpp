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
    // A short file is still the operator's choice: its bytes are taken as far as they go and
    // the rest of the record is zero.
    tagAUDIOPLAYCONFIG record{};
    in.read(reinterpret_cast<char*>(&record), sizeof record);
    if (in.bad())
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
