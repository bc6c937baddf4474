/*
 * Replaces the held audio record only when given exactly its size in bytes.
 */
#include "setup/CfgAudio.h"

#include <cstring>

BOOL CCFGAudio::Parse(const void* pData, size_t nSize)
{
    if (!pData || nSize != sizeof m_record)
        return FALSE;
    std::memcpy(&m_record, pData, sizeof m_record);
    return TRUE;
}
