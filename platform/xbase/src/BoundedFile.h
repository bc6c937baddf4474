// Reading a whole table or index file, bounded: what a damaged or hostile file can make us
// allocate stays below the limit.
#pragma once

#include <cstddef>
#include <string>

namespace xbase
{

// The file's bytes. False with a reason when it cannot be opened or read or is larger than
// maxSize; pMissing (if given) says it does not exist.
bool ReadBoundedFile(const std::string& nativePath, size_t maxSize, std::string& bytes,
                     std::string* pError, bool* pMissing);

} // namespace xbase
