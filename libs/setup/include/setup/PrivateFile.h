// Files that hold secrets of a site (a network backup drive's password, which the site needs as
// typed): readable and writable by the station's user only.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace setup
{

// Makes path an owner-only file (0600), creating it empty when missing. A save that replaces it
// afterwards (win::AtomicFileWriter, a download) keeps that protection. FALSE when the file
// cannot be made or protected.
BOOL PreparePrivateFile(const std::string& path);

// Saves size bytes at data as the whole owner-only file path, by a temporary file and a rename.
BOOL SavePrivateFile(const std::string& path, const void* data, size_t size);

// Reads the whole file path when it is a regular file of at most maxSize bytes.
BOOL ReadSmallFile(const std::string& path, size_t maxSize, std::vector<BYTE>& data);

} // namespace setup
