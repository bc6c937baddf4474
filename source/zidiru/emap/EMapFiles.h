// The byte layouts of the E-map files (object files "EMap_<N>_<j>.dat", "CurrentEMap.dat",
// "SoundConfig.dat") and the check of setting names used as folder names. These files may come
// from anywhere (a copied folder, a damaged disk): every parser bounds what it reads.
#pragma once

#include "emap/EMapObject.h"

#include <cstddef>
#include <string>
#include <vector>

namespace emapfile
{
// Common header: 16-byte magic, 32-bit version, 16-bit count, 2 zero bytes.
constexpr size_t HEADER_SIZE = 24;
constexpr size_t MAGIC_SIZE = 16;
constexpr char MAGIC[] = "E-Map Config";
constexpr unsigned VERSION = 0x4130;
constexpr size_t RECORD_SIZE = 24;
// The count is 16 bits: no file holds more records or a longer name.
constexpr size_t MAX_COUNT = 0xFFFF;
constexpr size_t MAX_OBJECT_FILE = HEADER_SIZE + RECORD_SIZE * MAX_COUNT;
constexpr size_t MAX_CURRENT_FILE = HEADER_SIZE + MAX_COUNT;
// "SoundConfig.dat": magic, version and a 260-byte path field.
constexpr size_t SOUND_FILE_SIZE = 280;
constexpr size_t SOUND_PATH_OFFSET = 20;
constexpr size_t MAX_SOUND_PATH_CHARS = 259;

// The object file's bytes for these objects (at most MAX_COUNT of them are written).
std::string EncodeObjects(const std::vector<EMapObject>& objects);
// The records of an object file; false for a wrong magic or version (or a short header).
// Records not fully present at the end are left out.
bool ParseObjects(const std::string& bytes, std::vector<EMapObject>& objects);

std::string EncodeCurrentSetting(const std::string& name);
// False for a wrong magic or version or a name shorter than its count says.
bool ParseCurrentSetting(const std::string& bytes, std::string& name);

std::string EncodeSoundConfig(const std::string& path);
// False for a wrong magic or version (or a file shorter than its header).
bool ParseSoundConfig(const std::string& bytes, std::string& path);

// True for a name that can be a setting's folder under the base folder as it stands: a single
// safe name (no separator, no "..", no colon), not a device name of the old file systems
// ("CON", "NUL", "COM1", ...), not the working folder "__Temp__", no trailing dot or space.
bool IsValidSettingName(const std::string& name);
} // namespace emapfile
